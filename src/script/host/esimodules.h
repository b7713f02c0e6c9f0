#pragma once

#include "script/engine/scriptengine.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kivo::script {

// The eSI plug-in modules: shared objects `*.esi` in the program folder (C interface in
// esiplugin.h) that add routines to the script API. ESIMODS.DAT in the data folder lists the
// file names the user enabled, upper-cased, one per line; InitModules loads at most five of them
// and registers their routines with the engine after the built-in API, so the next compilation
// offers them.
//
// Modules load only from the program folder, by the names the user put in ESIMODS.DAT; nothing a
// script says chooses a module. The same rule, widened by the libraries the user chose, decides
// where `external` declarations may load from (ResolveLibrary).
//
// A module routine that reports an error (or lets an exception escape) gives a console line and
// an empty result; the script goes on. A module stays mapped while any compiled script still
// refers to its routines, even after the next InitModules.
// User-interface thread only.
class EsiModules
{
public:
    static constexpr int MaxModules = 5;
    static constexpr int MaxExportsBytes = 32768;

    struct Environment
    {
        Engine *ScriptEngine = nullptr;                    // required
        std::function<void(const QString &)> WriteLine;    // required: console lines
        std::function<void(const QString &)> ExecuteError; // required: a failed module call
        QString ProgramFolder;                             // where *.esi files are found
        QString DataFolder;                                // where ESIMODS.DAT is kept
    };

    // One `*.esi` file of the program folder as the manager dialog lists it.
    struct ModuleInfo
    {
        QString FileName;     // without folder
        QString FullName;     // eSIName
        QString Exports;      // eSIExports
        bool Enabled = false; // listed in ESIMODS.DAT
        QStringList Declarations() const;
    };

    explicit EsiModules(Environment environment);
    ~EsiModules();
    EsiModules(const EsiModules &) = delete;
    EsiModules &operator=(const EsiModules &) = delete;

    // Unloads the modules, reads ESIMODS.DAT and loads the listed modules found in the program
    // folder (at most MaxModules), registering their routines.
    void InitModules();
    // The declarations registered by the last InitModules, in load order.
    QStringList RegisteredDeclarations() const;
    int LoadedCount() const;

    QString ModulesFile() const;
    // The enabled file names (upper-cased); empty when the file is missing, unreadable
    // or larger than 1 MiB.
    QStringList ReadEnabled() const;
    // The enabled names in a text of ESIMODS.DAT: one a line, blanks around it and empty lines
    // left out, upper-cased.
    static QStringList ParseEnabled(const QByteArray &text);
    // Replaces ESIMODS.DAT with these names, upper-cased, one per line (CR LF).
    bool WriteEnabled(const QStringList &fileNames) const;
    // Every *.esi of the program folder, loaded just long enough to ask its name and exports.
    std::vector<ModuleInfo> AvailableModules() const;

    // ---- where `external` routines may load from ----
    // Libraries (absolute paths) the user chose to allow besides the program folder.
    void SetChosenLibraries(const QStringList &paths);
    // The path to load for a library name a script gives, or nothing when it is refused: a bare
    // name or a relative path is looked up in the program folder; any path must lie directly in
    // the program folder or be one the user chose.
    std::optional<std::string> ResolveLibrary(const std::string &library) const;

private:
    struct Module;
    struct Registered
    {
        std::string declaration;
    };
    QStringList moduleFiles() const;
    void unload();

    Environment m_env;
    std::vector<std::shared_ptr<Module>> m_loaded;
    std::vector<Registered> m_registered;
    QStringList m_chosenLibraries;
};

} // namespace kivo::script
