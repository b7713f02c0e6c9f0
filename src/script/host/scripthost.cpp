#include "script/host/scripthost.h"

#include "base/codepage.h"
#include "base/consolesink.h"
#include "base/delimitedtext.h"
#include "script/engine/lexer.h"
#include "script/host/crc32job.h"
#include "script/host/esimodules.h"
#include "script/host/scriptapi.h"
#include "script/host/scriptcipher.h"
#include "script/host/scriptclient.h"
#include "script/host/scriptmenuobject.h"
#include "script/host/scripttimerobject.h"
#include "settings/settings.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace kivo::script {

namespace {

// A file's lines without their line ends (LF or CR LF).
QByteArrayList splitLines(QByteArray text)
{
    // A final line end closes the last line and opens no further one: "a\r\nb\n" gives "a" and
    // "b", while "a\n\n" gives "a" and an empty line. Empty text is caught first, because split
    // would return one empty line for it.
    if (text.endsWith('\n'))
        text.chop(1);
    QByteArrayList lines = text.isEmpty() ? QByteArrayList() : text.split('\n');
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    return lines;
}

// An include named by an http:// or https:// address.
bool isRemoteInclude(const QString &name)
{
    return name.startsWith(u"http://", Qt::CaseInsensitive) ||
           name.startsWith(u"https://", Qt::CaseInsensitive);
}

// Looks at the last three characters only, in either letter case, so it works alike for file names
// and for addresses of remote includes.
bool isEnciphered(const QString &name)
{
    return name.right(3).compare(QStringLiteral("CPS"), Qt::CaseInsensitive) == 0;
}

QByteArrayList decipherLines(const QByteArrayList &lines)
{
    QByteArrayList out;
    out.reserve(lines.size());
    for (const QByteArray &line : lines)
        out.append(ScriptCipher::DecipherLine(line));
    return out;
}

// Compared with the engine's error text to tell a routine the script lacks from one that failed;
// the wording must stay equal to the engine's. The first is normal for events and is not reported
// as a failure.
const char *const unknownProcedure = "Unknown procedure";

// Events whose result the raiser uses never run threaded.
bool needsResult(const QString &name)
{
    return name.compare(QLatin1String("onCTCP"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("onScriptVersion"), Qt::CaseInsensitive) == 0;
}

} // namespace

// Holds the one-at-a-time gate for a call, load or run on the user-interface thread while the
// script call thread exists, waiting for the threaded call that runs. A call nested into one
// that holds it, or into a threaded call (from a hand-over), goes on without it.
class ScriptHost::SyncGate
{
public:
    enum class Mode { Wait, Try };
    explicit SyncGate(ScriptHost &host, Mode mode = Mode::Wait) : m_host(host)
    {
        TScriptEngineThread *thread = host.m_engineThread.get();
        // On these paths m_took stays false, so the destructor leaves the gate with the caller
        // further up that holds it. Waiting here instead would block on a gate that this very call
        // chain keeps.
        if (!thread || host.m_gateHeld || thread->InHandOver())
            return;
        if (mode == Mode::Try) {
            if (!thread->TryAcquireGate()) {
                m_refused = true;
                return;
            }
        } else {
            thread->AcquireGate();
        }
        host.m_gateHeld = true;
        m_took = true;
    }
    ~SyncGate()
    {
        if (!m_took)
            return;
        m_host.m_gateHeld = false;
        m_host.m_engineThread->ReleaseGate();
    }
    SyncGate(const SyncGate &) = delete;
    SyncGate &operator=(const SyncGate &) = delete;
    // Try mode: a threaded call holds the gate.
    bool Refused() const { return m_refused; }

private:
    ScriptHost &m_host;
    bool m_took = false;
    bool m_refused = false;
};

// Installed in the engine only while runThreaded makes its call, so that native routines called by
// the script reach the user-interface thread. Direct calls run without a dispatcher, as they are
// on that thread already.
void ScriptHost::Dispatcher::run(const std::function<void()> &fn)
{
    m_host.m_engineThread->HandOver(fn);
}

ScriptHost::ScriptHost(Environment environment) : m_env(std::move(environment))
{
    if (!m_env.Client)
        m_noClient = std::make_unique<ScriptClient>();
    m_client = m_env.Client ? m_env.Client : m_noClient.get();
    m_engine.setStepLimit(StepLimit());
    m_crcProgress.setInterval(50);
    QObject::connect(&m_crcProgress, &QTimer::timeout, [this] { crcProgressTick(); });
    m_engine.setIncludeHandler(
        [this](const std::string &name) -> std::optional<std::string> { return IncludeText(name); });
    m_userWindows = std::make_unique<ScriptUserWindows>(
        m_env.Windows, [this](const QString &name, const std::vector<Variant> &arguments) {
            RaiseScriptEventValues(name, arguments);
        });
    ScriptMenuObject::Register(*this, m_engine);
    ScriptTimerObject::Register(*this, m_engine);
    if (m_env.RegisterControls)
        m_env.RegisterControls(*this, m_engine);
    m_api = std::make_unique<ScriptApi>(*this);
    m_api->RegisterWith(m_engine);
    EsiModules::Environment modules;
    modules.ScriptEngine = &m_engine;
    modules.WriteLine = [this](const QString &line) { WriteLine(line); };
    modules.ExecuteError = [this](const QString &text) { ExecuteError(text); };
    modules.ProgramFolder = m_env.ProgramFolder;
    modules.DataFolder = m_env.DataFolder;
    m_modules = std::make_unique<EsiModules>(std::move(modules));
    // `external` routines load only from the program folder or libraries the user chose.
    m_engine.setLibraryResolver(
        [this](const std::string &library) { return m_modules->ResolveLibrary(library); });
    // So do the libraries of loadlibrary.
    ScriptLibraries::Environment libraries;
    libraries.Resolve = [this](const std::string &library) { return m_modules->ResolveLibrary(library); };
    libraries.WriteLine = [this](const QString &line) { WriteLine(line); };
    m_libraries = std::make_unique<ScriptLibraries>(std::move(libraries));
    m_heartbeat.setInterval(ScriptTimers::HeartbeatMs);
    QObject::connect(&m_heartbeat, &QTimer::timeout, [this] { HeartbeatTick(); });
}

// Holds the gate in waiting mode for as long as the object lives, for code that uses the engine
// outside the methods that take the gate themselves.
ScriptHost::GateHold::GateHold(ScriptHost &host) : m_gate(std::make_unique<SyncGate>(host)) {}

// Defined here because deleting the held SyncGate needs its full type, which is declared in this
// source.
ScriptHost::GateHold::~GateHold() = default;

ScriptHost::~ScriptHost()
{
    if (!m_engineThread)
        return;
    // A threaded call still running is stopped at its next step; its hand-overs are carried out
    // while it winds down, and its failure is not reported.
    m_stopping = true;
    // The queue is emptied before the interrupt, so that no waiting call follows the one being
    // stopped. m_stopping is set earlier still, as the last hand-over of runThreaded reads it to
    // keep quiet.
    m_engineThread->DropQueued();
    m_engine.interrupt();
    m_engineThread->Stop();
}

void ScriptHost::InitModules()
{
    m_modules->InitModules();
}

void ScriptHost::RefreshTracer()
{
    // While a threaded call runs, its values are not read: the next refresh shows them.
    SyncGate gate(*this, SyncGate::Mode::Try);
    if (gate.Refused() || !m_engine.isCompiled())
        return;
    m_tracer.Refresh([this](GlobalRef ref) { return m_engine.read(ref); },
                     [this](const QByteArray &bytes) { return FromScriptBytes(bytes); });
}

void ScriptHost::SetThreadedQueueLimit(std::size_t limit)
{
    // Kept for a call thread that does not exist yet: queueThreaded applies the value when it
    // creates one.
    m_queueLimit = limit;
    if (m_engineThread)
        m_engineThread->SetQueueLimit(limit);
}

void ScriptHost::SetStepLimit(std::uint64_t steps)
{
    SyncGate gate(*this);
    m_stepLimit = steps;
    m_engine.setStepLimit(steps);
}

std::uint64_t ScriptHost::StepLimit() const
{
    if (m_stepLimit)
        return *m_stepLimit;
    const int steps = m_env.Settings->scriptsteplimit;
    return steps < 0 ? DefaultStepLimit : static_cast<std::uint64_t>(steps);
}

QString ScriptHost::stepLimitHint() const
{
    return QStringLiteral("after ") + QString::number(StepLimit()) +
           QStringLiteral(" steps; \"/OPTION SCRIPTSTEPS <steps>\" sets the limit, 0 for none");
}

// At the start of a run or of an outermost call, with the gate held: no threaded call runs.
void ScriptHost::applyStepLimit()
{
    if (m_depth == 0 && !inHandOver())
        m_engine.setStepLimit(StepLimit());
}

bool ScriptHost::IsCompiled() const
{
    return m_engine.isCompiled();
}

// Without a supplied clock these are milliseconds of the steady clock, which changes to the wall
// clock do not disturb. Only differences between two values mean something; the time of day in a
// profile comes from wallMs.
std::int64_t ScriptHost::Ticks() const
{
    if (m_env.Ticks)
        return m_env.Ticks();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The setting is read at each conversion, here and in FromScriptBytes. Text goes through both
// unchanged only if the setting is the same both times and the encoding has all its characters.
QByteArray ScriptHost::ToScriptBytes(const QString &text) const
{
    return m_env.Settings->parseutf8 ? text.toUtf8() : WideToSystemCodePage(text);
}

QString ScriptHost::FromScriptBytes(const QByteArray &bytes) const
{
    return m_env.Settings->parseutf8 ? QString::fromUtf8(bytes) : SystemCodePageToWide(bytes);
}

// Lines written inside a call, direct or threaded, are also collected for its profile snapshot.
// This happens with profiling off too, which is why the outermost call clears m_written when it
// ends.
void ScriptHost::WriteLine(const QByteArray &line)
{
    showCallStatus();
    if (m_depth > 0 || inHandOver())
        m_written.append(line);
    m_env.Console->WriteLine(line);
}

void ScriptHost::WriteLine(const QString &line)
{
    WriteLine(ToScriptBytes(line));
}

// For lines that also belong in m_preScript, which RunUserInit shows before the script's main
// block and hides after it.
void ScriptHost::WriteScriptLine(const QByteArray &line)
{
    WriteLine(line);
    m_preScript.AddLine(FromScriptBytes(line));
}

void ScriptHost::ExecuteError(const QString &text)
{
    WriteLine(QStringLiteral("[Execute Error]: KSI: ") + text);
}

void ScriptHost::status(int panel, const QString &text)
{
    m_client->SetStatusText(panel, text);
}

// Names the running routine in the status bar only once it writes its first line, so events that
// write nothing leave the hint panel alone. The old hint is saved before it is overwritten, and
// the end of the call puts it back if shown is set.
void ScriptHost::showCallStatus()
{
    if (!m_callStatus.pending || m_callStatus.shown)
        return;
    m_callStatus.shown = true;
    m_callStatus.previousHint = m_client->StatusText(4);
    status(1, QStringLiteral("Compiler: Executing.."));
    status(4, QStringLiteral("Function name: ") + m_callStatus.name);
}

QString ScriptHost::scriptPath(const QString &name) const
{
    // "C:..." style and rooted names are paths of their own; others live in the scripts folder.
    if ((name.size() > 1 && name[1] == u':') || name.startsWith(u'/'))
        return name;
    // No extension is added: LoadScript appends its own, while an include names its whole file.
    // With the scripts folder "S", "util.ps" becomes "S/util.ps".
    return m_env.ScriptsFolder + u'/' + name;
}

bool ScriptHost::ScriptExists(const QString &name) const
{
    const QString base = scriptPath(name);
    return QFileInfo(base + QStringLiteral(".ps")).isFile() ||
           QFileInfo(base + QStringLiteral(".cps")).isFile();
}

// LoadScript: reset the script state, read the .ps (or else the .cps) file, compile, report.
bool ScriptHost::LoadScript(const QString &name)
{
    if (m_depth > 0 || inHandOver()) {
        ExecuteError(QStringLiteral("a script cannot load a script while it runs (") + name + u')');
        return false;
    }
    // Threaded calls raised for the old script and not started yet are forgotten; the one that
    // runs ends first.
    if (m_engineThread)
        m_engineThread->DropQueued();
    if (!m_reloading) {
        // A new load: fetches of an earlier one that still run are forgotten.
        m_remote.clear();
        m_fetching = 0;
        ++m_fetchTicket;
        m_waitingLoad.clear();
        m_runWhenLoaded = false;
    }
    SyncGate gate(*this);
    m_loading = true;
    struct Loaded
    {
        ScriptHost &host;
        ~Loaded()
        {
            host.m_loading = false;
            host.leaveOutermost();
        }
    } loaded{*this};
    const QString base = scriptPath(name);
    m_scriptBase = base;
    ++m_generation;
    m_api->ResetScriptState();
    m_handled.clear();
    m_tracer.Reset();
    m_menus.ResetMainMenu();
    m_timers.DisableAll();
    m_heartbeat.stop();

    QString file = base + QStringLiteral(".ps");
    bool enciphered = false;
    QFile plain(file);
    if (!plain.open(QIODevice::ReadOnly)) {
        file = base + QStringLiteral(".cps");
        enciphered = true;
    }
    plain.close();
    WriteLine(QStringLiteral("Loading script file: ") + file);
    m_lines.clear();
    m_sources.clear();
    m_engine.setScript(std::string());

    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        WriteLine(QStringLiteral("error: no such file"));
        return false;
    }
    const QByteArrayList raw = splitLines(in.readAll());
    m_lines = enciphered ? decipherLines(raw) : raw;
    if (enciphered)
        WriteLine(QStringLiteral("script source is ciphered."));
    WriteLine(QStringLiteral("Script loaded [") + QString::number(m_lines.size()) +
              QStringLiteral(" lines]"));
    const QString mainName = QFileInfo(file).fileName();
    // The remote includes come first, each asked about and fetched; the load goes on when the
    // last one has arrived (at once when every answer is known at once).
    for (QStringList missing = remoteIncludesMissing(mainName); !missing.isEmpty();
         missing = remoteIncludesMissing(mainName)) {
        fetchRemote(missing);
        if (m_fetching > 0) {
            m_waitingLoad = name;
            WriteLine(QStringLiteral("waiting for ") + QString::number(m_fetching) +
                      QStringLiteral(" remote include(s): the script is compiled when they have arrived"));
            status(1, QStringLiteral("Compiler: waiting for remote includes.."));
            return false;
        }
    }
    WriteLine(QStringLiteral("compiling"));

    m_sources.insert(mainName, m_lines);
    m_engine.setScript(m_lines.join('\n').toStdString(), mainName.toStdString());
    status(1, QStringLiteral("Compiler: compiling.."));
    m_client->HideCompilerMessages();
    bool ok = false;
    try {
        ok = m_engine.compile();
    } catch (...) {
        ok = false;
    }
    // Events raised while an include was fetched saw no script.
    m_handled.clear();
    compileReport();
    status(1, QStringLiteral("Compiler: Ready"));
    if (ok) {
        WriteLine(QStringLiteral("compilation successfull"));
        m_heartbeat.start();
    } else {
        WriteLine(QStringLiteral("Compilation of script failed. see compile results for more details"));
        status(1, QStringLiteral("Compiler: script error.."));
    }
    return ok;
}

// Rows count from 1, so row 1 is element 0. An unknown file, row 0 or a row past the end gives an
// empty line, which the report prints as it is.
QByteArray ScriptHost::sourceLine(const std::string &file, int row) const
{
    const auto it = m_sources.constFind(QString::fromStdString(file));
    if (it == m_sources.cend() || row < 1 || row > it->size())
        return {};
    return it->at(row - 1);
}

// Runs after good and failed compiles alike, so warnings or hints of a good one are listed too.
// The client's message list appears only when there is at least one row; otherwise it stays
// hidden, as LoadScript left it.
void ScriptHost::compileReport()
{
    const std::vector<CompilerMessage> &messages = m_engine.messages();
    WriteLine(QStringLiteral("------------------------------------------------------ [compile results]"));
    std::vector<CompilerMessageRow> rows;
    for (const CompilerMessage &m : messages) {
        WriteLine(QByteArray::fromStdString(m.toString()));
        WriteLine(QByteArrayLiteral("    -- [") + QByteArray::fromStdString(m.file) + " line #" +
                  QByteArray::number(m.row) + "] -------------------");
        WriteLine(QByteArrayLiteral("    ") + sourceLine(m.file, m.row));
        WriteLine(QByteArrayLiteral("    -----------------------------------------"));
        rows.push_back({QString::fromStdString(m.file), m.row, m.col,
                        FromScriptBytes(QByteArray::fromStdString(m.text))});
    }
    WriteLine(QString(72, u'-'));
    if (!rows.empty())
        m_client->ShowCompilerMessages(rows);
}

std::optional<QByteArrayList> ScriptHost::localIncludeLines(const QString &include) const
{
    QFile in(scriptPath(include));
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    return splitLines(in.readAll());
}

// The remote includes the script names (through its includes too, as the compiler reads them:
// comments and conditional parts left out) that this load has not asked about yet.
QStringList ScriptHost::remoteIncludesMissing(const QString &mainName) const
{
    QStringList missing;
    LexInput in;
    in.text = m_lines.join('\n').toStdString();
    in.mainFile = mainName.toStdString();
    in.defines = {"KIVO", "PS"};
    in.include = [&](const std::string &name) -> std::optional<std::string> {
        const QString include = QString::fromStdString(name);
        QByteArrayList lines;
        if (isRemoteInclude(include)) {
            const auto it = m_remote.constFind(include);
            if (it == m_remote.cend()) {
                if (!missing.contains(include))
                    missing.append(include);
                return std::string();
            }
            if (!it->has_value())
                return std::string();
            lines = splitLines(**it);
        } else {
            std::optional<QByteArrayList> local = localIncludeLines(include);
            if (!local)
                return std::string();
            lines = std::move(*local);
        }
        if (isEnciphered(include))
            lines = decipherLines(lines);
        return lines.join('\n').toStdString();
    };
    (void)lex(in);
    return missing;
}

void ScriptHost::fetchRemote(const QStringList &addresses)
{
    for (const QString &address : addresses) {
        if (m_remote.size() >= MaxRemoteIncludes) {
            m_remote.insert(address, std::nullopt);
            WriteLine(QStringLiteral("too many remote includes (at most ") +
                      QString::number(MaxRemoteIncludes) + QStringLiteral("): ") + address);
            continue;
        }
        m_remote.insert(address, std::nullopt);
        // Script text from the network runs only after the user agreed to this address.
        const bool plain = address.left(7).toUpper() == u"HTTP://";
        const QString warning =
            plain
                ? QStringLiteral("\r\n\r\nThe address is not protected (http): anyone on the way can change "
                                 "what arrives. An https:// address is safer.")
                : QString();
        const bool agreed = m_client->AskYesNo(
            QStringLiteral("Remote include"),
            QStringLiteral("The script includes a remote file:\r\n\r\n") + address + warning +
                QStringLiteral("\r\n\r\nDownload it and compile it into the script?"));
        if (!agreed)
            continue;
        WriteLine((plain ? QStringLiteral("downloading remote script from http source: ")
                         : QStringLiteral("downloading remote script from https source: ")) +
                  address);
        ++m_fetching;
        const std::weak_ptr<int> life = m_life;
        const std::uint64_t ticket = m_fetchTicket;
        m_client->FetchHttp(address, [this, life, ticket, address](std::optional<QByteArray> body,
                                                                   const QString &error) {
            if (life.expired() || ticket != m_fetchTicket)
                return; // the host went, or a new load started
            if (!body)
                WriteLine(QStringLiteral("remote include failed: ") + address + QStringLiteral(": ") + error);
            m_remote.insert(address, std::move(body));
            if (--m_fetching == 0 && !m_waitingLoad.isEmpty()) {
                // From the event loop: the client may still be inside its own call.
                QTimer::singleShot(0, &m_heartbeat, [this, life, ticket] {
                    if (!life.expired() && ticket == m_fetchTicket)
                        remoteIncludesArrived();
                });
            }
        });
    }
}

void ScriptHost::remoteIncludesArrived()
{
    const QString name = std::exchange(m_waitingLoad, QString());
    const bool run = std::exchange(m_runWhenLoaded, false);
    if (name.isEmpty())
        return;
    m_reloading = true;
    const bool ok = LoadScript(name);
    m_reloading = false;
    if (ok && run)
        RunUserInit();
}

// The include callback. A missing, refused or failed include compiles as empty text, with a
// console line saying so.
std::string ScriptHost::IncludeText(const std::string &name)
{
    const QString include = QString::fromStdString(name);
    const bool enciphered = isEnciphered(include);
    QByteArrayList lines;
    if (isRemoteInclude(include)) {
        // Fetched (or refused) before the compile.
        const auto it = m_remote.constFind(include);
        if (it == m_remote.cend() || !it->has_value()) {
            WriteLine(QStringLiteral("remote script for inclusion not found: ") + include);
            return {};
        }
        lines = splitLines(**it);
        if (enciphered)
            lines = decipherLines(lines);
        WriteLine(QStringLiteral("Remotely loaded ") + QString::number(lines.size()) +
                  QStringLiteral(" line(s) using HTTP.."));
    } else {
        const QString path = scriptPath(include);
        WriteLine(QStringLiteral("Including ") + path);
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly)) {
            WriteLine(QStringLiteral("Script file for inclusion not found: ") + path);
            return {};
        }
        lines = splitLines(in.readAll());
        if (enciphered)
            lines = decipherLines(lines);
        WriteLine(QStringLiteral("Remotely loaded ") + QString::number(lines.size()) +
                  QStringLiteral(" line(s).."));
    }
    m_sources.insert(include, lines);
    return lines.join('\n').toStdString();
}

bool ScriptHost::RunUserInit()
{
    if (!m_waitingLoad.isEmpty()) {
        // Once the remote includes have arrived and the script compiled.
        m_runWhenLoaded = true;
        return false;
    }
    if (m_depth > 0 || inHandOver()) {
        ExecuteError(QStringLiteral("a script cannot start a script while it runs"));
        return false;
    }
    SyncGate gate(*this);
    ProfileRecord record;
    record.kind = ProfileRecord::Kind::UserInit;
    record.wallMs = m_env.WallMs ? m_env.WallMs() : QDateTime::currentMSecsSinceEpoch();
    record.name = m_scriptBase;
    record.startTick = Ticks();
    applyStepLimit();
    ++m_depth; // from here on a load or run asked for meanwhile is refused
    m_preScript.Show();
    status(1, QStringLiteral("Compiler: running.."));
    m_written.clear();
    bool ok = false;
    try {
        ok = m_engine.runMain();
    } catch (...) {
        ok = false;
    }
    --m_depth;
    leaveOutermost();
    if (!ok) {
        const QString reason = FromScriptBytes(QByteArray::fromStdString(m_engine.lastError()));
        WriteLine(QStringLiteral("Error while executing script: ") + reason);
        if (reason.endsWith(QStringLiteral("Step limit exceeded")))
            WriteLine(QStringLiteral("The main block was stopped ") + stepLimitHint());
        status(1, QStringLiteral("Compiler: Ready"));
        m_preScript.Hide();
        m_written.clear();
        return false;
    }
    record.snapshot = std::exchange(m_written, {});
    WriteLine(QStringLiteral("script user init execution completed.."));
    status(1, QStringLiteral("Compiler: running events.."));
    m_preScript.Hide();
    record.finishTick = Ticks();
    addProfile(std::move(record));
    return true;
}

// Runs the routine now, on the calling side, without asking HandlesEvent first. A missing routine
// returns false and is not reported as a failure; error is filled only on failure, and both result
// and error may be null.
bool ScriptHost::Call(const QString &name, const std::vector<Variant> &arguments, Variant *result,
                      QString *error)
{
    return call(name, nullptr, arguments, result, error);
}

// handler: the event handler to run (name only labels it), or null to call the routine name.
bool ScriptHost::call(const QString &name, const ScriptCallable *handler,
                      const std::vector<Variant> &arguments, Variant *result, QString *error)
{
    SyncGate gate(*this);
    ProfileRecord record;
    const bool profiling = m_env.Settings->profiling;
    record.name = name;
    if (profiling) {
        record.wallMs = m_env.WallMs ? m_env.WallMs() : QDateTime::currentMSecsSinceEpoch();
        record.startTick = Ticks();
    }
    const qsizetype writtenBefore = m_written.size();
    // With no script compiled nothing runs, and the status bar keeps what it says.
    const bool showStatus = m_env.Client != nullptr && m_engine.isCompiled();
    CallStatus outerStatus = std::exchange(m_callStatus, CallStatus{name, showStatus, false, QString()});
    if (ProcDebug)
        WriteLine(QStringLiteral("debugproc: executing function ") + name);

    applyStepLimit();
    ++m_depth;
    bool ok = false;
    try {
        ok = handler ? m_engine.call(*handler, arguments, result)
                     : m_engine.call(name.toStdString(), arguments, result);
    } catch (...) {
        ok = false;
    }
    --m_depth;

    if (m_callStatus.shown)
        status(4, m_callStatus.previousHint);
    if (showStatus)
        status(1, QStringLiteral("Compiler: Running events.."));
    m_callStatus = std::move(outerStatus);
    if (!ok) {
        const std::string &message = m_engine.lastError();
        if (error)
            *error = QString::fromStdString(message);
        if (ProcDebug) {
            WriteLine(QStringLiteral("debugproc: function was not found.. omitting"));
            WriteLine(QStringLiteral("Reason: ") + QString::fromStdString(message));
        }
        if (message != unknownProcedure) {
            reportFailure(name, message);
            if (profiling) {
                record.kind = ProfileRecord::Kind::Failure;
                record.error = QString::fromStdString(message);
                addProfile(std::move(record));
            }
        }
        if (m_depth == 0 && !inHandOver())
            m_written.clear();
        leaveOutermost();
        return false;
    }
    if (profiling) {
        record.finishTick = Ticks();
        if (m_written.size() > writtenBefore)
            record.snapshot = m_written.mid(writtenBefore);
        addProfile(std::move(record));
    }
    if (m_depth == 0 && !inHandOver())
        m_written.clear();
    leaveOutermost();
    return true;
}

// Gives back the gate that queueThreaded took on behalf of a call or load already under way.
// Nested calls come through here too, hence the depth check: released earlier, the call thread
// could enter the engine while the outer call is still in it.
void ScriptHost::leaveOutermost()
{
    if (!m_gateForQueue || m_depth > 0 || m_loading)
        return;
    m_gateForQueue = false;
    m_gateHeld = false;
    m_engineThread->ReleaseGate();
}

void ScriptHost::queueThreaded(const QString &name, std::vector<Variant> arguments)
{
    // The thread is made at the first threaded call; until then SyncGate finds none and takes
    // nothing.
    if (!m_engineThread) {
        m_engineThread = std::make_unique<TScriptEngineThread>(
            [this](TScriptEngineThread::Job &job) { runThreaded(job); });
        m_engineThread->SetQueueLimit(m_queueLimit);
    }
    // Queued by a call that runs here without the gate (the first threaded call): the call thread
    // waits until that call has ended. The gate is free, as nothing ran threaded before.
    if ((m_depth > 0 || m_loading) && !m_gateHeld && !m_engineThread->InHandOver()) {
        m_engineThread->AcquireGate();
        m_gateHeld = true;
        m_gateForQueue = true;
    }
    if (m_engineThread->Queue({name, std::move(arguments)})) {
        // An accepted call ends the overflow, so the next one is reported again.
        m_queueFullReported = false;
    } else if (!m_queueFullReported) {
        m_queueFullReported = true; // once per overflow, not once per lost event
        ExecuteError(QStringLiteral("too many threaded script calls are waiting; ") + name +
                     QStringLiteral(" and later calls are dropped until the script catches up"));
    }
}

// On the script call thread, holding the gate. The call's record, status bar and reports are
// kept on the user-interface thread, before and after the call.
void ScriptHost::runThreaded(TScriptEngineThread::Job &job)
{
    ProfileRecord record;
    record.name = job.name;
    bool profiling = false;
    bool showStatus = false;
    CallStatus outerStatus;
    // The block fills locals by reference that are used further down, so it must have finished
    // when HandOver returns.
    m_engineThread->HandOver([&] {
        profiling = m_env.Settings->profiling;
        if (profiling) {
            record.wallMs = m_env.WallMs ? m_env.WallMs() : QDateTime::currentMSecsSinceEpoch();
            record.startTick = Ticks();
        }
        showStatus = m_env.Client != nullptr;
        outerStatus = std::exchange(m_callStatus, CallStatus{job.name, showStatus, false, QString()});
        // A threaded call starts with an empty list, so its snapshot is the whole of m_written;
        // call needs an offset instead because it may be nested.
        m_written.clear();
    });

    m_engine.setNativeDispatcher(&m_dispatcher);
    bool ok = false;
    try {
        ok = m_engine.call(job.name.toStdString(), job.arguments);
    } catch (...) {
        ok = false;
    }
    // Reached after an exception too, so a later direct call does not find the dispatcher still
    // installed.
    m_engine.setNativeDispatcher(nullptr);
    const std::string message = ok ? std::string() : m_engine.lastError();

    m_engineThread->HandOver([&] {
        if (m_callStatus.shown)
            status(4, m_callStatus.previousHint);
        if (showStatus)
            status(1, QStringLiteral("Compiler: Running events.."));
        m_callStatus = std::move(outerStatus);
        // Taken before any report is written. Lines written in this hand-over are collected again,
        // which is why the failure path clears m_written before it returns.
        QByteArrayList written = std::exchange(m_written, {});
        if (!ok) {
            // The host is being destroyed: the status is put back, but the interrupted call is not
            // reported as a failure.
            if (m_stopping)
                return;
            const QString reason = QString::fromStdString(message);
            if (ProcDebug) {
                WriteLine(QStringLiteral("ScriptThreadEngine:: Function not found (") + job.name + u')');
                WriteLine(QStringLiteral("SCriptThreadEngine:: Reason: ") + reason);
            }
            if (message != unknownProcedure) {
                reportFailure(job.name, message);
                if (profiling) {
                    record.kind = ProfileRecord::Kind::Failure;
                    record.error = reason;
                    addProfile(std::move(record));
                }
            }
            m_written.clear();
            return;
        }
        if (profiling) {
            record.finishTick = Ticks();
            record.snapshot = std::move(written);
            addProfile(std::move(record));
        }
    });
}

// Runs a handler the script assigned to an object. One stored at generation 4 is refused once a
// load has made it 5, since it belongs to a program that is gone. A refusal returns false without
// a console line.
bool ScriptHost::CallHandler(const QString &label, const ScriptCallable &handler, std::uint64_t generation,
                             const std::vector<Variant> &arguments)
{
    if (!handler.valid() || generation != m_generation || !m_engine.isCompiled())
        return false;
    return call(label, &handler, arguments, nullptr, nullptr);
}

// For arguments that are already script values. It goes straight to Call, so the event runs before
// this returns, whatever the threading setting; a routine the script lacks is passed over there.
void ScriptHost::RaiseScriptEventValues(const QString &name, const std::vector<Variant> &arguments)
{
    Call(name, arguments);
}

// Runs the routine named after the caption first and the item's OnClick second. A handle that is
// no longer known does nothing. The item pointer must not be used after the first event, as the
// script may have changed the menu.
void ScriptHost::MenuItemClicked(std::int32_t handle)
{
    const ScriptMenuItem *item = m_menus.Find(handle);
    if (!item)
        return;
    RaiseScriptEventValues(ScriptMenus::ClickEventName(item->Caption), {});
    // The event may have cleared the menu: OnClick looks the item up again.
    ScriptMenuObject::FireClick(*this, handle);
}

void ScriptHost::reportFailure(const QString &name, const std::string &error)
{
    const QString reason = QString::fromStdString(error);
    if (reason.endsWith(QStringLiteral("Step limit exceeded")))
        ExecuteError(name + QStringLiteral(" ran too long and was stopped (") + reason +
                     QStringLiteral(") ") + stepLimitHint());
    else
        ExecuteError(name + QStringLiteral(" failed: ") + reason);
}

bool ScriptHost::CallScript(const QString &name, const QStringList &arguments, bool mayRunThreaded)
{
    // Texts are encoded here, before any queueing, so a waiting call keeps the encoding that was
    // set when it was raised.
    std::vector<Variant> values;
    values.reserve(size_t(arguments.size()));
    for (const QString &argument : arguments)
        values.emplace_back(ToScriptBytes(argument).toStdString());
    if (mayRunThreaded && m_env.Settings->threadedScripts && !needsResult(name)) {
        // Queued only for a routine the script has (or, with procedure debugging, to report it).
        if (!HandlesEvent(name))
            return false;
        if (ProcDebug)
            WriteLine(QStringLiteral("debugproc: executing function ") + name);
        queueThreaded(name, std::move(values));
        // For a threaded call true means only that it went to queueThreaded, which may have
        // dropped it; its outcome is not known here.
        return true;
    }
    return Call(name, values);
}

void ScriptHost::RaiseScriptEvent(const QString &name, const QStringList &arguments, bool mayRunThreaded)
{
    // Asked first, so an event the script has no routine for costs a lookup and neither argument
    // conversion nor a call.
    if (HandlesEvent(name))
        CallScript(name, arguments, mayRunThreaded);
}

bool ScriptHost::HandlesEvent(const QString &name)
{
    // With procedure debugging every raised event is reported, taken or not.
    if (ProcDebug)
        return true;
    // A routine the compiled script lacks stays lacking until the next load; asked once per name.
    const auto known = m_handled.constFind(name);
    if (known != m_handled.constEnd())
        return *known;
    const bool handled = m_engine.isCompiled() && m_engine.hasRoutine(name.toStdString());
    // A no is remembered even while nothing is compiled, so a load must clear m_handled after
    // compiling as well as before.
    m_handled.insert(name, handled);
    return handled;
}

// Waits for the answer, so it goes through Call and is not queued. A missing routine, a failed
// call and an empty answer all give empty text, which the caller cannot tell apart.
QString ScriptHost::CallScriptForText(const QString &name, const QStringList &arguments)
{
    if (!HandlesEvent(name))
        return {};
    std::vector<Variant> values;
    for (const QString &argument : arguments)
        values.emplace_back(ToScriptBytes(argument).toStdString());
    Variant result;
    if (!Call(name, values, &result))
        return {};
    return FromScriptBytes(QByteArray::fromStdString(result.toString()));
}

// Keeps the newest MaxProfileRecords records and drops the oldest from the front. The setting is
// checked here again because RunUserInit fills its record regardless, and because a script call
// may outlast a change of the setting.
void ScriptHost::addProfile(ProfileRecord record)
{
    if (!m_env.Settings->profiling)
        return;
    m_profile.push_back(std::move(record));
    while (m_profile.size() > size_t(MaxProfileRecords))
        m_profile.pop_front();
}

// Makes one delimited text of a record. A failure ends after its reason; a success adds the ticks,
// their difference and the snapshot if there is one. Start 5000 and finish 5012 give "12
// milli-seconds.".
QString ScriptHost::formatProfile(const ProfileRecord &r)
{
    const QString time = QDateTime::fromMSecsSinceEpoch(r.wallMs).time().toString(QStringLiteral("hh:mm:ss"));
    QStringList items{time};
    if (r.kind == ProfileRecord::Kind::Failure) {
        items << r.name << QStringLiteral("Function Failed") << QStringLiteral("Fail reason:") << r.error;
        return joinDelimited(items);
    }
    if (r.kind == ProfileRecord::Kind::UserInit)
        items << QStringLiteral("userinit: ") + r.name << QStringLiteral("Succeeded");
    else
        items << r.name;
    items << QStringLiteral("Function succeeded.") << QStringLiteral("Function details:")
          << QStringLiteral("TimeStamp @ start: ") + QString::number(r.startTick)
          << QStringLiteral("TimeStamp @ finish: ") + QString::number(r.finishTick)
          << QStringLiteral("Function execution time: ") + QString::number(r.finishTick - r.startTick) +
                 QStringLiteral(" milli-seconds.");
    if (!r.snapshot.isEmpty()) {
        items << QStringLiteral("-- Console Snapshot --");
        for (const QByteArray &line : r.snapshot)
            items << QString::fromUtf8(line);
        items << QStringLiteral("-- EO Console Snapshot --");
    }
    return joinDelimited(items);
}

// Records are formatted only when the log is asked for, oldest first.
QStringList ScriptHost::ProfileLog() const
{
    QStringList log;
    log.reserve(qsizetype(m_profile.size()));
    for (const ProfileRecord &record : m_profile)
        log.append(formatProfile(record));
    return log;
}

// Writes the main script alone, without its includes. m_lines is plain text even after loading a
// .cps file, so nothing is enciphered twice, and the CR LF after each line is what splitLines
// removes on loading.
bool ScriptHost::SaveEncipheredSource(const QString &file)
{
    QByteArray text;
    for (const QByteArray &line : m_lines)
        text += ScriptCipher::EncipherLine(line) + "\r\n";
    QFile out(file);
    // The flush brings out write errors that buffering would hide until after success was
    // reported.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text) != text.size() ||
        !out.flush()) {
        WriteLine(QStringLiteral("Unable to write ciphered source: ") + file);
        return false;
    }
    WriteLine(QStringLiteral("Wrote ciphered source: ") + file);
    return true;
}

void ScriptHost::ComputeCrc32(const QString &path)
{
    if (m_crcJob) {
        WriteLine(QStringLiteral("A CRC32 check is running already (") + m_crcJob->Path() +
                  QStringLiteral("); try again when it is done."));
        return;
    }
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly)) {
        WriteLine(QStringLiteral("Unable to open file for CRC32 check."));
        return;
    }
    probe.close();
    status(4, QStringLiteral("Computing CRC32.. Please wait.."));
    m_crcJob = std::make_unique<Crc32Job>(path);
    m_crcProgress.start();
}

void ScriptHost::crcProgressTick()
{
    if (!m_crcJob) {
        m_crcProgress.stop();
        return;
    }
    if (!m_crcJob->Done()) {
        status(4, QStringLiteral("crc32file: computing crc32 [") + QString::number(m_crcJob->Percent()) +
                      QStringLiteral("%]"));
        return;
    }
    m_crcProgress.stop();
    const std::unique_ptr<Crc32Job> job = std::move(m_crcJob);
    WriteLine(QStringLiteral("Checksum of file: ") + job->Path());
    WriteLine(QStringLiteral("equals [") + job->Result() + u']');
    status(4, QStringLiteral("..."));
}

void ScriptHost::HeartbeatTick()
{
    // The due names are collected before any event is raised, so a script that enables or disables
    // timers in its routine does not disturb the loop. A timer "Poll" raises onTimer_Poll,
    // possibly threaded. A timed send that is due goes out afterwards, at most one per beat.
    ScriptTimers::Fired fired = m_timers.Heartbeat();
    for (const QString &name : fired.timers)
        RaiseScriptEvent(QStringLiteral("onTimer_") + name, {}, true);
    if (fired.send)
        m_api->CarryOutTimedSend(*fired.send);
}

} // namespace kivo::script
