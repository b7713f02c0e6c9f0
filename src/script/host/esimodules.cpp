#include "script/host/esimodules.h"

#include "base/atomicfile.h"
#include "base/delimitedtext.h"
#include "script/host/esiplugin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <dlfcn.h>
#include <exception>

namespace kivo::script {

namespace {

QString modulesFileName()
{
    return QStringLiteral("ESIMODS.DAT");
}

// Text a module hands back: at most `limit` bytes up to its terminator.
QString moduleText(const char *text, size_t limit)
{
    if (!text)
        return {};
    // strnlen stops at the limit, so text without a terminator is not read beyond it.
    return QString::fromLocal8Bit(text, qsizetype(strnlen(text, limit)));
}

// What one module call collects through the setters of KivoEsiCall.
struct CallState
{
    // Stays empty unless the module sets a result; if it calls several setters, the last one wins.
    Variant result;
    std::string error;
    bool errorSet = false;
};

CallState &stateOf(KivoEsiCall *call)
{
    // host points to the CallState of the running wrapper, so the setters work only until that
    // call returns.
    return *static_cast<CallState *>(call->host);
}

void setInt(KivoEsiCall *call, int64_t value)
{
    stateOf(call).result = Variant(value);
}

void setFloat(KivoEsiCall *call, double value)
{
    stateOf(call).result = Variant(value);
}

void setString(KivoEsiCall *call, const char *bytes, size_t len)
{
    // Copied by length, so zero bytes inside the text survive. A null pointer gives an empty
    // string.
    stateOf(call).result = Variant(bytes ? std::string(bytes, len) : std::string());
}

void setError(KivoEsiCall *call, const char *message)
{
    CallState &state = stateOf(call);
    state.errorSet = true;
    // Storing a message does not make the call fail; the returned status decides that. A null
    // message is stored as empty, and the wrapper then reports the status number.
    state.error = message ? std::string(message, strnlen(message, 1024)) : std::string();
}

} // namespace

// One loaded module; unmapped when the last routine referring to it is gone.
struct EsiModules::Module
{
    void *handle = nullptr;
    QString fileName;
    ~Module()
    {
        // The handle is null when dlopen failed, and then there is nothing to close.
        if (handle)
            dlclose(handle);
    }
};

QStringList EsiModules::ModuleInfo::Declarations() const
{
    const QStringList items = splitDelimited(Exports);
    QStringList out;
    // The list alternates symbol and declaration, so the declarations sit at 1, 3, 5 and so on. A
    // last symbol without a declaration is dropped.
    for (qsizetype i = 0; i + 1 < items.size(); i += 2)
        out.append(items.at(i + 1));
    return out;
}

EsiModules::EsiModules(Environment environment) : m_env(std::move(environment)) {}

// Unregisters the routines from the engine, which therefore has to outlive this object.
EsiModules::~EsiModules()
{
    unload();
}

QString EsiModules::ModulesFile() const
{
    return m_env.DataFolder + u'/' + modulesFileName();
}

QStringList EsiModules::ReadEnabled() const
{
    // A few names: anything larger is no list of modules.
    QByteArray text;
    if (readWholeFile(ModulesFile(), 1024 * 1024, text) != ReadResult::Ok)
        return {};
    return ParseEnabled(text);
}

QStringList EsiModules::ParseEnabled(const QByteArray &text)
{
    QStringList names;
    for (QByteArray line : text.split('\n')) {
        line = line.trimmed();
        if (!line.isEmpty())
            names.append(QString::fromLocal8Bit(line).toUpper());
    }
    return names;
}

bool EsiModules::WriteEnabled(const QStringList &fileNames) const
{
    QByteArray text;
    for (const QString &name : fileNames)
        text += name.toUpper().toLocal8Bit() + "\r\n";
    QFile out(ModulesFile());
    // QFile buffers its writes; flushing here lets a late write error reach the return value
    // instead of being lost on closing.
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(text) == text.size() &&
           out.flush();
}

// The modules of the program folder, in name order (the file system's own order is arbitrary
// here; name order makes "the first five" the same on every start).
QStringList EsiModules::moduleFiles() const
{
    // QDir takes an empty path as the current directory, whose modules must not be picked up.
    if (m_env.ProgramFolder.isEmpty())
        return {};
    return QDir(m_env.ProgramFolder)
        .entryList({QStringLiteral("*.esi")}, QDir::Files | QDir::Readable, QDir::Name);
}

void EsiModules::unload()
{
    // Has to run before the list is cleared, as the declaration text is the key for unregistering.
    for (const Registered &r : m_registered)
        m_env.ScriptEngine->unregisterFunction(r.declaration);
    m_registered.clear();
    // Gives up only this object's share of each module; wrappers that still exist keep theirs.
    m_loaded.clear();
}

QStringList EsiModules::RegisteredDeclarations() const
{
    QStringList out;
    for (const Registered &r : m_registered)
        out.append(QString::fromStdString(r.declaration));
    return out;
}

int EsiModules::LoadedCount() const
{
    return int(m_loaded.size());
}

void EsiModules::InitModules()
{
    // Comes before the early returns, so emptying the list of enabled names and calling this again
    // removes all routines.
    unload();
    const QStringList enabled = ReadEnabled();
    if (enabled.isEmpty())
        return;
    m_env.WriteLine(QStringLiteral("-= eSI =- Extensible Scripting Interface module initializing.."));
    const QStringList files = moduleFiles();
    if (files.isEmpty())
        return;
    for (const QString &file : files) {
        // ReadEnabled returns upper-case names, so the file name is raised too and its case on
        // disk does not matter.
        if (!enabled.contains(file.toUpper())) {
            m_env.WriteLine(QStringLiteral("Not loading eSI module: ") + file);
            continue;
        }
        m_env.WriteLine(QStringLiteral("Loading configured eSI module: ") + file);
        const QString path = QDir(m_env.ProgramFolder).filePath(file);
        // Owns the handle from the start: each `continue` below that gives up on the module also
        // closes it.
        auto module = std::make_shared<Module>();
        module->fileName = file;
        // RTLD_NOW makes an unresolved symbol fail here and not in the middle of a script.
        // RTLD_LOCAL keeps a module's symbols out of the lookup for libraries loaded later, as
        // every module exports the same two names.
        module->handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!module->handle) {
            // Read at once, because a later dl call may replace or clear the message.
            const char *why = dlerror();
            m_env.WriteLine(QStringLiteral("eSI module could not be loaded: ") + file +
                            (why ? QStringLiteral(" (") + QString::fromLocal8Bit(why) + u')' : QString()));
            continue;
        }
        auto name = reinterpret_cast<KivoEsiNameFunction>(dlsym(module->handle, "eSIName"));
        auto exports = reinterpret_cast<KivoEsiExportsFunction>(dlsym(module->handle, "eSIExports"));
        if (!name || !exports) {
            m_env.WriteLine(QStringLiteral("eSI module lacks eSIName or eSIExports: ") + file);
            continue;
        }
        m_env.WriteLine(QStringLiteral("Module full name: ") + moduleText(name(), 1024));
        const QString exportsText = moduleText(exports(), MaxExportsBytes);
        m_env.WriteLine(QStringLiteral("eSI Exports for PS: ") + exportsText);
        const QStringList items = splitDelimited(exportsText);
        for (qsizetype i = 0; i + 1 < items.size(); i += 2) {
            const QByteArray symbol = items.at(i).toLocal8Bit();
            const std::string declaration = items.at(i + 1).toStdString();
            auto fn = reinterpret_cast<KivoEsiFunction>(dlsym(module->handle, symbol.constData()));
            // Only this pair is skipped; the module's other routines are still registered.
            if (!fn) {
                m_env.WriteLine(QStringLiteral("eSI module ") + file + QStringLiteral(" has no export ") +
                                items.at(i));
                continue;
            }
            // The captured module pointer keeps fn mapped. The error callback is captured by
            // value, so the wrapper does not depend on this EsiModules object.
            NativeFunction native = [module, fn, symbol = items.at(i),
                                     report = m_env.ExecuteError](NativeArgs &args) -> Variant {
                // Sized once and not resized afterwards: values holds c_str() pointers into these
                // strings, which a reallocation would leave dangling.
                std::vector<std::string> texts(args.size());
                std::vector<KivoEsiValue> values(args.size());
                for (size_t k = 0; k < args.size(); ++k) {
                    KivoEsiValue &v = values[k];
                    switch (args[k].kind()) {
                    case Variant::Kind::Bool:
                    case Variant::Kind::Int:
                        v.kind = KIVO_ESI_INT;
                        v.i = args[k].toInt();
                        break;
                    case Variant::Kind::Float:
                        v.kind = KIVO_ESI_FLOAT;
                        v.d = args[k].toFloat();
                        break;
                    case Variant::Kind::String:
                        // The text is copied into texts so that its pointer lasts for the whole
                        // call and not just for this statement.
                        texts[k] = args[k].toString();
                        v.kind = KIVO_ESI_STRING;
                        v.s = texts[k].c_str();
                        v.len = texts[k].size();
                        break;
                    default:
                        v.kind = KIVO_ESI_EMPTY;
                        break;
                    }
                }
                CallState state;
                // The initialisers follow the member order of KivoEsiCall and must change with it.
                KivoEsiCall call{values.data(), int(values.size()), setInt, setFloat,
                                 setString,     setError,           &state};
                int status = KIVO_ESI_FAILED;
                // Stops a module's exception from travelling on into the script engine; it is
                // handled as a failed call.
                try {
                    status = fn(&call);
                } catch (const std::exception &e) {
                    status = KIVO_ESI_FAILED;
                    state.errorSet = true;
                    state.error = e.what();
                } catch (...) {
                    status = KIVO_ESI_FAILED;
                    state.errorSet = true;
                    state.error = "unknown exception";
                }
                // The status alone decides: after a failure, a result that was already set is
                // discarded.
                if (status != KIVO_ESI_OK) {
                    QString reason =
                        QString::fromLocal8Bit(state.error.data(), qsizetype(state.error.size()));
                    // With no message, a status of 7 is reported as "error 7".
                    if (reason.isEmpty())
                        reason = QStringLiteral("error ") + QString::number(status);
                    report(QStringLiteral("eSI ") + module->fileName + QStringLiteral(": ") + symbol +
                           QStringLiteral(" failed: ") + reason);
                    return Variant();
                }
                return state.result;
            };
            std::string why;
            if (!m_env.ScriptEngine->registerFunction(declaration, std::move(native), &why)) {
                m_env.WriteLine(QStringLiteral("eSI declaration not registered: ") + items.at(i + 1) +
                                QStringLiteral(" (") + QString::fromStdString(why) + u')');
                continue;
            }
            // Records only what the engine accepted, so unload() does not try to remove a
            // declaration that was turned down.
            m_registered.push_back({declaration});
        }
        m_loaded.push_back(std::move(module));
        // Files that failed to load do not count towards the limit, but a module none of whose
        // routines could be registered does.
        if (int(m_loaded.size()) >= MaxModules)
            return;
    }
    m_env.WriteLine(QStringLiteral("-= eSI =- Initialisation done."));
}

std::vector<EsiModules::ModuleInfo> EsiModules::AvailableModules() const
{
    const QStringList enabled = ReadEnabled();
    std::vector<ModuleInfo> out;
    for (const QString &file : moduleFiles()) {
        // Closed at the end of each pass. If InitModules already holds the same library, dlopen
        // only raises its use count, so the running module stays mapped.
        Module module;
        module.handle = dlopen(QFile::encodeName(QDir(m_env.ProgramFolder).filePath(file)).constData(),
                               RTLD_NOW | RTLD_LOCAL);
        if (!module.handle)
            continue;
        auto name = reinterpret_cast<KivoEsiNameFunction>(dlsym(module.handle, "eSIName"));
        auto exports = reinterpret_cast<KivoEsiExportsFunction>(dlsym(module.handle, "eSIExports"));
        if (!name || !exports)
            continue;
        // moduleText copies both texts into QStrings, as the module's own memory may vanish when
        // it is closed.
        out.push_back({file, moduleText(name(), 1024), moduleText(exports(), MaxExportsBytes),
                       enabled.contains(file.toUpper())});
    }
    return out;
}

void EsiModules::SetChosenLibraries(const QStringList &paths)
{
    m_chosenLibraries.clear();
    for (const QString &path : paths) {
        const QString canonical = QFileInfo(path).canonicalFilePath();
        // A path that does not exist has no canonical form and is left out. The rest are stored
        // canonical, the form ResolveLibrary compares with.
        if (!canonical.isEmpty())
            m_chosenLibraries.append(canonical);
    }
}

std::optional<std::string> EsiModules::ResolveLibrary(const std::string &library) const
{
    const QString name = QFile::decodeName(QByteArray::fromStdString(library));
    // A zero byte would end the path early once it is passed on as a C string, so the file opened
    // would differ from the one checked.
    if (name.isEmpty() || name.contains(QChar(0)))
        return std::nullopt;
    const QString path = QDir::isAbsolutePath(name) || m_env.ProgramFolder.isEmpty()
                             ? name
                             : QDir(m_env.ProgramFolder).filePath(name);
    // Resolving links and ".." first: what is checked is the file that would be mapped.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // The file must exist at this very path; a bare name does not fall back to the system's
    // library directories.
    if (canonical.isEmpty())
        return std::nullopt;
    const QString folder = QFileInfo(m_env.ProgramFolder).canonicalFilePath();
    // Compares the file's own folder, so subfolders do not match: with /opt/app, /opt/app/a.so
    // passes and /opt/app/sub/a.so does not. A link is judged by its target.
    const bool inProgramFolder = !folder.isEmpty() && QFileInfo(canonical).absolutePath() == folder;
    if (!inProgramFolder && !m_chosenLibraries.contains(canonical))
        return std::nullopt;
    // Returns the resolved path, not the given name, so that the caller opens the file that was
    // checked.
    return QFile::encodeName(canonical).toStdString();
}

} // namespace kivo::script
