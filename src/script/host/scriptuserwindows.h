#pragma once

#include "script/engine/scriptengine.h"
#include "script/host/tusrform.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kivo {
class WindowRegistry;
}

namespace kivo::script {

// The user windows scripts create: owns them, registers them as child windows of the main window
// (so their handles pass the API's checks only while they exist) and raises their events.
// Widget-free: OnSpawned lets the application make a view for a new window, OnDestroying tells it
// the window is going (the view must let go of it then). User windows outlive a LoadScript; their
// events then go to the new script. User-interface thread only.
class ScriptUserWindows
{
public:
    // raise(name, arguments): a script event with engine values (the host's RaiseScriptEvent).
    using Raise = std::function<void(const QString &name, const std::vector<Variant> &arguments)>;

    ScriptUserWindows(WindowRegistry *windows, Raise raise);
    ~ScriptUserWindows();
    ScriptUserWindows(const ScriptUserWindows &) = delete;
    ScriptUserWindows &operator=(const ScriptUserWindows &) = delete;

    // spawnwindow / spawnwindowex: a new window; null when there is no window registry.
    TusrForm *Spawn(const QString &caption, const QString &formName);
    // destroywindow: gone at once, without its close event.
    void Destroy(TusrForm &form);
    // The user or the system closes it: "onFormClose_" + FormName with its handle (the window
    // still exists during that call), then it is gone.
    void Close(TusrForm &form);
    // A mouse button went down in its text: "onFormClick_" + FormName (handle, Column, Line).
    void Clicked(TusrForm &form, int column, int line);

    // The user window a handle names, null when it names none.
    TusrForm *Find(std::int32_t handle) const;
    const std::vector<std::unique_ptr<TusrForm>> &Forms() const { return m_forms; }

    std::function<void(TusrForm &)> OnSpawned;
    std::function<void(TusrForm &)> OnDestroying;

private:
    WindowRegistry *m_windows;
    Raise m_raise;
    std::vector<std::unique_ptr<TusrForm>> m_forms;
};

} // namespace kivo::script
