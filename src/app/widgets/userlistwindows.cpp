#include "app/widgets/userlistwindows.h"

#include "app/core/serverconnections.h"
#include "app/widgets/tmainformview.h"
#include "conversation/core/tchatwin.h" // complete for the connections' channel links
#include "features/widgets/tfrmalias.h"
#include "features/widgets/tfrmignore.h"
#include "features/widgets/tfrmurls.h"

#include <QAction>

namespace kivo {

namespace {

template<typename Window, typename List>
void openOn(TMainFormView &view, TMainFormView::Command command, List &list)
{
    QAction *action = view.Action(command);
    action->setEnabled(true);
    // A fresh window is built per trigger and destroyed when exec returns. Using the view as
    // context ends the connection with it.
    QObject::connect(action, &QAction::triggered, &view, [&view, &list] {
        Window window(list, &view);
        window.exec();
    });
}

} // namespace

void installUserListWindows(TMainFormView &view, ServerConnections &sessions)
{
    openOn<TfrmIgnore>(view, TMainFormView::Command::IgnoreList, sessions.ignores());
    openOn<TfrmAlias>(view, TMainFormView::Command::EditAliases, sessions.aliases());
    openOn<TfrmURLs>(view, TMainFormView::Command::CatchedUrls, sessions.urls());
}

} // namespace kivo
