#include "console/core/consoleinterpreter.h"

#include "base/delimitedtext.h"
#include "base/scriptcalls.h"
#include "console/core/tcon.h"
#include "settings/settings.h"
#include "settings/settingsstore.h"

#include <array>

namespace kivo {

// One word of the client: its "/HELP" text (null: not listed) and the interpreter's method
// for it (null: the subsystem named above the row sets the command with addCommand).
struct ConsoleInterpreter::TableRow
{
    const char *word;
    const char *help;
    CommandResult (ConsoleInterpreter::*method)(const QString &arguments);
};

std::span<const ConsoleInterpreter::TableRow> ConsoleInterpreter::table()
{
    using I = ConsoleInterpreter;
    static constexpr std::array<TableRow, 22> rows{{
        {"CLEARCON", "Clears console screen", &I::clearCon},
        {"RUNSCRIPT", "Runs a script (no file = boot)", &I::runScript},
        {"COMPILE", "Compiles a script but doesn't do userinit", &I::compile},
        {"RUN", "Executes userinit part", &I::run},
        {"OPTIONS", "Spawn option dialog", &I::optionsDialog},
        {"COLORS", "Spawn colors dialog", &I::colorsDialog},
        {"FONT", "Spawn font dialog", &I::fontDialog},
        {"HELP", "Show help (this)", &I::help},
        {"POLICY", "Kivo policy options", &I::policy},
        {"RCON", "Kivo remote console (telnet)", &I::rcon},
        {"LANGMODULE", "Kivo in-app translation (GUI only)", &I::langModule},
        {"PROCDEBUG", "Enable procedure debugging", &I::procDebug},
        {"OPTION", "Change an option", &I::option},
        // the server windows (server/core/connectioncommands.h)
        {"URLCONNECT", "Uniform Resource Locator connection pass-thru command", nullptr},
        {"SERVER", "Spawn a new server window", nullptr},
        {"SSLSERVER", "Spawn a new server window with SSL option enabled", nullptr},
        {"LISTCHANNELS", "Lists open channel windows", nullptr},
        {"LINKCHANNEL", "Link conversation of channel to the console", nullptr},
        {"SAY", "Add something to the conversation", nullptr},
        // the audio device (ServerConnections::SetAudio)
        {"PLAYSTREAM", "Plays an audio file, many formats supported.", nullptr},
        {"FREESTREAMS", "Uninitailizes all BASS streams. even the ones who are playing.", nullptr},
        {"THREADEDSCRIPT", nullptr, &I::threadedScript},
    }};
    return rows;
}

namespace {

// One help line: the command in a column 16 characters wide, then what it does.
QString helpLine(const QString &command, const char *function)
{
    return command.leftJustified(16, u' ') + QString::fromLatin1(function);
}

// The script a word names: its argument text, or the boot script when there is none.
QString scriptName(const QString &arguments)
{
    const QString name = arguments.trimmed();
    return name.isEmpty() ? QStringLiteral("boot") : name;
}

} // namespace

ConsoleInterpreter::ConsoleInterpreter(TCon &console, SettingsStore &store, ScriptCalls *scripts)
    : m_console(console), m_store(store), m_scripts(scripts)
{
    for (const TableRow &row : table()) {
        if (row.method)
            addCommand(QLatin1String(row.word), [this, method = row.method](const QString &arguments) {
                return (this->*method)(arguments);
            });
    }
}

void ConsoleInterpreter::addCommand(const QString &word, Command command)
{
    // Keys are stored in upper case, and ExecuteConsoleCommand upper-cases the typed word to
    // match; inserting under an existing key replaces the earlier row.
    m_commands.insert(word.toUpper(), std::move(command));
}

bool ConsoleInterpreter::hasCommand(const QString &word) const
{
    return m_commands.contains(word.toUpper());
}

QStringList ConsoleInterpreter::words(const QString &arguments)
{
    return splitDelimited(arguments, u',', u'"');
}

// The callback runs on every call, even when the state doesn't change, and sees the new value
// through ProcDebug.
void ConsoleInterpreter::setProcDebug(bool on)
{
    m_procDebug = on;
    if (OnProcDebugChanged)
        OnProcDebugChanged(on);
}

// line    -> "/" word [" " arguments]
// word    -> every character up to the first blank (upper-cased)
// A line without the leading "/" is not a command and is ignored.
CommandResult ConsoleInterpreter::ExecuteConsoleCommand(const QString &line)
{
    using enum CommandResult;
    if (!line.startsWith(u'/'))
        return Handled;
    const qsizetype blank = line.indexOf(u' ');
    const QString word = (blank < 0 ? line.mid(1) : line.mid(1, blank - 1)).toUpper();
    const QString arguments = blank < 0 ? QString() : line.mid(blank + 1);

    const auto row = m_commands.constFind(word);
    if (row != m_commands.cend() && row.value() && row.value()(arguments) == Handled)
        return Handled;

    // The script may add commands of its own: a function named after the word, called with
    // the whole argument text. A missing function or a failing call passes the line on; its
    // error is not reported here.
    if (!m_scripts)
        return PassOn;
    return m_scripts->CallScript(word, {arguments}, true) ? Handled : PassOn;
}

QStringList ConsoleInterpreter::rconUsageLines()
{
    return {
        QStringLiteral("USAGE: /RCON"),
        QStringLiteral("/RCON ENABLE <username> <password>"),
        QStringLiteral("/RCON DISABLE"),
        QStringLiteral("Note: RCON is always disabled on start up. to enable RCON you HAVE activate it "
                       "everytime you start up Kivo"),
        QStringLiteral("You could also write a boot.ps script that does this for you. use SENDCMD function"),
    };
}

QStringList ConsoleInterpreter::langModuleUsageLines()
{
    return {
        QStringLiteral("USAGE: /LANGMODULE"),
        QStringLiteral("/LANGMODULE ENABLE  (enables the language module)"),
        QStringLiteral("/LANGMODULE LOADMODULE <lang>  (loads languagemodule)"),
        QStringLiteral("/LANGMODULE DISABLE  (disables the language module)"),
        QStringLiteral("/LANGMODULE LOCK  (lock settings)"),
    };
}

QStringList ConsoleInterpreter::helpLines()
{
    QStringList lines{QStringLiteral("Kivo x86-32 console help"), QString(),
                      helpLine(QStringLiteral("COMMAND"), "Function")};
    for (const TableRow &row : table()) {
        if (row.help)
            lines.append(helpLine(u'/' + QLatin1String(row.word), row.help));
    }
    return lines;
}

// ---- the interpreter's own words ----

CommandResult ConsoleInterpreter::clearCon(const QString &)
{
    m_console.Clear();
    m_console.WriteVersion();
    return CommandResult::Handled;
}

// The script host's words: load a script (the boot script when no name is given) and run its
// main block, only load it, or only run it. Without a host they do nothing.
CommandResult ConsoleInterpreter::runScript(const QString &arguments)
{
    // A load that waits for remote includes runs the main block once it has compiled.
    if (m_scripts && (m_scripts->LoadScript(scriptName(arguments)) || m_scripts->LoadWaits()))
        m_scripts->RunUserInit();
    return CommandResult::Handled;
}

CommandResult ConsoleInterpreter::compile(const QString &arguments)
{
    if (m_scripts)
        m_scripts->LoadScript(scriptName(arguments));
    return CommandResult::Handled;
}

CommandResult ConsoleInterpreter::run(const QString &)
{
    if (m_scripts)
        m_scripts->RunUserInit();
    return CommandResult::Handled;
}

namespace {

CommandResult openDialog(const std::function<void()> &open)
{
    if (open)
        open();
    return CommandResult::PassOn;
}

} // namespace

CommandResult ConsoleInterpreter::optionsDialog(const QString &)
{
    return openDialog(OnOptionsDialog);
}

CommandResult ConsoleInterpreter::colorsDialog(const QString &)
{
    return openDialog(OnColorsDialog);
}

CommandResult ConsoleInterpreter::fontDialog(const QString &)
{
    return openDialog(OnFontDialog);
}

CommandResult ConsoleInterpreter::help(const QString &)
{
    m_console.WriteLines(helpLines());
    return CommandResult::PassOn;
}

CommandResult ConsoleInterpreter::policy(const QString &arguments)
{
    const QStringList items = words(arguments);
    if (items.isEmpty()) {
        m_console.WriteLines(m_store.policyCommand(QString()));
        return CommandResult::Handled;
    }
    if (!items.front().isEmpty())
        m_console.WriteLines(m_store.policyCommand(items.front()));
    return CommandResult::PassOn;
}

// Every outcome takes the line: typed in a server window, no form of it may go on to the server
// as a raw command (it would carry the password).
CommandResult ConsoleInterpreter::rcon(const QString &arguments)
{
    const QStringList items = words(arguments);
    const QString first = items.value(0).toUpper();
    if (items.isEmpty() || (items.size() == 1 && first.isEmpty())) {
        m_console.WriteLines(rconUsageLines());
    } else if (items.size() == 1 && first == u"DISABLE") {
        if (OnRconDisable)
            OnRconDisable();
        m_console.WriteLine(QStringLiteral("RCON: disabled."));
    } else if (items.size() == 3 && first == u"ENABLE" && !items[1].isEmpty() && !items[2].isEmpty()) {
        // An empty name or password would let an empty login in.
        settings &record = m_store.record();
        record.rconUser = items[1];
        record.rconPassword = items[2];
        QStringList notes;
        if (OnRconEnable && OnRconEnable(notes)) {
            m_console.WriteLine(QStringLiteral("RCON: enabled and credentials set."));
        } else {
            const int port = RconPort ? RconPort() : 23;
            m_console.WriteLine(QStringLiteral("RCON: unable to enable.. serviceport '") +
                                QString::number(port) + QStringLiteral("' in use."));
        }
        m_console.WriteLines(notes);
    } else {
        m_console.WriteLine(QStringLiteral("RCON: Syntax error."));
    }
    return CommandResult::Handled;
}

CommandResult ConsoleInterpreter::langModule(const QString &arguments)
{
    const QStringList items = words(arguments);
    if (items.isEmpty() || (items.size() == 1 && items.front().isEmpty())) {
        m_console.WriteLines(langModuleUsageLines());
        return CommandResult::Handled;
    }
    if (OnLangModule)
        OnLangModule(items);
    return CommandResult::PassOn;
}

CommandResult ConsoleInterpreter::procDebug(const QString &arguments)
{
    const QString argument = arguments.trimmed().toUpper();
    if (argument == u"ON") {
        setProcDebug(true);
        m_console.WriteLine(QStringLiteral("Script Process Debugger: ON"));
    } else if (argument == u"OFF") {
        setProcDebug(false);
        m_console.WriteLine(QStringLiteral("Script Process Debugger: OFF"));
    } else {
        m_console.WriteLine(QStringLiteral("Usage: /PROCDEBUG <ON>/<OFF>"));
    }
    return CommandResult::Handled;
}

CommandResult ConsoleInterpreter::option(const QString &arguments)
{
    // No words lists the options; one word does nothing at all; two or more set one.
    if (words(arguments).size() != 1)
        m_console.WriteLines(m_store.optionCommand(
            arguments, [this](const QStringList &lines) { m_console.WriteLines(lines); }));
    return CommandResult::Handled;
}

CommandResult ConsoleInterpreter::threadedScript(const QString &arguments)
{
    const QString argument = arguments.trimmed().toUpper();
    if (argument == u"ENABLE") {
        m_store.record().threadedScripts = true;
        m_console.WriteLine(QStringLiteral("Expermintal Script Threading Engine ENABLED"));
    } else if (argument == u"DISABLE") {
        m_store.record().threadedScripts = false;
        m_console.WriteLine(QStringLiteral("Expermintal Script Threading Engine DISABLED (default)"));
    } else {
        m_console.WriteLines({
            QStringLiteral("Usage: /THREADEDSCRIPT ENABLE/DISABLE"),
            QStringLiteral("This is the option for making the script-engine run as much in different "
                           "threads as"),
            QStringLiteral("possible.. This really helps multicore/cpu systems alot. Since the multiple "
                           "CPU are being"),
            QStringLiteral("used to handle scripts. Also on single cpu systems Kivo will NOT wait until a "
                           "script procedure is completed."),
            QStringLiteral("unless Kivo expects a return value. And most events DO NOT expect a return "
                           "value.. This is highly EXPERMINTAL!"),
            QStringLiteral("thus enabling this is on your own risk.. I cannot garantee stable operation "
                           "using this."),
        });
    }
    return CommandResult::Handled;
}

} // namespace kivo
