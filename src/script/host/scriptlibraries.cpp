/*
 * Loads shared libraries for scripts and calls their exported procedures by name. Load files each
 * dlopen handle in m_loaded under a fresh number, which Free and both Run forms look up again. Run
 * resolves number and name through procedure, then makes the call inside guarded, so failures of
 * either step end as a console line and false.
 */
#include "script/host/scriptlibraries.h"

#include <QFile>

#include <dlfcn.h>
#include <exception>

namespace kivo::script {

ScriptLibraries::ScriptLibraries(Environment environment) : m_env(std::move(environment)) {}

ScriptLibraries::~ScriptLibraries()
{
    // Free erases what it closes, so each handle left here still has one dlopen to balance. The
    // same library loaded twice has two keys and needs both closes.
    for (const auto &[key, handle] : m_loaded)
        dlclose(handle);
}

std::int32_t ScriptLibraries::Load(const QByteArray &library)
{
    const QString name = QFile::decodeName(library);
    // Without a Resolve callback there is no path, and every load is refused.
    const std::optional<std::string> path =
        m_env.Resolve ? m_env.Resolve(library.toStdString()) : std::optional<std::string>();
    if (!path) {
        m_env.WriteLine(QStringLiteral("KSI:DLL_MANAGER:Library_refused (") + name +
                        QStringLiteral("): only libraries of the program folder or the places chosen for "
                                       "libraries load"));
        return 0;
    }
    // RTLD_NOW makes unresolved symbols fail here instead of in the middle of a later call;
    // RTLD_LOCAL keeps the library's symbols out of the lookup for others.
    void *handle = dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror clears its message when read, so it is fetched once and kept.
        const char *why = dlerror();
        m_env.WriteLine(QStringLiteral("KSI:DLL_MANAGER:Unable_to_load (") + name + u')' +
                        (why ? QStringLiteral(" ") + QString::fromLocal8Bit(why) : QString()));
        return 0;
    }
    const std::int32_t key = ++m_last;
    m_loaded.emplace(key, handle);
    return key;
}

bool ScriptLibraries::Free(std::int32_t key)
{
    const auto it = m_loaded.find(key);
    if (it == m_loaded.end()) {
        m_env.WriteLine(QStringLiteral("KSI:DLL_MANAGER:No_such_library (") + QString::number(key) + u')');
        return false;
    }
    const bool ok = dlclose(it->second) == 0;
    // The entry goes even when dlclose fails, so the key cannot close the handle a second time.
    m_loaded.erase(it);
    return ok;
}

void *ScriptLibraries::procedure(std::int32_t key, const QByteArray &proc)
{
    const auto it = m_loaded.find(key);
    if (it == m_loaded.end()) {
        m_env.WriteLine(QStringLiteral("KSI:DLL_MANAGER:No_such_library (") + QString::number(key) + u')');
        return nullptr;
    }
    // dlsym stops at the first zero byte: "abc\0x" would find "abc", so such names are turned
    // away.
    void *fn = proc.isEmpty() || proc.contains('\0') ? nullptr : dlsym(it->second, proc.constData());
    if (!fn)
        m_env.WriteLine(QStringLiteral("KSI:DLL_MANAGER:No_such_proc (") + QString::fromLatin1(proc) + u')');
    return fn;
}

bool ScriptLibraries::guarded(const QByteArray &proc, const std::function<void()> &call)
{
    QString reason;
    try {
        call();
        return true;
    } catch (const std::exception &e) {
        reason = QString::fromLocal8Bit(e.what());
    } catch (...) {
        reason = QStringLiteral("unknown exception");
    }
    m_env.WriteLine(QStringLiteral("KSI:DLL_MANAGER:Proc_failed (") + QString::fromLatin1(proc) +
                    QStringLiteral("): ") + reason);
    return false;
}

bool ScriptLibraries::Run(std::int32_t key, const QByteArray &proc)
{
    void *fn = procedure(key, proc);
    if (!fn)
        return false;
    // dlsym yields a bare address, so nothing here checks the signature: the procedure must take
    // no arguments.
    return guarded(proc, [fn] { reinterpret_cast<void (*)()>(fn)(); });
}

bool ScriptLibraries::Run(std::int32_t key, const QByteArray &proc, const QByteArray &param)
{
    void *fn = procedure(key, proc);
    if (!fn)
        return false;
    // A copy of its own: the procedure may keep or change the bytes only during the call.
    QByteArray copy(param.constData(), param.size());
    return guarded(proc, [fn, &copy] { reinterpret_cast<void (*)(char *)>(fn)(copy.data()); });
}

} // namespace kivo::script
