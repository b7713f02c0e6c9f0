#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace kivo::script {

// The shared libraries a script loaded (loadlibrary) and calls into (rundllprocnoparam,
// rundllprocparam). A library loads only from where `external` routines may load from (the
// program folder or a library the user chose, links and ".." resolved first). The number a script
// holds is a key into this table, never an address: freeing or calling through any other number
// gives a console line, not a crash. A procedure that lets a C++ exception escape is reported and
// the script goes on. Libraries still loaded when the table goes are unloaded with it.
// User-interface thread only.
class ScriptLibraries
{
public:
    struct Environment
    {
        // The path to load for a name, nothing when its place is refused.
        std::function<std::optional<std::string>(const std::string &library)> Resolve;
        std::function<void(const QString &)> WriteLine; // console lines
    };

    explicit ScriptLibraries(Environment environment);
    ~ScriptLibraries();
    ScriptLibraries(const ScriptLibraries &) = delete;
    ScriptLibraries &operator=(const ScriptLibraries &) = delete;

    // The new library's key (from 1, never reused), 0 when it is refused or does not load.
    std::int32_t Load(const QByteArray &library);
    // False when the key names no loaded library.
    bool Free(std::int32_t key);
    // Calls the exported procedure without arguments, or with a pointer to a zero-terminated copy
    // of param; false when the key or the name is unknown or the procedure threw.
    bool Run(std::int32_t key, const QByteArray &proc);
    bool Run(std::int32_t key, const QByteArray &proc, const QByteArray &param);
    int LoadedCount() const { return int(m_loaded.size()); }

private:
    void *procedure(std::int32_t key, const QByteArray &proc);
    bool guarded(const QByteArray &proc, const std::function<void()> &call);

    Environment m_env;
    std::map<std::int32_t, void *> m_loaded;
    std::int32_t m_last = 0;
};

} // namespace kivo::script
