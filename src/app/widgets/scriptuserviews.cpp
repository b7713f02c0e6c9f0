#include "app/widgets/scriptuserviews.h"

#include "app/core/scriptsession.h"
#include "app/core/serversessions.h"
#include "app/core/tmainform.h"
#include "app/widgets/tmainformview.h"
#include "conversation/core/tchatwin.h" // complete for the connections' channel links
#include "script/host/scriptmenus.h"
#include "script/host/scriptuserwindows.h"
#include "script/host/tusrform.h"
#include "script/widgets/scriptmenuview.h"
#include "script/widgets/tusrformview.h"

#include <QMdiArea>
#include <QMenu>
#include <QPointer>

namespace kivo {

void installScriptUserViews(TMainFormView &view, ServerSessions &sessions)
{
    script::ScriptHost &host = sessions.Scripts().Host();
    QPointer<TMainFormView> guard(&view);

    view.SetViewFactory(ChildWindow::Kind::ScriptUser, [&view, &host](ChildWindow *window) -> QWidget * {
        auto *form = static_cast<script::TusrForm *>(window);
        return new script::TusrFormView(*form, host.UserWindows(), view.Form().CurrentDisplaySettings());
    });
    // The form goes before the registry drops it: its view lets go of it now.
    host.UserWindows().OnDestroying = [guard](script::TusrForm &form) {
        if (!guard)
            return;
        for (script::TusrFormView *formView : guard->MdiArea->findChildren<script::TusrFormView *>()) {
            if (formView->Form() == &form)
                formView->close();
        }
    };

    const auto rebuild = [guard, &host](std::int32_t root) {
        if (!guard || !guard->ScriptUserMenu || root != host.Menus().MainMenu())
            return;
        script::ScriptMenuView::Rebuild(*guard->ScriptUserMenu, host.Menus(), root,
                                        [&host](std::int32_t handle) { host.MenuItemClicked(handle); });
    };
    host.Menus().OnChanged = rebuild;
    rebuild(host.Menus().MainMenu());
}

} // namespace kivo
