#include "app/widgets/scriptuserviews.h"

#include "app/core/scriptruntime.h"
#include "app/core/serverconnections.h"
#include "app/core/tmainform.h"
#include "app/widgets/tmainformview.h"
#include "conversation/core/tchatwin.h"
#include "conversation/widgets/tchatwinview.h"
#include "script/host/scriptmenus.h"
#include "script/host/scriptuserwindows.h"
#include "script/host/tusrform.h"
#include "script/widgets/scriptmenuview.h"
#include "script/widgets/tusrformview.h"

#include <QMdiArea>
#include <QMenu>
#include <QPointer>

namespace kivo {

void installScriptUserViews(TMainFormView &view, ServerConnections &sessions)
{
    script::ScriptHost &host = sessions.scripts().Host();
    QPointer<TMainFormView> guard(&view);

    view.SetViewFactory(ChildWindow::Kind::ScriptUser, [&view, &host](ChildWindow *window) -> QWidget * {
        auto *form = static_cast<script::TusrForm *>(window);
        return new script::TusrFormView(*form, host.UserWindows(), view.Form().CurrentDisplaySettings());
    });
    // New fonts and colours reach the user windows' views as they reach the conversations'.
    QObject::connect(&view.Form(), &TMainForm::displaySettingsChanged, &view, [&view] {
        const DisplaySettings display = view.Form().CurrentDisplaySettings();
        for (script::TusrFormView *formView : view.MdiArea->findChildren<script::TusrFormView *>())
            formView->ApplySettings(display);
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

    // The main window's "Script&menu", or the "&Script" submenu of the channel window whose root
    // changed.
    const auto rebuild = [guard, &host](std::int32_t root) {
        if (!guard || root == 0)
            return;
        const auto clicked = [&host](std::int32_t handle) { host.MenuItemClicked(handle); };
        if (root == host.Menus().MainMenu()) {
            if (guard->ScriptUserMenu)
                script::ScriptMenuView::Rebuild(*guard->ScriptUserMenu, host.Menus(), root, clicked);
            return;
        }
        for (TchatwinView *channelView : guard->MdiArea->findChildren<TchatwinView *>()) {
            const Tchatwin *channel = channelView->Window();
            if (channel && channel->ScriptMenuHandle == root)
                script::ScriptMenuView::Rebuild(*channelView->ScriptMenu(), host.Menus(), root, clicked);
        }
    };
    host.Menus().OnChanged = rebuild;
    rebuild(host.Menus().MainMenu());
}

} // namespace kivo
