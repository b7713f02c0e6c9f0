// Numeric replies and the raw-line hook: what the server says about itself (001, 005), the
// WHO, WHOIS, topic-time and USERHOST replies, list entries for the mode editor, the channel
// list. Two tables: lines seen before dispatch (OnRaw) and typed numerics (OnSystem).
#include "server/core/tservwin.h"

#include "base/delimitedtext.h"
#include "conversation/core/tchatwin.h"
#include "settings/settings.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <array>

namespace kivo::server {

namespace {

QByteArrayList words(const QByteArray &content)
{
    return splitDelimited(content, ' ');
}

QByteArray word(const QByteArrayList &w, qsizetype index)
{
    return w.value(index);
}

// Seconds since 1970 as "ddd dd-mm-yyyy  hh:mm:ss", without a time-zone conversion.
QByteArray TopicTimeText(const QByteArray &secondsText, QByteArray *error)
{
    bool ok = false;
    const qlonglong seconds = secondsText.toLongLong(&ok);
    if (!ok) {
        *error = '\'' + secondsText + "' is not a valid integer value";
        return QByteArrayLiteral("<unresolved time>");
    }
    const QDateTime when = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
    return QLocale::c().toString(when, QStringLiteral("ddd dd-MM-yyyy  hh:mm:ss")).toUtf8();
}

} // namespace

using RawHandler = void (TservWin::*)(irc::TIdIRCUser *, const QByteArray &, const QByteArray &, bool &);
using NumericHandler = void (TservWin::*)(const QByteArray &);

struct RawRow
{
    QByteArrayView command; // compared without case
    RawHandler handler;
};

struct NumericRow
{
    int lo, hi;
    NumericHandler handler;
};

struct ServerNumericTable
{
    // Lines before dispatch.
    static constexpr std::array<RawRow, 10> raw{{
        {"PONG", &TservWin::rawPong},
        {"ERROR", &TservWin::rawError},
        {"367", &TservWin::rawListEntry}, // ban list entry
        {"348", &TservWin::rawListEntry}, // exception list entry
        {"346", &TservWin::rawListEntry}, // invite list entry
        {"368", &TservWin::rawListEnd},   // end of the ban list
        {"349", &TservWin::rawListEnd},   // end of the exception list
        {"347", &TservWin::rawListEnd},   // end of the invite list
        {"001", &TservWin::rawWelcome},
        {"005", &TservWin::rawServerParams},
    }};

    // Typed numerics after their content was shown; the first matching row runs.
    static constexpr std::array<NumericRow, 8> shown{{
        {1, 1, &TservWin::numWelcome},            // RPL_WELCOME
        {302, 302, &TservWin::numUserHost},       // RPL_USERHOST
        {307, 307, &TservWin::numRegisteredNick}, // RPL_WHOISREGNICK
        {311, 311, &TservWin::numWhoisUser},      // RPL_WHOISUSER
        {312, 317, &TservWin::numWhois},          // RPL_WHOISSERVER .. RPL_WHOISIDLE
        {318, 318, &TservWin::numEndOfWhois},     // RPL_ENDOFWHOIS
        {319, 319, &TservWin::numWhois},          // RPL_WHOISCHANNELS
        {333, 333, &TservWin::numTopicTime},      // RPL_TOPICWHOTIME
    }};
};

// ---- OnRaw ----

void TservWin::onRaw(irc::TIdIRCUser *user, const QByteArray &command, const QByteArray &content,
                     bool &suppress)
{
    // Every received line passes here: nothing is built unless it is shown or handled.
    const QString rawEvent = QStringLiteral("onRaw");
    const bool toScript = scripted(rawEvent);
    if (ShowRaw || toScript) {
        const QByteArray tag = "\00303[" + (user ? user->Address : QByteArray()) + ']';
        if (ShowRaw)
            AddLine("\00314[RAW]" + tag + "\00312[" + command + "] \00314" + content);
        if (toScript)
            raise(rawEvent, {decode(tag), decode(command), decode(content)});
    }
    for (const RawRow &row : ServerNumericTable::raw) {
        if (command.size() == row.command.size() &&
            QByteArrayView(command).compare(row.command, Qt::CaseInsensitive) == 0) {
            (this->*row.handler)(user, command.toUpper(), content, suppress);
            return;
        }
    }
}

void TservWin::rawPong(irc::TIdIRCUser *, const QByteArray &, const QByteArray &content, bool &)
{
    if (splitDelimited(content, ':').value(1) == "PINGOUTCHECK")
        m_connection.pingAnswered();
}

void TservWin::rawError(irc::TIdIRCUser *, const QByteArray &, const QByteArray &content, bool &)
{
    AddLine("[ERROR]: " + content);
}

void TservWin::rawListEntry(irc::TIdIRCUser *, const QByteArray &command, const QByteArray &content,
                            bool &suppress)
{
    const QByteArrayList w = words(content);
    const char list = command == "367" ? 'b' : command == "348" ? 'e' : 'I';
    if (Tchatwin *channel = w.size() >= 3 ? FindChannelWindow(w[1]) : nullptr)
        m_services->modeListEntry(*channel, list, w[2]);
    suppress = true;
}

// The end line is still shown as the engine presents it; the mode editor only learns that
// its list is complete.
void TservWin::rawListEnd(irc::TIdIRCUser *, const QByteArray &command, const QByteArray &content, bool &)
{
    const QByteArrayList w = words(content);
    const char list = command == "368" ? 'b' : command == "349" ? 'e' : 'I';
    if (Tchatwin *channel = w.size() >= 2 ? FindChannelWindow(w[1]) : nullptr)
        m_services->modeListEnd(*channel, list);
}

void TservWin::rawWelcome(irc::TIdIRCUser *, const QByteArray &, const QByteArray &content, bool &)
{
    bool found = false;
    NetworkName = NetworkNameFromWelcome(content, &found);
    if (found)
        AddLine("* Networkname detected: " + NetworkName);
}

void TservWin::rawServerParams(irc::TIdIRCUser *user, const QByteArray &, const QByteArray &content, bool &)
{
    m_connection.serverParamsReceived();
    if (user)
        ServerOwnName = user->Address;
    bool full = false;
    if (m_serverParamLines < MaxServerParamLines) {
        ++m_serverParamLines;
        if (ReadServerParams(content, ServerParams, Prefixes, &full))
            AddLine("PREFIX (_prefixm): " + Prefixes.modes + ", (_prefixc): " + Prefixes.symbols);
    } else {
        full = true;
    }
    if (full && !m_serverParamsCapped) {
        m_serverParamsCapped = true;
        const QByteArray line = "[CONNECTION]: Too many server parameters (005): only the first " +
                                QByteArray::number(MaxServerParamLines) + " replies and " +
                                QByteArray::number(ServerParamList::MaxEntries) + " names are kept";
        AddLine(line);
        writeConsole("Server Window [" + ServerHost().toUtf8() + "] " + line);
    }
}

// ---- OnSystem ----

void TservWin::onSystem(irc::TIdIRCUser *, int code, const QByteArray &keyword, const QByteArray &content)
{
    if (keyword == "NAMES")
        return;
    if (code == 352) {
        numWho(content);
        return;
    }
    if (code == 315)
        numEndOfWho(content);
    AddLine(content);
    for (const NumericRow &row : ServerNumericTable::shown) {
        if (code >= row.lo && code <= row.hi) {
            (this->*row.handler)(content);
            return;
        }
    }
}

void TservWin::numWelcome(const QByteArray &)
{
    // "Invisible mode" is asked for once the server has taken us in (the USER line's mode
    // field means different things on different servers).
    if (IRC.UserMode().contains(irc::umInvisible))
        IRC.SendLine(QByteArray("MODE " + IRC.CurrentNick() + " +i"));
    m_connection.welcomeReceived();
}

void TservWin::numWho(const QByteArray &content)
{
    // channel user host nick flags: "H" or "G", "*" for an operator, then the member's
    // prefix symbols (all of them with multi-prefix).
    const QByteArrayList w = words(content);
    Tchatwin *channel = FindChannelWindow(word(w, 0));
    if (!channel)
        return;
    const QByteArray nick = word(w, 3);
    QByteArrayView flags = word(w, 4);
    if (!flags.isEmpty())
        flags = flags.sliced(1);
    if (flags.startsWith('*'))
        flags = flags.sliced(1);
    irc::TIdIRCChannel *record = IRC.Channels().Find(channel->ChannelName);
    static const irc::MemberPrefixes classic;
    const irc::MemberPrefixes &table = record ? record->Prefixes() : classic;
    QByteArray symbols;
    for (const char symbol : flags) {
        if (table.RankOfSymbol(symbol) >= 0)
            symbols += symbol;
    }
    if (record)
        record->SetMemberSymbols(nick, symbols);
    char highest = 0;
    for (const char symbol : symbols) {
        if (!highest || table.RankOfSymbol(symbol) < table.RankOfSymbol(highest))
            highest = symbol;
    }
    const QByteArray prefix = highest ? QByteArray(1, highest) : QByteArray();
    if (channel->GetNickPrefix(nick) == prefix)
        return;
    if (prefix.isEmpty())
        channel->ClearNickPrefix(nick);
    else
        channel->SetNickPrefix(nick, prefix);
}

void TservWin::numEndOfWho(const QByteArray &)
{
    // The nick list keeps itself sorted: nothing is left to re-sort.
}

void TservWin::numWhoisUser(const QByteArray &content)
{
    raise(QStringLiteral("onStartWhoIs"), {});
    raise(QStringLiteral("onWhoIs"), {decode(content)});
    if (WhoisAction != PendingWhois::IgnoreNick)
        return;
    const QByteArrayList w = words(content);
    const QByteArray nick = word(w, 0);
    const QByteArray mask = word(w, 2);
    AddLine("Ignoring user " + nick + ", with mask: " + mask);
    m_services->addIgnoreRule(nick, mask);
}

void TservWin::numWhois(const QByteArray &content)
{
    raise(QStringLiteral("onWhoIs"), {decode(content)});
}

void TservWin::numRegisteredNick(const QByteArray &content)
{
    raise(QStringLiteral("onRegisteredNick"), {decode(word(words(content), 0))});
    raise(QStringLiteral("onWhoIs"), {decode(content)});
}

void TservWin::numEndOfWhois(const QByteArray &)
{
    WhoisAction = PendingWhois::None;
    raise(QStringLiteral("onEndWhoIs"), {});
}

void TservWin::numTopicTime(const QByteArray &content)
{
    const QByteArrayList w = words(content);
    Tchatwin *channel = FindChannelWindow(word(w, 0));
    if (!channel)
        return;
    QByteArray error;
    const QByteArray date = TopicTimeText(word(w, 2), &error);
    if (!error.isEmpty())
        AddLine("Date-Transform failed: " + error);
    channel->AddLine(m_texts.TopicTime(word(w, 1), date));
}

void TservWin::numUserHost(const QByteArray &content)
{
    const QByteArrayList items = splitDelimited(content, '=');
    const QByteArray nick = items.value(0);
    const QByteArray own = IRC.GetNick();
    if (nick.compare(own, Qt::CaseInsensitive) != 0) {
        AddLine("* Remote IP: not your nick. ignored");
        return;
    }
    const QByteArrayList parts = splitDelimited(items.value(1), '@');
    if (parts.size() < 2)
        return;
    const QByteArray host = parts[1];
    AddLine("* Remote IP: found hostname " + host);
    const bool adopt = Settings().dcc_autodetectip && nick == own;
    const std::weak_ptr<bool> alive = m_alive;
    m_services->resolveHost(QString::fromUtf8(host), [this, alive, host, adopt](const ResolveResult &r) {
        if (alive.expired())
            return;
        if (r.failed) {
            AddLine("* failed dns lookup: " + host);
            if (adopt)
                m_env.Settings->dcc_remoteip = QString::fromUtf8(host);
            return;
        }
        AddLine("* dns lookup: " + r.address.toUtf8());
        if (adopt)
            m_env.Settings->dcc_remoteip = r.address;
    });
}

// ---- OnList ----

void TservWin::onList(const QByteArrayList &rows, int position, bool last)
{
    if (!last) {
        m_services->statusText(QStringLiteral("Receiving channel-list [") + QString::number(position) + u']');
        return;
    }
    QByteArrayList sorted = rows;
    std::stable_sort(sorted.begin(), sorted.end(), [](const QByteArray &a, const QByteArray &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    QList<ChannelListRow> list;
    for (const QByteArray &row : sorted) {
        const qsizetype first = row.indexOf(' ');
        const QByteArray channel = first < 0 ? row : row.left(first);
        if (channel == "*")
            continue;
        const qsizetype second = first < 0 ? -1 : row.indexOf(' ', first + 1);
        ChannelListRow entry;
        entry.channel = channel;
        entry.users = first < 0 ? QByteArray() : row.mid(first + 1, second < 0 ? -1 : second - first - 1);
        entry.topic = second < 0 ? QByteArray() : row.mid(second + 1);
        list.append(entry);
    }
    m_prompts->openChannelList(*this, QStringLiteral("Channels @ ") + IRC.Host, list);
    m_services->statusText(QStringLiteral("..."));
}

} // namespace kivo::server

namespace kivo::server {

// ---- toolbar ----

void TservWin::ChannelListClick()
{
    IRC.SendLine("LIST");
}

void TservWin::ServerParamsClick()
{
    if (!ServerParams.isEmpty())
        m_prompts->showServerParams(*this);
}

} // namespace kivo::server
