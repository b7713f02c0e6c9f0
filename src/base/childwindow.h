#pragma once

#include <QString>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace kivo {

// The behaviour side of one child window of the main window (server, channel, query,
// console, DCC chat, script user window, script editor, transfer window). Views find their
// behaviour object through it; the window list and the "&Windows" menu read it; scripts name
// it by Handle(). User-interface thread only.
class ChildWindow
{
public:
    enum class Kind {
        Server,
        Channel,
        Query,
        Console,
        DccChat,
        ScriptUser,
        ScriptEditor,
        StoreBrowser,
        Transfer,
        Other
    };

    virtual ~ChildWindow() = default;
    virtual Kind WindowKind() const = 0;
    virtual QString Caption() const = 0;
    // A caption of the program's own (a script's SetCaption); a window whose caption follows its
    // state replaces it at its next own update.
    virtual void SetCaption(const QString &caption) {}
    // The window-list node text: the caption unless the window marks unread activity
    // ("* " + name, drawn in red).
    virtual QString NodeText() const { return Caption(); }
    // Server windows: the connection is up (counted in the status bar).
    virtual bool IsConnected() const { return false; }
    // Channel and query windows: their server window (their node sits under its node).
    virtual ChildWindow *OwnerWindow() const { return nullptr; }
    // The window became the active one (the user chose it, or the program brought it to the
    // front): it takes the input focus and drops its activity mark.
    virtual void Activate() {}
    // The user or the program closes the window; the owner removes it from the registry.
    virtual void RequestClose() {}
    // The settings or the colour scheme changed (options dialog, "/OPTION", font and colour
    // dialogs, smiley pack): a window that keeps conversation views takes the display
    // settings again, keeping the text it holds. The main window calls it on every window.
    virtual void SettingsChanged() {}

    // The 32-bit number scripts see; given by the registry, 0 while not registered.
    std::int32_t Handle() const { return m_handle; }

private:
    friend class WindowRegistry;
    std::int32_t m_handle = 0;
};

// The main window's child windows in window order (creation order; Activate moves one to the
// front, as the frame's z-order does). Handles are never reused within a run, so a handle a
// script kept from a closed window never names another one.
class WindowRegistry
{
public:
    void add(ChildWindow *window)
    {
        window->m_handle = ++m_lastHandle;
        m_windows.push_back(window);
        if (onAdded)
            onAdded(window);
    }
    void remove(ChildWindow *window)
    {
        std::erase(m_windows, window);
        if (m_active == window)
            m_active = nullptr;
        if (onRemoved)
            onRemoved(window);
        window->m_handle = 0;
    }
    bool contains(const ChildWindow *window) const
    {
        return std::find(m_windows.begin(), m_windows.end(), window) != m_windows.end();
    }
    ChildWindow *findHandle(std::int32_t handle) const
    {
        for (ChildWindow *w : m_windows)
            if (handle != 0 && w->Handle() == handle)
                return w;
        return nullptr;
    }
    const std::vector<ChildWindow *> &windows() const { return m_windows; }
    void setActive(ChildWindow *window)
    {
        m_active = contains(window) ? window : nullptr;
        if (m_active && onActivated)
            onActivated(m_active);
    }
    ChildWindow *active() const { return m_active; }

    std::function<void(ChildWindow *)> onAdded;
    std::function<void(ChildWindow *)> onRemoved;
    std::function<void(ChildWindow *)> onActivated; // a current window became the active one

private:
    std::vector<ChildWindow *> m_windows;
    ChildWindow *m_active = nullptr;
    std::int32_t m_lastHandle = 0;
};

} // namespace kivo
