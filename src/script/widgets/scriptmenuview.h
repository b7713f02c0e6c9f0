#pragma once

#include <QPointer>

#include <cstdint>
#include <functional>

class QMenu;

namespace kivo::script {

class ScriptMenus;

// Draws one root of the script menus into a QMenu: its visibility, and an action per entry (a
// submenu for an entry that has entries of its own). A chosen entry is reported by handle.
// Called again whenever the root changed (ScriptMenus::OnChanged).
class ScriptMenuView
{
public:
    using Clicked = std::function<void(std::int32_t handle)>;

    static void Rebuild(QMenu &menu, const ScriptMenus &menus, std::int32_t root, const Clicked &clicked);
};

} // namespace kivo::script
