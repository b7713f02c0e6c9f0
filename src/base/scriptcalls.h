#pragma once

#include <QString>
#include <QStringList>

namespace kivo {

// The loaded script as the rest of the client calls it. The script host implements it; the
// console interpreter, the server windows and the main window call through it, so none of them
// depends on the host. Without a host every call fails. User-interface thread only.
class ScriptCalls
{
public:
    virtual ~ScriptCalls() = default;
    // Calls the script procedure `name` with text arguments. False when no script is loaded,
    // the script has no such procedure, or the call failed; the error is not passed on.
    virtual bool CallScript(const QString &name, const QStringList &arguments, bool mayRunThreaded) = 0;
    // The same call with its error swallowed and no result, for client events.
    virtual void RaiseScriptEvent(const QString &name, const QStringList &arguments, bool mayRunThreaded)
    {
        CallScript(name, arguments, mayRunThreaded);
    }
    // Whether the loaded script would hear of `name` at all: false lets an event raiser skip
    // building the arguments of an event no procedure takes. Saying true is always safe.
    virtual bool HandlesEvent(const QString &name) { return true; }
    // Loads and compiles a script by name ("boot", or a path); true when it compiled.
    virtual bool LoadScript(const QString &name) { return false; }
    // Runs the main block of the compiled script; true when it ran to its end.
    virtual bool RunUserInit() { return false; }
    // The last LoadScript waits for the script's remote includes (it returned false): it
    // compiles once they have arrived, and a RunUserInit asked for meanwhile runs then.
    virtual bool LoadWaits() const { return false; }
};

} // namespace kivo
