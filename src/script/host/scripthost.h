#pragma once

#include "base/scriptcalls.h"
#include "script/engine/scriptengine.h"
#include "script/host/prescriptmodel.h"
#include "script/host/scriptlibraries.h"
#include "script/host/scriptmenus.h"
#include "script/host/scripttimers.h"
#include "script/host/scriptuserwindows.h"
#include "script/host/tscriptenginethread.h"
#include "script/host/variabletracer.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kivo {
class AudioDevice;
class ChildWindow;
struct settings;
class ConsoleSink;
class WindowRegistry;
} // namespace kivo

namespace kivo::script {

class Crc32Job;
class EsiModules;
class ScriptApi;
class ScriptClient;

// The script host: loads one script at a time (a plain .ps file or an enciphered .cps one, with
// its includes), compiles it against the client's script API, runs its main block ("userinit")
// and from then on calls its routines by name for client events, console words and timers.
//
// Every call is timed and, while the settings' `profiling` is on, kept as a profile record
// (at most 250, oldest first). A script error never leaves the host: events and console words
// see a failed call, the console gets an "[Execute Error]: KSI: " line when the routine exists
// but failed, and a routine that runs away (an endless loop) is stopped after StepLimit steps
// with such a line, so the client stays usable.
//
// User-interface thread only. A call into the host from inside a running script (a console
// word, a timer) runs as a nested call; loading or starting a script from inside a running one
// is refused with a console line.
//
// Threaded mode (the settings' `threadedScripts`): an event that may run threaded is queued for
// the script call thread (TScriptEngineThread) and the raiser goes on at once. Threaded calls run
// one at a time in the order they were raised; whatever they ask of the client (API routines,
// control methods, plug-in routines, console lines) is carried out on the user-interface thread.
// A synchronous call, a load or a user-init run on the user-interface thread waits for the
// threaded call that runs (carrying out its hand-overs meanwhile), so the engine never runs on
// two threads at once. A load forgets the threaded calls that have not started; destroying the
// host stops the running one.
class ScriptHost : public ScriptCalls
{
public:
    // What ObjectConvert hands a script for a handle: the object (null when there is none) and the
    // type name the confirmation shows.
    struct ConvertedObject
    {
        std::shared_ptr<NativeObject> Object;
        QString TypeName;
    };
    // What the form and control classes offer the API; set by RegisterControls (unset: forms,
    // controls and windows convert to nothing, and list boxes cannot be changed).
    struct ControlHooks
    {
        // A script control named by its handle, or the shown frame of a current child window
        // (`window`, null when the handle names none).
        std::function<ConvertedObject(std::int32_t handle, ChildWindow *window)> Convert;
        // EnableUTF8onListBox; false when the value is no (live) list box of a script.
        std::function<bool(const Variant &listBox)> EnableUtf8ListBox;
    };

    struct Environment
    {
        ConsoleSink *Console = nullptr;       // required
        const settings *Settings = nullptr;   // required: parseutf8, profiling, advancedscript
        WindowRegistry *Windows = nullptr;    // handle checks; unset: no handle is valid
        ScriptClient *Client = nullptr;       // unset: a client that does nothing
        QString ScriptsFolder;                // data folder + "/scripts"
        QString DataFolder;                   // ScriptFiles and ESIMODS.DAT live below it
        QString ProgramFolder;                // plug-in modules; the libraries `external` may load
        std::function<std::int64_t()> Ticks;  // the millisecond counter; unset: a steady clock
        std::function<std::int64_t()> WallMs; // ms since the epoch (profile times); unset: now
        // Registers the form and control classes (TForm, TButton ...) with the engine, once,
        // before the API; unset: scripts get only an empty TListBox for the API's declarations.
        std::function<void(ScriptHost &, Engine &)> RegisterControls;
    };

    static constexpr int MaxProfileRecords = 250;
    // Loop iterations and calls one run or call may take before it is stopped (a runaway loop)
    // when the settings' `scriptsteplimit` is below 0; 0 there means no limit.
    static constexpr std::uint64_t DefaultStepLimit = 50'000'000;

    explicit ScriptHost(Environment environment);
    ~ScriptHost() override;
    ScriptHost(const ScriptHost &) = delete;
    ScriptHost &operator=(const ScriptHost &) = delete;

    // ---- ScriptCalls ----
    // Loads and compiles a script by name ("boot", "my", or an absolute path), without its
    // extension; true when it compiled.
    bool LoadScript(const QString &name) override;
    // Whether the script of that name (as LoadScript finds it: .ps, else .cps) exists.
    bool ScriptExists(const QString &name) const;
    // Runs the main block of the compiled script; true when it ran to its end.
    bool RunUserInit() override;
    bool LoadWaits() const override { return !m_waitingLoad.isEmpty(); }
    bool CallScript(const QString &name, const QStringList &arguments, bool mayRunThreaded) override;
    void RaiseScriptEvent(const QString &name, const QStringList &arguments, bool mayRunThreaded) override;
    // False when the compiled script has no routine of that name (and procedure debugging is
    // off): the raiser may skip the event without building its arguments.
    bool HandlesEvent(const QString &name) override;

    // A call whose text result is used (onCTCP, onScriptVersion); empty when it failed.
    QString CallScriptForText(const QString &name, const QStringList &arguments);
    // The call itself, with engine values, on this thread; false when it failed (`error` gets
    // the reason).
    bool Call(const QString &name, const std::vector<Variant> &arguments, Variant *result = nullptr,
              QString *error = nullptr);
    // One threaded call holds the one-at-a-time gate (threaded mode only).
    bool ScriptThreadBusy() const { return m_engineThread && m_engineThread->ScriptThreadBusy(); }
    // No threaded call waits or runs.
    bool ThreadedCallsIdle() const { return !m_engineThread || m_engineThread->Idle(); }

    // ---- state ----
    const QString &ScriptBase() const { return m_scriptBase; }
    bool IsCompiled() const;
    // The profile records, each one delimited list text, oldest first.
    QStringList ProfileLog() const;
    void ClearProfileLog() { m_profile.clear(); }
    bool ProcDebug = false;
    // Overrides the settings' `scriptsteplimit` (0: no limit); the settings are read again at
    // every run and outermost call otherwise.
    void SetStepLimit(std::uint64_t steps);
    // The limit the next run or call gets.
    std::uint64_t StepLimit() const;
    // How many threaded calls may wait (TScriptEngineThread::MaxQueued unless set).
    void SetThreadedQueueLimit(std::size_t limit);
    // The lines of the script text the last LoadScript read (deciphered), for saving it
    // enciphered.
    const QByteArrayList &ScriptLines() const { return m_lines; }
    // "&Save encrypted source": writes ScriptLines() enciphered, each line ended by CR LF, and
    // says so on the console; false when the file cannot be written.
    bool SaveEncipheredSource(const QString &file);
    // "&Compute CRC32 of a file": the checksum on the console. The file is read on a thread of
    // its own; meanwhile status panel 4 shows how far it is, and the console lines follow when it
    // is done. One check at a time: another asked for meanwhile is refused with a console line.
    void ComputeCrc32(const QString &path);
    bool Crc32Running() const { return m_crcJob != nullptr; }

    // ---- plug-in modules, tracer ----
    // Loads the modules ESIMODS.DAT enables; the next compile offers their routines.
    void InitModules();
    EsiModules &Modules() { return *m_modules; }
    // The variable tracer's table ("var_debug"), emptied by every LoadScript.
    VariableTracer &Tracer() { return m_tracer; }
    // One tracer refresh with the running script's values.
    void RefreshTracer();

    // ---- timers ----
    ScriptTimers &Timers() { return m_timers; }
    // The 100 ms heartbeat (running after every successful compile, stopped when a script is
    // loaded). Its handler is public so tests drive it by hand.
    QTimer &Heartbeat() { return m_heartbeat; }
    void HeartbeatTick();

    // The window shown while RunUserInit runs the main block, with the lines the script writes.
    PreScriptModel &PreScript() { return m_preScript; }
    // ---- libraries, form and control classes ----
    ScriptLibraries &Libraries() { return *m_libraries; }
    ControlHooks &Controls() { return m_controls; }

    // ---- sound ----
    // The audio device the script's player rows use (not owned; null: no sound, every row
    // does nothing).
    void SetAudio(AudioDevice *audio) { m_audio = audio; }
    AudioDevice *Audio() const { return m_audio; }

    // ---- menus and user windows ----
    ScriptMenus &Menus() { return m_menus; }
    ScriptUserWindows &UserWindows() { return *m_userWindows; }
    // A script menu entry was chosen: "onMenuClick_" + its cleaned caption.
    void MenuItemClicked(std::int32_t handle);
    // A script event with engine values (window handles and counters as integers); errors are
    // swallowed like those of RaiseScriptEvent.
    void RaiseScriptEventValues(const QString &name, const std::vector<Variant> &arguments);
    // Counts the scripts loaded; an event handler a script assigned to a control belongs to the
    // script of its generation and is never called into a later one.
    std::uint64_t CompileGeneration() const { return m_generation; }
    // Calls an event handler a script assigned (a control's OnClick ...), profiled and reported
    // like Call under `label`; false when it failed or belongs to an older script.
    bool CallHandler(const QString &label, const ScriptCallable &handler, std::uint64_t generation,
                     const std::vector<Variant> &arguments);
    class SyncGate;
    // Keeps threaded calls out while it lives (user-interface thread). Host code that may drop
    // the last copy of a script value (a handler, a control the script no longer holds) holds
    // it, so the script's objects are never released while a threaded call uses them.
    class GateHold
    {
    public:
        explicit GateHold(ScriptHost &host);
        ~GateHold();
        GateHold(const GateHold &) = delete;
        GateHold &operator=(const GateHold &) = delete;

    private:
        std::unique_ptr<SyncGate> m_gate;
    };

    // ---- for the API ----
    // A console line; counted for the console snapshot of the call that is running.
    void WriteLine(const QByteArray &line);
    void WriteLine(const QString &line);
    // A line the script itself writes (writecon): a console line that the pre-script window
    // also shows while it is visible.
    void WriteScriptLine(const QByteArray &line);
    // "[Execute Error]: KSI: " + text.
    void ExecuteError(const QString &text);
    // The client, for the API: whatever the script asks of it may let the window repaint, so
    // the status bar first shows the call that runs.
    ScriptClient &Client()
    {
        showCallStatus();
        return *m_client;
    }
    const Environment &Env() const { return m_env; }
    // Text as the scripts' byte strings hold it: UTF-8 with parseutf8, else Windows-1252.
    QByteArray ToScriptBytes(const QString &text) const;
    QString FromScriptBytes(const QByteArray &bytes) const;
    std::int64_t Ticks() const;
    Engine &ScriptEngine() { return m_engine; }

    // The include callback: the include's text (empty when it is missing, refused or failed).
    // A remote include's text was fetched before the compile.
    std::string IncludeText(const std::string &name);
    // Remote includes (http:// or https://) fetched for one load, at most this many.
    static constexpr int MaxRemoteIncludes = 16;

private:
    struct ProfileRecord
    {
        enum class Kind { Success, Failure, UserInit };
        Kind kind = Kind::Success;
        std::int64_t wallMs = 0;
        QString name;
        std::int64_t startTick = 0;
        std::int64_t finishTick = 0;
        QString error;
        QByteArrayList snapshot;
    };

    QString scriptPath(const QString &name) const;
    void compileReport();
    QByteArray sourceLine(const std::string &file, int row) const;
    void addProfile(ProfileRecord record);
    static QString formatProfile(const ProfileRecord &record);
    void reportFailure(const QString &name, const std::string &error);
    bool call(const QString &name, const ScriptCallable *handler, const std::vector<Variant> &arguments,
              Variant *result, QString *error);
    // Threaded mode.
    void queueThreaded(const QString &name, std::vector<Variant> arguments);
    void runThreaded(TScriptEngineThread::Job &job);
    bool inHandOver() const { return m_engineThread && m_engineThread->InHandOver(); }
    void leaveOutermost();
    void status(int panel, const QString &text);
    void showCallStatus();

    Environment m_env;
    std::unique_ptr<ScriptClient> m_noClient;
    ScriptClient *m_client = nullptr;
    Engine m_engine;
    std::unique_ptr<ScriptApi> m_api;
    std::unique_ptr<EsiModules> m_modules;
    std::unique_ptr<ScriptLibraries> m_libraries;
    ControlHooks m_controls;
    AudioDevice *m_audio = nullptr;
    VariableTracer m_tracer;
    ScriptTimers m_timers;
    ScriptMenus m_menus;
    PreScriptModel m_preScript;
    std::unique_ptr<ScriptUserWindows> m_userWindows;
    std::uint64_t m_generation = 0;
    QTimer m_heartbeat;
    QString m_scriptBase;
    QByteArrayList m_lines;
    // Lines of every file of the last compile (main file and includes), by the name the
    // compiler gives in its messages.
    QHash<QString, QByteArrayList> m_sources;
    std::deque<ProfileRecord> m_profile;
    // Console lines written while a call runs (the snapshot of its profile record).
    QByteArrayList m_written;
    int m_depth = 0; // calls and runs in progress
    // The status bar shows "Compiler: Executing.." and the routine's name only once the running
    // call does something that can repaint the window (a console line, a client call): a call
    // that only computes leaves no trace there but the final "Running events..".
    struct CallStatus
    {
        QString name;
        bool pending = false; // a call runs whose status is not shown yet
        bool shown = false;
        QString previousHint; // panel 4 before the call showed its name
    };
    CallStatus m_callStatus;
    // Event names already looked up in the compiled script (emptied by every load).
    QHash<QString, bool> m_handled;

    // Threaded mode: made when the first threaded call is raised. While it exists, the
    // user-interface thread holds the gate for its calls (m_gateHeld); m_gateForQueue: the gate
    // was taken when a call running here queued the first threaded one, and is given back when
    // that call ends.
    class Dispatcher : public NativeDispatcher
    {
    public:
        explicit Dispatcher(ScriptHost &host) : m_host(host) {}
        void run(const std::function<void()> &fn) override;

    private:
        ScriptHost &m_host;
    };
    Dispatcher m_dispatcher{*this};
    bool m_gateHeld = false;
    bool m_gateForQueue = false;
    bool m_loading = false; // LoadScript runs
    // Remote includes are fetched before the compile, without waiting: the load asks for every
    // address the script (with its includes) names, fetches the agreed ones, returns, and
    // loads again once they have arrived. The text of each address, or nothing (refused,
    // failed, too many).
    QHash<QString, std::optional<QByteArray>> m_remote;
    int m_fetching = 0;              // fetches under way
    std::uint64_t m_fetchTicket = 0; // the load the fetches belong to (a new load forgets them)
    QString m_waitingLoad;           // the script whose compile waits for them
    bool m_runWhenLoaded = false;    // RunUserInit was asked for meanwhile
    bool m_reloading = false;        // the load after the fetches
    std::shared_ptr<int> m_life = std::make_shared<int>(0); // fetch answers check it
    QStringList remoteIncludesMissing(const QString &mainName) const;
    void fetchRemote(const QStringList &addresses);
    void remoteIncludesArrived();
    std::optional<QByteArrayList> localIncludeLines(const QString &include) const;
    bool m_stopping = false; // the host is being destroyed: a stopped threaded call is not reported
    std::unique_ptr<TScriptEngineThread> m_engineThread;
    bool m_queueFullReported = false;
    std::optional<std::uint64_t> m_stepLimit; // SetStepLimit
    // "&Compute CRC32 of a file" in progress, and the timer that shows how far it is.
    std::unique_ptr<Crc32Job> m_crcJob;
    QTimer m_crcProgress;
    void crcProgressTick();
    void applyStepLimit();
    // "after N steps; ..." with the way to change the limit.
    QString stepLimitHint() const;
    std::size_t m_queueLimit = TScriptEngineThread::MaxQueued;
};

} // namespace kivo::script
