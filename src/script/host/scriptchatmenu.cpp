/*
 * Picks or creates a window's script submenu root, empties it, and only then raises onChatMenu,
 * passing handle, channel window and channel name.
 */
#include "script/host/scriptchatmenu.h"

#include "script/host/scripthost.h"

namespace kivo::script {

void OfferChannelScriptMenu(ScriptHost &host, std::int32_t &menu, std::int32_t channelWindow,
                            const QString &channel)
{
    ScriptMenus &menus = host.Menus();
    const ScriptMenuItem *item = menus.Find(menu);
    // A nested entry or the main menu cannot serve as a window's own root.
    if (!item || item->Parent != 0 || menu == menus.MainMenu())
        menu = menus.AddRoot(QStringLiteral("&Script"), false);
    // Emptying tells the views, which draw the (new) submenu from here on.
    menus.Clear(menu);
    host.RaiseScriptEventValues(QStringLiteral("onChatMenu"),
                                {Variant(int(menu)), Variant(int(channelWindow)),
                                 Variant(host.ToScriptBytes(channel).toStdString())});
}

} // namespace kivo::script
