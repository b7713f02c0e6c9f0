#include "console/core/consoleinterpreter.h"

#include "app/settings/settings.h"
#include "app/settings/settingsstore.h"
#include "base/delimitedtext.h"
#include "base/scriptcalls.h"
#include "console/core/tcon.h"

namespace kivo {

namespace {

// One help line: the command in a column 16 characters wide, then what it does.
QString helpLine(const char *command, const char *function)
{
    return QString::fromLatin1(command).leftJustified(16, u' ') + QString::fromLatin1(function);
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
    addBuiltInCommands();
}

void ConsoleInterpreter::addCommand(const QString &word, Command command)
{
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

void ConsoleInterpreter::setProcDebug(bool on)
{
    m_procDebug = on;
    if (OnProcDebugChanged)
        OnProcDebugChanged(on);
}

// line    -> "/" word [" " arguments]
// word    -> every character up to the first blank (upper-cased)
// A line without the leading "/" is not a command and is ignored.
bool ConsoleInterpreter::ExecuteConsoleCommand(const QString &line)
{
    if (!line.startsWith(u'/'))
        return true;
    const qsizetype blank = line.indexOf(u' ');
    const QString word = (blank < 0 ? line.mid(1) : line.mid(1, blank - 1)).toUpper();
    const QString arguments = blank < 0 ? QString() : line.mid(blank + 1);

    const auto row = m_commands.constFind(word);
    if (row != m_commands.cend() && row.value() && row.value()(arguments) == CommandResult::Stop)
        return true;

    // The script may add commands of its own: a function named after the word, called with
    // the whole argument text. A missing function or a failing call only makes the result
    // false; its error is not reported here.
    if (!m_scripts)
        return false;
    return m_scripts->CallScript(word, {arguments}, true);
}

QStringList ConsoleInterpreter::helpLines()
{
    return {
        QStringLiteral("Kivo x86-32 console help"),
        QString(),
        helpLine("COMMAND", "Function"),
        helpLine("/CLEARCON", "Clears console screen"),
        helpLine("/RUNSCRIPT", "Runs a script (no file = boot)"),
        helpLine("/COMPILE", "Compiles a script but doesn't do userinit"),
        helpLine("/RUN", "Executes userinit part"),
        helpLine("/OPTIONS", "Spawn option dialog"),
        helpLine("/COLORS", "Spawn colors dialog"),
        helpLine("/FONT", "Spawn font dialog"),
        helpLine("/HELP", "Show help (this)"),
        helpLine("/POLICY", "Kivo policy options"),
        helpLine("/RCON", "Kivo remote console (telnet)"),
        helpLine("/LANGMODULE", "Kivo in-app translation (GUI only)"),
        helpLine("/PROCDEBUG", "Enable procedure debugging"),
        helpLine("/OPTION", "Change an option"),
        helpLine("/URLCONNECT", "Uniform Resource Locator connection pass-thru command"),
        helpLine("/SERVER", "Spawn a new server window"),
        helpLine("/SSLSERVER", "Spawn a new server window with SSL option enabled"),
        helpLine("/LISTCHANNELS", "Lists open channel windows"),
        helpLine("/LINKCHANNEL", "Link conversation of channel to the console"),
        helpLine("/SAY", "Add something to the conversation"),
        helpLine("/PLAYSTREAM", "Plays an audio file, many formats supported."),
        helpLine("/FREESTREAMS", "Uninitailizes all BASS streams. even the ones who are playing."),
    };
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

void ConsoleInterpreter::addBuiltInCommands()
{
    using enum CommandResult;

    addCommand(QStringLiteral("CLEARCON"), [this](const QString &) {
        m_console.Clear();
        m_console.WriteVersion();
        return Stop;
    });

    // The script host's words: load a script (the boot script when no name is given) and run
    // its main block, only load it, or only run it. Without a host they do nothing.
    addCommand(QStringLiteral("RUNSCRIPT"), [this](const QString &arguments) {
        if (m_scripts && m_scripts->LoadScript(scriptName(arguments)))
            m_scripts->RunUserInit();
        return Stop;
    });
    addCommand(QStringLiteral("COMPILE"), [this](const QString &arguments) {
        if (m_scripts)
            m_scripts->LoadScript(scriptName(arguments));
        return Stop;
    });
    addCommand(QStringLiteral("RUN"), [this](const QString &) {
        if (m_scripts)
            m_scripts->RunUserInit();
        return Stop;
    });

    const auto dialog = [](const std::function<void()> &open) {
        if (open)
            open();
        return Continue;
    };
    addCommand(QStringLiteral("OPTIONS"),
               [this, dialog](const QString &) { return dialog(OnOptionsDialog); });
    addCommand(QStringLiteral("COLORS"), [this, dialog](const QString &) { return dialog(OnColorsDialog); });
    addCommand(QStringLiteral("FONT"), [this, dialog](const QString &) { return dialog(OnFontDialog); });

    addCommand(QStringLiteral("HELP"), [this](const QString &) {
        m_console.WriteLines(helpLines());
        return Continue;
    });

    addCommand(QStringLiteral("POLICY"), [this](const QString &arguments) {
        const QStringList items = words(arguments);
        if (items.isEmpty()) {
            m_console.WriteLines(m_store.policyCommand(QString()));
            return Stop;
        }
        if (!items.front().isEmpty())
            m_console.WriteLines(m_store.policyCommand(items.front()));
        return Continue;
    });

    // Every outcome stops: typed in a server window, no form of the line may go on to the
    // server as a raw command (it would carry the password).
    addCommand(QStringLiteral("RCON"), [this](const QString &arguments) {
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
            if (OnRconEnable && OnRconEnable()) {
                m_console.WriteLine(QStringLiteral("RCON: enabled and credentials set."));
            } else {
                const int port = RconPort ? RconPort() : 23;
                m_console.WriteLine(QStringLiteral("RCON: unable to enable.. serviceport '") +
                                    QString::number(port) + QStringLiteral("' in use."));
            }
        } else {
            m_console.WriteLine(QStringLiteral("RCON: Syntax error."));
        }
        return Stop;
    });

    addCommand(QStringLiteral("LANGMODULE"), [this](const QString &arguments) {
        const QStringList items = words(arguments);
        if (items.isEmpty() || (items.size() == 1 && items.front().isEmpty())) {
            m_console.WriteLines(langModuleUsageLines());
            return Stop;
        }
        if (OnLangModule)
            OnLangModule(items);
        return Continue;
    });

    addCommand(QStringLiteral("PROCDEBUG"), [this](const QString &arguments) {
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
        return Stop;
    });

    addCommand(QStringLiteral("OPTION"), [this](const QString &arguments) {
        // No words lists the options; one word does nothing at all; two or more set one.
        if (words(arguments).size() != 1)
            m_console.WriteLines(m_store.optionCommand(
                arguments, [this](const QStringList &lines) { m_console.WriteLines(lines); }));
        return Stop;
    });

    addCommand(QStringLiteral("THREADEDSCRIPT"), [this](const QString &arguments) {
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
                QStringLiteral(
                    "used to handle scripts. Also on single cpu systems Kivo will NOT wait until a "
                    "script procedure is completed."),
                QStringLiteral("unless Kivo expects a return value. And most events DO NOT expect a return "
                               "value.. This is highly EXPERMINTAL!"),
                QStringLiteral("thus enabling this is on your own risk.. I cannot garantee stable operation "
                               "using this."),
            });
        }
        return Stop;
    });
}

} // namespace kivo
