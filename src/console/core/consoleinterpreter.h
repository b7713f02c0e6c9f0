#pragma once

#include "base/commandresult.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <span>

namespace kivo {

class ScriptCalls;
class SettingsStore;
class TCon;

// The console command interpreter: the one place where the client's own slash commands run,
// whether typed in the console, in the toolbar, handed over by a second instance, sent by the
// remote console or a script, or passed on by a server window that does not know them.
//
// A line is "/" WORD [" " ARGUMENTS]. The word selects a row of the command table; a row
// either takes the line (Handled) or lets it go on (PassOn) to the script, which is called
// with the function named WORD and the argument text as its single argument. A word without a
// command goes to the script directly.
//
// The table (consoleinterpreter.cpp) has one row per word of the client, in "/HELP" order:
// the word, its help text (none: not listed) and, for the interpreter's own words, the method
// that carries it out. The words of other subsystems (server windows, audio) have their row
// and help text there too; the subsystem sets the command with addCommand. User-interface
// thread only.
class ConsoleInterpreter
{
public:
    using Command = std::function<CommandResult(const QString &arguments)>;

    // `scripts` may be null (and set later): script calls then fail.
    ConsoleInterpreter(TCon &console, SettingsStore &store, ScriptCalls *scripts = nullptr);
    ConsoleInterpreter(const ConsoleInterpreter &) = delete;
    ConsoleInterpreter &operator=(const ConsoleInterpreter &) = delete;

    void setScriptCalls(ScriptCalls *scripts) { m_scripts = scripts; }

    // Sets or replaces the command of a word (letter case ignored). The help text of a word
    // comes from the table; a word the table does not know has none.
    void addCommand(const QString &word, Command command);
    bool hasCommand(const QString &word) const;

    // Runs one line. PassOn only when the line went to the script and that call failed (no
    // script, no such function, or an error in it): nothing took it. Handled in every other
    // case, also for a line that does not begin with "/" (which is ignored).
    CommandResult ExecuteConsoleCommand(const QString &line);

    // The words of a command's argument text: delimited list text, commas and blanks
    // separating, double quotes grouping.
    static QStringList words(const QString &arguments);
    // The "/HELP" block, one line each: a heading, then every row of the table that has a
    // help text.
    static QStringList helpLines();
    // The usage lines of "/RCON" and "/LANGMODULE" without words.
    static QStringList rconUsageLines();
    static QStringList langModuleUsageLines();

    // "/PROCDEBUG": whether script procedure calls are traced.
    bool ProcDebug() const { return m_procDebug; }
    void setProcDebug(bool on);
    std::function<void(bool on)> OnProcDebugChanged;

    // "/OPTIONS", "/COLORS", "/FONT": the main window opens its dialogs; skipped while unset.
    std::function<void()> OnOptionsDialog;
    std::function<void()> OnColorsDialog;
    std::function<void()> OnFontDialog;

    // "/RCON ENABLE <username> <password>": the credentials are in the settings record
    // (rconUser, rconPassword); the remote console starts listening and says whether it does.
    // `notes` are console lines to follow the command's own (why it failed, a warning).
    // Unset: enabling fails. "/RCON DISABLE" stops it and closes its sessions.
    std::function<bool(QStringList &notes)> OnRconEnable;
    std::function<void()> OnRconDisable;
    // The failure line of "/RCON ENABLE" names this port (the remote console's port).
    std::function<int()> RconPort;
    // "/LANGMODULE" with words: the language module's words; unset, the words do nothing here.
    std::function<void(const QStringList &words)> OnLangModule;

private:
    struct TableRow;
    static std::span<const TableRow> table();

    CommandResult clearCon(const QString &arguments);
    CommandResult runScript(const QString &arguments);
    CommandResult compile(const QString &arguments);
    CommandResult run(const QString &arguments);
    CommandResult optionsDialog(const QString &arguments);
    CommandResult colorsDialog(const QString &arguments);
    CommandResult fontDialog(const QString &arguments);
    CommandResult help(const QString &arguments);
    CommandResult policy(const QString &arguments);
    CommandResult rcon(const QString &arguments);
    CommandResult langModule(const QString &arguments);
    CommandResult procDebug(const QString &arguments);
    CommandResult option(const QString &arguments);
    CommandResult threadedScript(const QString &arguments);

    TCon &m_console;
    SettingsStore &m_store;
    ScriptCalls *m_scripts = nullptr;
    QHash<QString, Command> m_commands;
    bool m_procDebug = false;
};

} // namespace kivo
