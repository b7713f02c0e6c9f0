#pragma once

#include <QString>

#include <cstdint>

namespace kivo::script {

class ScriptHost;

// A channel window was set up after the client's own join: its nick menu's "&Script" submenu is
// emptied and handed to the script with onChatMenu(ScriptMenu, ChanWin, Channel), so the menu
// functions (EnableMenu, ClearMenu, CreateMenuEntry) can fill it. `menu` is the submenu's handle
// the window keeps until it closes (then ScriptMenus::RemoveRoot); 0 (or a handle no longer known)
// gets a new, hidden submenu, stored there before anything is told, so views drawing the window's
// submenu find it by its handle.
void OfferChannelScriptMenu(ScriptHost &host, std::int32_t &menu, std::int32_t channelWindow,
                            const QString &channel);

} // namespace kivo::script
