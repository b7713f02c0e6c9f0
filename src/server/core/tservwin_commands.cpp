// The typed-command interpreter of a server window (also used by its channel and query
// windows for the commands they do not handle) and the window's input line.
#include "server/core/tservwin.h"

#include "base/delimitedtext.h"
#include "irc/messagesplit.h"
#include "settings/settings.h"

#include <array>

namespace kivo::server {

using CommandHandler = void (TservWin::*)(const QByteArray &);

struct ServerCommandRow
{
    const char *keyword;
    CommandHandler handler;
};

// Keywords are matched by their length against the start of the text, in this order, so
// RAWDEBUG must come before RAW and a longer word ("MSGX") counts as its keyword. A matched
// keyword always takes the command, whatever its handler makes of the arguments.
struct ServerCommandTable
{
    static constexpr std::array<ServerCommandRow, 10> rows{{
        {"MSG", &TservWin::cmdMsg},
        {"DNS", &TservWin::cmdDns},
        {"ALIAS", &TservWin::cmdAlias},
        {"DCC", &TservWin::cmdDcc},
        {"CTCP", &TservWin::cmdCtcp},
        {"IGNORE", &TservWin::cmdIgnore},
        {"NOTICE", &TservWin::cmdNotice},
        {"RAWDEBUG", &TservWin::cmdRawDebug},
        {"RAW", &TservWin::cmdRaw},
        {"SSL", &TservWin::cmdSsl},
    }};
};

namespace {

constexpr const char kExampleHost[] = "irc.example.net";

QByteArrayList words(const QByteArray &args)
{
    return splitDelimited(args, ' ');
}

QByteArray rest(const QByteArrayList &items, qsizetype from)
{
    return joinDelimited(items.mid(from), ' ');
}

} // namespace

CommandResult TservWin::ExecuteCommand(const QByteArray &command)
{
    for (const ServerCommandRow &row : ServerCommandTable::rows) {
        const qsizetype n = qstrlen(row.keyword);
        if (command.left(n).toUpper() == row.keyword) {
            (this->*row.handler)(command.mid(n + 1));
            return CommandResult::Handled;
        }
    }
    // The console works on text: the one place the command is decoded.
    return m_services->ExecuteConsoleCommand(u'/' + decode(command));
}

void TservWin::cmdMsg(const QByteArray &args)
{
    const QByteArrayList w = words(args);
    if (w.size() >= 2) {
        for (const QByteArray &part : irc::SplitForSending(IRC, "PRIVMSG", w[0], rest(w, 1)))
            IRC.SendPrivmsg(w[0], part);
        return;
    }
    AddLine("/MSG: Invalid parameters.");
    AddLine("Ex: /MSG someguy Hello! how are you");
}

void TservWin::cmdDns(const QByteArray &args)
{
    const QByteArrayList w = words(args);
    if (w.size() < 2) {
        AddLine("/DNS: Invalid parameters.");
        AddLine(QByteArray("Ex: /DNS forward ") + kExampleHost);
        return;
    }
    const QByteArray subject = w[1];
    const std::weak_ptr<bool> alive = m_alive;
    const QByteArray mode = w[0].toUpper();
    if (mode == "FORWARD") {
        m_services->resolveHost(QString::fromUtf8(subject), [this, alive, subject](const ResolveResult &r) {
            if (!alive.expired())
                AddLine(subject + " resolves to " + r.address.toUtf8());
        });
    } else if (mode == "REVERSE") {
        m_services->resolveAddress(QString::fromUtf8(subject), [this, alive, subject](const QString &name) {
            if (!alive.expired())
                AddLine(subject + " reverse resolves to " + name.toUtf8());
        });
    }
}

void TservWin::cmdAlias(const QByteArray &args)
{
    const QByteArrayList items = splitDelimited(args, ',');
    if (items.isEmpty()) {
        AddLine("/ALIAS: Invalid parameters.");
        AddLine("ALIAS management");
        AddLine("/ALIAS LIST     - shows all configured aliases");
        AddLine("/ALIAS +<aliasname> <aliaslines>  - adds an alias ex: /ALIAS +kb \"/mode %channel% +b "
                "%1\",\"/KICK %1 :You are banned!\"");
        AddLine("/ALIAS -<aliasname>               - removes an alias ex: /ALIAS -kb");
        return;
    }
    const QByteArray &first = items[0];
    if (first.toUpper() == "LIST") {
        AddLine("Configured ALIAS list: ");
        AddLine("ALIASNAME       ALIASDATA");
        if (const AliasSource *aliases = m_env.Checks.aliases) {
            for (const QString &name : aliases->AliasNames()) {
                QStringList lines;
                aliases->AliasLines(name, lines);
                AddLine(encode(name) + "     " + encode(joinDelimited(lines, u',')));
            }
        }
    } else if (first.startsWith('+')) {
        if (items.size() >= 2) {
            const QByteArray name = first.mid(1);
            m_services->addAlias(name, items.mid(1));
            AddLine("/ALIAS: Added new alias ( " + name + " )");
        } else {
            AddLine("/ALIAS: Invalid parameters.");
            AddLine("/ALIAS +<aliasname> <aliaslines>");
        }
    } else if (first.startsWith('-')) {
        const QByteArray name = first.mid(1);
        m_services->removeAlias(name);
        AddLine("/ALIAS: Removed alias " + name + " (if available)");
    }
}

void TservWin::cmdDcc(const QByteArray &args)
{
    m_services->dccCommand(*this, args);
}

void TservWin::cmdCtcp(const QByteArray &args)
{
    const QByteArrayList w = words(args);
    if (w.size() >= 2) {
        IRC.SendCtcpQuery(w[0], w[1], rest(w, 2));
        return;
    }
    AddLine("/CTCP: Invalid parameters.");
    AddLine("Ex: /CTCP johndoe version");
}

void TservWin::cmdIgnore(const QByteArray &args)
{
    const QByteArrayList w = words(args);
    if (w.isEmpty()) {
        for (const char *line : {"/IGNORE: Invalid parameters.", "Usage: ", "/IGNORE NICK MrAnnoying",
                                 "or /IGNORE MASK annoying.his.provider.tld", "",
                                 "In order to list all ignore rules use:", "/IGNORE LIST",
                                 "To remove a ignore rule use:", "/IGNORE REMOVE <id>"})
            AddLine(line);
        return;
    }
    const QByteArray first = w[0].toUpper();
    if (w.size() == 1) {
        if (first != "LIST")
            return;
        const QList<IgnoreRuleText> rules = m_services->ignoreRules();
        if (rules.isEmpty()) {
            AddLine("No ignore listings..");
            return;
        }
        AddLine("IGNORE RULE LISTING");
        AddLine(" <id>       <rule>");
        for (qsizetype i = 0; i < rules.size(); ++i)
            AddLine(QByteArray::number(i) + ":      " + rules[i].nick + " (" + rules[i].mask + ')');
        return;
    }
    if (first == "REMOVE") {
        bool ok = false;
        const int id = w[1].toInt(&ok);
        const QList<IgnoreRuleText> rules = m_services->ignoreRules();
        if (!ok || id < 0 || id >= rules.size())
            return;
        AddLine(rules[id].nick + " (" + rules[id].mask + ") has been removed");
        m_services->removeIgnoreRule(id);
    } else if (first == "MASK") {
        AddLine("IGNORE set for mask: " + w[1]);
        m_services->addIgnoreRule(QByteArrayLiteral(">maskonly"), w[1]);
    } else if (first == "NICK") {
        AddLine("IGNORE setting for nick " + w[1]);
        AddLine("gathering mask information...");
        WhoisAction = PendingWhois::IgnoreNick;
        IRC.SendLine(QByteArray("WHOIS " + w[1]));
    }
}

void TservWin::cmdNotice(const QByteArray &args)
{
    const QByteArrayList w = words(args);
    if (w.size() >= 2) {
        IRC.SendNotice(w[0], rest(w, 1));
        return;
    }
    AddLine("/NOTICE: Invalid parameters.");
    AddLine("Ex: /NOTICE #cool Hello guys at #cool");
}

void TservWin::cmdRawDebug(const QByteArray &args)
{
    const QByteArray mode = args.toUpper();
    if (mode == "ON") {
        AddLine("Show RAW Messages enabled");
        ShowRaw = true;
    } else if (mode == "OFF") {
        AddLine("Show RAW Messages disabled (default)");
        ShowRaw = false;
    } else {
        AddLine("Usage: /RAWDEBUG <ON><OFF>");
    }
}

void TservWin::cmdRaw(const QByteArray &args)
{
    IRC.SendLine(args);
}

void TservWin::cmdSsl(const QByteArray &args)
{
    const QByteArray mode = args.toUpper();
    if (mode == "ON") {
        AddLine("SSL Communication enabled");
        UseSsl = true;
    } else if (mode == "OFF") {
        AddLine("SSL communication disabled (default)");
        UseSsl = false;
    } else {
        AddLine("Usage: /SSL <ON><OFF>");
    }
}

// ---- the input line ----

void TservWin::writeRaw(const QByteArray &line)
{
    // Straight to the connection (no OnSend, no "not connected" error); like every line sent,
    // it ends at the first CR, LF or NUL.
    qsizetype n = 0;
    while (n < line.size() && line[n] != '\r' && line[n] != '\n' && line[n] != '\0')
        ++n;
    const QByteArray cut = line.left(n);
    if (!IRC.Transport() || !IRC.Connected())
        return;
    IRC.Transport()->write(QByteArray(cut + "\r\n"));
    m_connection.lineSent(cut);
}

QString TservWin::InputEnter(const QString &line)
{
    if (line.isEmpty())
        return line;
    const QByteArray bytes = encode(line);
    History.Enter(bytes);
    if (bytes.startsWith('/')) {
        const QByteArray command = bytes.mid(1);
        if (ExecuteCommand(command) == CommandResult::PassOn && IRC.Connected())
            writeRaw(command);
    }
    return QString();
}

std::optional<QString> TservWin::HistoryUp()
{
    const std::optional<QByteArray> line = History.Up();
    if (!line)
        return std::nullopt;
    return decode(*line);
}

QString TservWin::HistoryDown()
{
    const QByteArray line = History.Down();
    if (History.PastEnd())
        return QString();
    return decode(line);
}

} // namespace kivo::server
