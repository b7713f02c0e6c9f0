/*
 * Keeps the tree of script menu items as a flat map from handle to item, linked by Parent and
 * Children handles. Public calls look an item up, change it, and then pass through changed, which
 * finds the root and reports it to OnChanged. Detached items are roots that views are not told
 * about until Adopt hangs them under another item. AddRoot, RemoveRoot and RemoveDetached report
 * nothing, so their callers handle any redraw themselves.
 */
#include "script/host/scriptmenus.h"

#include <algorithm>
#include <utility>

namespace kivo::script {

namespace {

// Menu handles start far above the window handles the registry gives out.
constexpr std::int32_t FirstMenuHandle = 0x40000000;

} // namespace

ScriptMenus::ScriptMenus() : m_last(FirstMenuHandle)
{
    // The counter is raised before use, so the main menu gets 0x40000001 and later items count up
    // from there. No item has handle 0, which leaves it free to mean "no parent".
    m_mainMenu = AddRoot(QStringLiteral("Script&menu"), false);
}

std::int32_t ScriptMenus::AddRoot(const QString &caption, bool visible)
{
    ScriptMenuItem item;
    item.Handle = ++m_last;
    item.Caption = caption;
    item.Visible = visible;
    m_items.emplace(item.Handle, item);
    return item.Handle;
}

void ScriptMenus::RemoveRoot(std::int32_t root)
{
    const auto it = m_items.find(root);
    // Only roots qualify, and the main menu stays for the life of this object; ResetMainMenu
    // relies on it being there.
    if (it == m_items.end() || it->second.Parent != 0 || root == m_mainMenu)
        return;
    removeBelow(root);
    m_items.erase(root);
}

const ScriptMenuItem *ScriptMenus::Find(std::int32_t handle) const
{
    const auto it = m_items.find(handle);
    return it == m_items.end() ? nullptr : &it->second;
}

std::int32_t ScriptMenus::RootOf(std::int32_t handle) const
{
    const ScriptMenuItem *item = Find(handle);
    while (item && item->Parent != 0)
        item = Find(item->Parent);
    return item ? item->Handle : 0;
}

bool ScriptMenus::Enable(std::int32_t handle)
{
    const auto it = m_items.find(handle);
    if (it == m_items.end())
        return false;
    it->second.Visible = true;
    changed(handle);
    return true;
}

bool ScriptMenus::Clear(std::int32_t handle)
{
    if (!Find(handle))
        return false;
    removeBelow(handle);
    changed(handle);
    return true;
}

std::int32_t ScriptMenus::CreateEntry(std::int32_t parent, const QString &caption)
{
    const auto it = m_items.find(parent);
    if (it == m_items.end())
        return -1;
    ScriptMenuItem item;
    item.Handle = ++m_last;
    item.Parent = parent;
    item.Caption = caption;
    // Parent and Children must always agree: RootOf climbs by one, removeBelow descends by the
    // other.
    it->second.Children.push_back(item.Handle);
    m_items.emplace(item.Handle, item);
    changed(parent);
    return item.Handle;
}

void ScriptMenus::ResetMainMenu()
{
    removeBelow(m_mainMenu);
    m_items[m_mainMenu].Visible = false;
    // Items the old script made and never placed go with it.
    std::vector<std::int32_t> detached;
    // Handles are gathered first because RemoveDetached erases from the map this loop walks.
    for (const auto &[handle, item] : m_items)
        if (item.Detached)
            detached.push_back(handle);
    for (std::int32_t handle : detached)
        RemoveDetached(handle);
    changed(m_mainMenu);
}

std::int32_t ScriptMenus::CreateDetached(const QString &caption)
{
    const std::int32_t handle = AddRoot(caption, true);
    m_items[handle].Detached = true;
    return handle;
}

bool ScriptMenus::RemoveDetached(std::int32_t handle)
{
    const auto it = m_items.find(handle);
    if (it == m_items.end() || !it->second.Detached)
        return false;
    removeBelow(handle);
    // The iterator is still good: a std::map erase invalidates only the erased elements, and
    // removeBelow does not erase the item itself.
    m_items.erase(it);
    return true;
}

bool ScriptMenus::Adopt(std::int32_t parent, std::int32_t child)
{
    const auto p = m_items.find(parent);
    const auto c = m_items.find(child);
    // A detached child is a root, so comparing it with the parent's root is enough to prevent a
    // cycle: with B under detached A, adding A to B is refused.
    if (p == m_items.end() || c == m_items.end() || !c->second.Detached || parent == child ||
        RootOf(parent) == child)
        return false;
    c->second.Detached = false;
    c->second.Parent = parent;
    p->second.Children.push_back(child);
    changed(parent);
    return true;
}

bool ScriptMenus::Update(std::int32_t handle, const std::function<void(ScriptMenuItem &)> &change)
{
    const auto it = m_items.find(handle);
    if (it == m_items.end())
        return false;
    change(it->second);
    changed(handle);
    return true;
}

void ScriptMenus::removeBelow(std::int32_t handle)
{
    const auto it = m_items.find(handle);
    if (it == m_items.end())
        return;
    // The list is moved out first, leaving the item without children while the entries are erased.
    // Each child's own subtree goes before the child, since its list is needed to find them.
    const std::vector<std::int32_t> children = std::exchange(it->second.Children, {});
    for (std::int32_t child : children) {
        removeBelow(child);
        m_items.erase(child);
    }
}

void ScriptMenus::changed(std::int32_t handle)
{
    const ScriptMenuItem *root = Find(RootOf(handle));
    // Items under a detached root change silently; Adopt reports the whole branch once it is
    // placed.
    if (OnChanged && root && !root->Detached)
        OnChanged(root->Handle);
}

QString ScriptMenus::ClickEventName(const QString &caption)
{
    static const QString removed = QStringLiteral("!@#$%^&*(),.<>;'\"[]{}\\|+-=");
    QString name = QStringLiteral("onMenuClick_") + caption;
    // Blanks are turned before the other characters go, so "&Open File..." gives
    // "onMenuClick_Open_File".
    name.replace(u' ', u'_');
    name.removeIf([](QChar c) { return removed.contains(c); });
    return name;
}

} // namespace kivo::script
