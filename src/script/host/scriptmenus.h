#pragma once

#include "script/engine/scriptengine.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace kivo::script {

// One menu item a script can name by handle: the main window's "Script&menu", a channel window's
// "&Script" submenu, or an entry a script created under one of them.
struct ScriptMenuItem
{
    std::int32_t Handle = 0;
    std::int32_t Parent = 0; // 0 for a root
    QString Caption;
    bool Visible = true;
    bool Enabled = true;
    bool Checked = false;
    // Made by a script (TMenuItem.Create) and not yet added under another item: no view draws it.
    bool Detached = false;
    std::vector<std::int32_t> Children; // in the order they were created
    // TMenuItem.OnClick, for the script of that generation (ScriptHost::CompileGeneration).
    ScriptCallable OnClick;
    std::uint64_t OnClickGeneration = 0;
};

// The menu items scripts fill: which handles name a menu item, what sits under each, and the
// event name a click raises. Widget-free: the views draw a root's tree and report clicks by
// handle; OnChanged tells them which root to draw again. Menu handles never collide with window
// handles (they start high) and are never reused within a run, so a handle a script kept from a
// cleared entry names nothing. User-interface thread only.
class ScriptMenus
{
public:
    ScriptMenus();

    // The main window's "Script&menu" (hidden until a script enables it).
    std::int32_t MainMenu() const { return m_mainMenu; }
    // A further root (a channel window's "&Script" submenu) and its removal with everything below.
    std::int32_t AddRoot(const QString &caption, bool visible = true);
    void RemoveRoot(std::int32_t root);

    const ScriptMenuItem *Find(std::int32_t handle) const;
    // The root a handle sits under (itself for a root), 0 when it names no menu item.
    std::int32_t RootOf(std::int32_t handle) const;

    // EnableMenu: makes the item visible; false when the handle is not a menu item.
    bool Enable(std::int32_t handle);
    // ClearMenu: removes all its sub-items (and theirs); false when the handle is not a menu item.
    bool Clear(std::int32_t handle);
    // CreateMenuEntry: a new entry under parent; its handle, or -1 when parent is not a menu item.
    std::int32_t CreateEntry(std::int32_t parent, const QString &caption);
    // A new script was loaded: the main script menu is hidden and emptied.
    void ResetMainMenu();

    // ---- TMenuItem ----
    // An item under no other (TMenuItem.Create without a menu owner).
    std::int32_t CreateDetached(const QString &caption);
    // Removes a detached item and everything below it; false for any other handle.
    bool RemoveDetached(std::int32_t handle);
    // TMenuItem.Add: a detached item goes under parent; false when either handle names no item,
    // the child is not detached, or it is parent itself.
    bool Adopt(std::int32_t parent, std::int32_t child);
    // Changes one item (caption, visible, enabled, checked, OnClick) and redraws its root; false
    // when the handle names no menu item.
    bool Update(std::int32_t handle, const std::function<void(ScriptMenuItem &)> &change);

    // "onMenuClick_" + the caption with blanks made "_" and the characters !@#$%^&*(),.<>;'"[]{}\|+-=
    // removed.
    static QString ClickEventName(const QString &caption);

    std::function<void(std::int32_t root)> OnChanged;

private:
    void removeBelow(std::int32_t handle);
    void changed(std::int32_t handle);

    std::map<std::int32_t, ScriptMenuItem> m_items;
    std::int32_t m_mainMenu = 0;
    std::int32_t m_last = 0;
};

} // namespace kivo::script
