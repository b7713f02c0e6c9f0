#pragma once

#include "script/engine/scriptengine.h"

#include <cstdint>
#include <memory>

namespace kivo::script {

class ScriptHost;

// TMenuItem: a script's handle on one item of the script menus (the main window's "Script&menu",
// a channel window's "&Script" submenu, an entry under them, or an item the script made with
// Create). It holds the item's menu handle, never a pointer: every use looks the item up first,
// and once the item is gone (ClearMenu, a new script) the use writes
// "[Execute Error]: KSI: TMenuItem.<Member> invoked @ removed menu item" and gives an empty or zero
// result. OnClick runs after the item's "onMenuClick_" event, with the item as Sender.
// User-interface thread only.
class ScriptMenuObject : public NativeObject
{
public:
    ScriptMenuObject(ScriptHost &host, std::int32_t handle) : m_host(host), m_handle(handle) {}

    std::int32_t Handle() const { return m_handle; }
    ScriptHost &Host() const { return m_host; }
    // Whether the item still exists; the error line when not.
    bool Live(const char *member) const;

    // Registers TMenuItem with the engine.
    static void Register(ScriptHost &host, Engine &engine);
    // The menu item was chosen: its OnClick, when the running script assigned one.
    static void FireClick(ScriptHost &host, std::int32_t handle);

private:
    ScriptHost &m_host;
    std::int32_t m_handle;
};

} // namespace kivo::script
