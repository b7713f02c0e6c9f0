/*
 * Enables three of the main window's actions and makes each open a modal window over one of the
 * session lists. The windows work on references to those lists, so the lists must outlive the
 * view's connections. Installing twice on one view would connect each action twice.
 */
#include "app/widgets/userlistwindows.h"

#include "app/core/serversessions.h"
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

void installUserListWindows(TMainFormView &view, ServerSessions &sessions)
{
    openOn<TfrmIgnore>(view, TMainFormView::Command::IgnoreList, sessions.Ignores());
    openOn<TfrmAlias>(view, TMainFormView::Command::EditAliases, sessions.Aliases());
    openOn<TfrmURLs>(view, TMainFormView::Command::CatchedUrls, sessions.Urls());
}

} // namespace kivo
