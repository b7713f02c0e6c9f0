// The dispatcher: the command keyword table and the numeric table, as data.
#include "irc/tidirc.h"

#include <array>
#include <cstring>

namespace kivo::irc {

using Handler = void (TIdIRC::*)(TIdIRCUser *);

// Links a command word to its handler. The match is on the exact bytes, so the keyword must be
// written as it stands in the parsed command.
struct CommandRow
{
    const char *keyword;
    Handler handler;
};

// How a numeric row builds the text of its OnSystem event.
enum class TextKind : quint8 {
    None,   // no OnSystem event (the handler raises its own)
    Raw,    // RawParams
    Format, // format filled from slotList
    Fixed,  // the format text itself
    Time,   // reply 391's choice of slotList
};

struct NumericRow
{
    short lo, hi;
    const char *name;    // the reply's name ("RPL_FIRST..RPL_LAST" for a range); nullptr: none in common use
    const char *keyword; // nullptr: the command itself ("329")
    TextKind text;
    const char *format;
    std::array<signed char, 5> slotList; // -1 ends the list
    Handler before;                      // runs before the event
    Handler after;                       // runs after the event
};

namespace {
// Pads a slot list with -1, so S(3, 4) gives {3, 4, -1, -1, -1} and S() an empty list. The casts
// are needed because braces do not allow narrowing an int parameter to signed char.
constexpr std::array<signed char, 5> S(int a = -1, int b = -1, int c = -1, int d = -1, int e = -1)
{
    return {static_cast<signed char>(a), static_cast<signed char>(b), static_cast<signed char>(c),
            static_cast<signed char>(d), static_cast<signed char>(e)};
}
} // namespace

struct IrcTables
{
    // The array size must equal the number of rows. With fewer rows than the size, the remaining
    // ones would have a null keyword, which findCommand would pass to strlen.
    static constexpr std::array<CommandRow, 13> commands{{
        {"PRIVMSG", &TIdIRC::cmdPrivmsg},
        {"NOTICE", &TIdIRC::cmdNotice},
        {"JOIN", &TIdIRC::cmdJoin},
        {"PART", &TIdIRC::cmdPart},
        {"KICK", &TIdIRC::cmdKick},
        {"MODE", &TIdIRC::cmdMode},
        {"NICK", &TIdIRC::cmdNick},
        {"QUIT", &TIdIRC::cmdQuit},
        {"INVITE", &TIdIRC::cmdInvite},
        {"KILL", &TIdIRC::cmdKill},
        {"PING", &TIdIRC::cmdPing},
        {"WALLOPS", &TIdIRC::cmdWallops},
        {"TOPIC", &TIdIRC::cmdTopic},
    }};

    // Commands of the capability extensions. Only a server that negotiated capabilities
    // sends them; any other server finds them unknown, as it always did.
    static constexpr std::array<CommandRow, 12> extensionCommands{{
        {"CAP", &TIdIRC::cmdCap},
        {"AUTHENTICATE", &TIdIRC::cmdAuthenticate},
        {"CHGHOST", &TIdIRC::cmdChghost},
        {"SETNAME", &TIdIRC::cmdSetname},
        {"TAGMSG", &TIdIRC::cmdTagmsg},
        {"BATCH", &TIdIRC::cmdBatch},
        {"FAIL", &TIdIRC::cmdStandardReply},
        {"WARN", &TIdIRC::cmdStandardReply},
        {"NOTE", &TIdIRC::cmdStandardReply},
        {"AWAY", &TIdIRC::cmdAway},
        {"ACCOUNT", &TIdIRC::cmdAccount},
        {"ACK", &TIdIRC::cmdAck},
    }};

    static constexpr NumericRow numerics[] = {
        {1, 4, "RPL_WELCOME..RPL_MYINFO", "WELCOME", TextKind::Raw, nullptr, S(), &TIdIRC::numWelcome,
         nullptr},
        {6, 7, "RPL_MAP..RPL_MAPEND", "MAP", TextKind::Format, "%s", S(3), nullptr, nullptr},
        {200, 206, "RPL_TRACELINK..RPL_TRACESERVER", "TRACE", TextKind::Raw, nullptr, S(), nullptr, nullptr},
        {208, 208, "RPL_TRACENEWTYPE", "TRACE", TextKind::Raw, nullptr, S(), nullptr, nullptr},
        {211, 216, "RPL_STATSLINKINFO..RPL_STATSKLINE", "STATS", TextKind::Raw, nullptr, S(), nullptr,
         nullptr},
        {218, 218, "RPL_STATSYLINE", "STATS", TextKind::Raw, nullptr, S(), nullptr, nullptr},
        {219, 219, "RPL_ENDOFSTATS", "STATS", TextKind::Format, "%s %s", S(3, 4), nullptr, nullptr},
        {221, 221, "RPL_UMODEIS", "UMODE", TextKind::Format, "%s %s", S(2, 3), nullptr, nullptr},
        {241, 244, "RPL_STATSLLINE..RPL_STATSHLINE", "STATS", TextKind::Raw, nullptr, S(), nullptr, nullptr},
        {250, 255, "RPL_STATSCONN..RPL_LUSERME", "LUSER", TextKind::Format, "%s %s", S(3, 4), nullptr,
         nullptr},
        {256, 259, "RPL_ADMINME..RPL_ADMINEMAIL", "ADMIN", TextKind::Raw, nullptr, S(), nullptr, nullptr},
        {261, 261, "RPL_TRACELOG", "TRACE", TextKind::Raw, nullptr, S(), nullptr, nullptr},
        {265, 266, "RPL_LOCALUSERS..RPL_GLOBALUSERS", "LUSER", TextKind::Format, "%s", S(3), nullptr,
         nullptr},
        {301, 301, "RPL_AWAY", "", TextKind::None, nullptr, S(), &TIdIRC::numAway, nullptr},
        {302, 302, "RPL_USERHOST", "USERHOST", TextKind::Format, "%s", S(3), nullptr, nullptr},
        {303, 303, "RPL_ISON", "ISON", TextKind::Format, "%s", S(3), nullptr, nullptr},
        {305, 305, "RPL_UNAWAY", "", TextKind::None, nullptr, S(), &TIdIRC::numUnAway, nullptr},
        {306, 306, "RPL_NOWAWAY", "", TextKind::None, nullptr, S(), &TIdIRC::numNowAway, nullptr},
        {307, 307, "RPL_WHOISREGNICK", "WHOIS", TextKind::Format, "%s %s", S(3, 4), nullptr, nullptr},
        {310, 310, "RPL_WHOISHELPOP", "WHOIS", TextKind::Format, "%s %s", S(3, 4), nullptr, nullptr},
        {311, 311, "RPL_WHOISUSER", "WHOIS", TextKind::Format, "%s is %s@%s %s %s", S(3, 4, 5, 6, 7), nullptr,
         nullptr},
        {312, 312, "RPL_WHOISSERVER", "WHOIS", TextKind::Format, "%s is using %s %s", S(3, 4, 5), nullptr,
         nullptr},
        {313, 313, "RPL_WHOISOPERATOR", "WHOIS", TextKind::Format, "%s %s", S(3, 4), nullptr, nullptr},
        {314, 314, "RPL_WHOWASUSER", "WHOWAS", TextKind::Format, "%s was %s@%s %s %s", S(3, 4, 5, 6, 7),
         nullptr, nullptr},
        {315, 315, "RPL_ENDOFWHO", "WHO", TextKind::Format, "%s :%s", S(3, 4), nullptr, nullptr},
        {317, 317, "RPL_WHOISIDLE", "WHOIS", TextKind::Format, "%s has been idle %s seconds, signed on at %s",
         S(3, 4, 5), nullptr, nullptr},
        {318, 318, "RPL_ENDOFWHOIS", "WHOIS", TextKind::Format, "%s :%s", S(3, 4), nullptr, nullptr},
        {319, 319, "RPL_WHOISCHANNELS", "WHOIS", TextKind::Format, "%s is on %s", S(3, 4), nullptr, nullptr},
        {321, 321, "RPL_LISTSTART", "LIST", TextKind::Fixed, "Start of LIST", S(), &TIdIRC::numListStart,
         nullptr},
        {322, 322, "RPL_LIST", "", TextKind::None, nullptr, S(), &TIdIRC::numListRow, nullptr},
        {323, 323, "RPL_LISTEND", "LIST", TextKind::Format, "%s", S(3), nullptr, &TIdIRC::numListEnd},
        {324, 324, "RPL_CHANNELMODEIS", "", TextKind::None, nullptr, S(), &TIdIRC::numChannelModes, nullptr},
        {329, 329, "RPL_CREATIONTIME", nullptr, TextKind::Raw, nullptr, S(), nullptr, nullptr},
        {331, 331, "RPL_NOTOPIC", "", TextKind::None, nullptr, S(), &TIdIRC::numNoTopic, nullptr},
        {332, 332, "RPL_TOPIC", "", TextKind::None, nullptr, S(), &TIdIRC::numTopic, nullptr},
        {333, 333, "RPL_TOPICWHOTIME", "WHOSETTOPIC", TextKind::Format, "%s %s %s", S(3, 4, 5), nullptr,
         nullptr},
        {338, 338, "RPL_WHOISACTUALLY", "WHOIS", TextKind::Format, "%s %s", S(3, 4), nullptr, nullptr},
        {341, 341, "RPL_INVITING", "", TextKind::None, nullptr, S(), &TIdIRC::numInviting, nullptr},
        {342, 342, "RPL_SUMMONING", "SUMMON", TextKind::Format, "%s has been summoned", S(3), nullptr,
         nullptr},
        {351, 351, "RPL_VERSION", "VERSION", TextKind::Format, "%s %s %s", S(3, 4, 5), nullptr, nullptr},
        {352, 352, "RPL_WHOREPLY", "WHO", TextKind::Format, "%s %s %s %s %s", S(3, 4, 5, 7, 8),
         &TIdIRC::numWhoReply, nullptr},
        {353, 353, "RPL_NAMREPLY", "NAMES", TextKind::Format, "%s :%s", S(4, 5), nullptr, &TIdIRC::numNames},
        {364, 364, "RPL_LINKS", "", TextKind::None, nullptr, S(), &TIdIRC::numLinks, nullptr},
        {365, 365, "RPL_ENDOFLINKS", "LINKS", TextKind::Format, "%s %s", S(3, 4), nullptr, nullptr},
        {366, 366, "RPL_ENDOFNAMES", "NAMES", TextKind::Format, "%s :%s", S(3, 4), nullptr,
         &TIdIRC::numEndOfNames},
        {367, 367, "RPL_BANLIST", "BANS", TextKind::Format, "%s %s", S(3, 4), nullptr, nullptr},
        {368, 368, "RPL_ENDOFBANLIST", "BANS", TextKind::Format, "%s :%s", S(3, 4), nullptr, nullptr},
        {369, 369, "RPL_ENDOFWHOWAS", "WHOWAS", TextKind::Format, "%s :%s", S(3, 4), nullptr, nullptr},
        {371, 371, "RPL_INFO", "INFO", TextKind::Format, "%s", S(3), nullptr, nullptr},
        {372, 372, "RPL_MOTD", "MOTD", TextKind::Format, "%s", S(3), nullptr, nullptr},
        {374, 374, "RPL_ENDOFINFO", "INFO", TextKind::Format, "%s", S(3), nullptr, nullptr},
        {375, 375, "RPL_MOTDSTART", "MOTD", TextKind::Format, "%s", S(3), &TIdIRC::numMotdStart, nullptr},
        {376, 376, "RPL_ENDOFMOTD", "MOTD", TextKind::Format, "%s", S(3), nullptr, nullptr},
        {381, 381, "RPL_YOUREOPER", "OPER", TextKind::Format, "%s", S(3), nullptr, nullptr},
        {382, 382, "RPL_REHASHING", "REHASH", TextKind::Format, "%s :%s", S(3, 4), nullptr, nullptr},
        {391, 391, "RPL_TIME", "TIME", TextKind::Time, "%s :%s", S(), nullptr, nullptr},
        {392, 395, "RPL_USERSSTART..RPL_NOUSERS", "USERS", TextKind::Format, "%s", S(3), nullptr, nullptr},
        {401, 502, "ERR_NOSUCHNICK..ERR_USERSDONTMATCH", "", TextKind::None, nullptr, S(), &TIdIRC::numError,
         nullptr},
        {614, 614, nullptr, "WHOIS", TextKind::Format, "%s", S(3), nullptr, nullptr},
        {671, 671, "RPL_WHOISSECURE", "WHOIS", TextKind::Format, "%s %s", S(3, 4), nullptr, nullptr},
        {730, 731, "RPL_MONONLINE..RPL_MONOFFLINE", "", TextKind::None, nullptr, S(), &TIdIRC::numMonitor,
         nullptr},
        {732, 733, "RPL_MONLIST..RPL_ENDOFMONLIST", "MONITOR", TextKind::Format, "%s", S(3), nullptr,
         nullptr},
        {734, 734, "ERR_MONLISTFULL", "MONITOR", TextKind::Format, "%s %s", S(4, 5), nullptr, nullptr},
        // SASL
        {900, 900, "RPL_LOGGEDIN", "SASL", TextKind::Format, "%s", S(5), &TIdIRC::numLoggedIn, nullptr},
        {901, 901, "RPL_LOGGEDOUT", "SASL", TextKind::Format, "%s", S(4), &TIdIRC::numLoggedIn, nullptr},
        {902, 907, "ERR_NICKLOCKED..ERR_SASLALREADY", "SASL", TextKind::Format, "%s", S(3), nullptr,
         &TIdIRC::numSaslDone},
        {908, 908, "RPL_SASLMECHS", "SASL", TextKind::Format, "%s %s", S(3, 4), nullptr, nullptr},
    };
    static constexpr int kNumericRows = static_cast<int>(sizeof(numerics) / sizeof(numerics[0]));
    // Row numbers are stored in a quint8 and 255 means "no row", so the last usable row number is
    // 254.
    static_assert(kNumericRows < 255);

    // Row of every numeric 0..999 (255: none), derived from the table above.
    static constexpr std::array<quint8, 1000> numericIndex = [] {
        std::array<quint8, 1000> index{};
        // The fill must come first: a zero left in the array would mean row 0, and unlisted
        // numerics would be handled as WELCOME.
        for (auto &i : index)
            i = 255;
        for (int r = 0; r < kNumericRows; ++r) {
            // The row with lo 1 and hi 4 writes row number 0 into entries 1 to 4, while entry 5
            // keeps 255. A hi above 999 would index past the array and fail to compile, since this
            // runs in a constant expression.
            for (int n = numerics[r].lo; n <= numerics[r].hi; ++n)
                index[n] = static_cast<quint8>(r);
        }
        return index;
    }();

    template<std::size_t N>
    static const CommandRow *findIn(const std::array<CommandRow, N> &table, const QByteArray &command)
    {
        const qsizetype n = command.size();
        const char *data = command.constData();
        for (const CommandRow &row : table) {
            if (static_cast<qsizetype>(std::strlen(row.keyword)) == n &&
                std::memcmp(row.keyword, data, n) == 0)
                return &row;
        }
        return nullptr;
    }
    // The extension commands count only on a connection that negotiated capabilities: for
    // any other server they stay unknown commands, as they always were.
    static const CommandRow *findCommand(const QByteArray &command, bool negotiated)
    {
        if (const CommandRow *row = findIn(commands, command))
            return row;
        return negotiated ? findIn(extensionCommands, command) : nullptr;
    }
};

namespace {

// The command read as a decimal integer; -1 when it is not one.
int numericValue(const QByteArray &command)
{
    const qsizetype n = command.size();
    // Nine characters are the limit because 999999999 still fits an int, so the loop below cannot
    // overflow.
    if (n == 0 || n > 9)
        return -1;
    qsizetype i = 0;
    bool negative = false;
    if (command[0] == '+' || command[0] == '-') {
        negative = command[0] == '-';
        i = 1;
        if (n == 1)
            return -1;
    }
    int value = 0;
    for (; i < n; ++i) {
        const char c = command[i];
        if (c < '0' || c > '9')
            return -1;
        // Leading zeros add nothing: "001" goes 0, 0, 1 and finds the row for numeric 1.
        value = value * 10 + (c - '0');
    }
    // A signed value such as "-5" comes back as -5. Dispatch treats any negative result as a
    // command word, so it ends in the keyword lookup just like -1.
    return negative ? -value : value;
}

// Fills a "%s" format from slot values, in order.
QByteArray fillFormat(const char *format, const IrcLine &line, const std::array<signed char, 5> &slotList)
{
    QByteArray out;
    int next = 0;
    for (const char *p = format; *p; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            // The bound matters for a format with more than five "%s", since slotList has just
            // five entries.
            const int slot = next < 5 ? slotList[next] : -1;
            ++next;
            if (slot >= 0)
                out += line.Param(slot);
            // Steps over the 's'; the loop's own increment then moves past it.
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

// Gives back the dispatcher's hold on the sender, unless the registry was emptied meanwhile.
class SenderHold
{
public:
    // Must be built right after the Add whose hold it returns, because the generation noted here
    // is what the destructor compares against.
    SenderHold(TIdIRCUsers &users, TIdIRCUser *user)
        : m_users(users), m_user(user), m_generation(users.Generation())
    {}
    ~SenderHold()
    {
        if (m_user && m_users.Generation() == m_generation)
            m_users.Remove(m_user);
    }
    // A copy would give the same hold back twice.
    SenderHold(const SenderHold &) = delete;
    SenderHold &operator=(const SenderHold &) = delete;

private:
    TIdIRCUsers &m_users;
    TIdIRCUser *m_user;
    quint64 m_generation;
};

} // namespace

void TIdIRC::Dispatch()
{
    Tokenize();
    TIdIRCUser *user = m_users.Add(m_line.SenderNick, m_line.SenderAddress);
    if (!user)
        return; // the registry is full: the line cannot be attributed
    SenderHold hold(m_users, user);
    if (!m_line.RawTags.isEmpty())
        readAccountTag(user);
    const quint64 users = m_users.Generation();
    const quint64 channels = m_channels.Generation();
    if (OnRaw) {
        bool suppress = false;
        OnRaw(this, user, m_line.Command, m_line.RawParams, suppress);
        if (suppress || registryChanged(users, channels))
            return;
    }
    const int numeric = numericValue(m_line.Command);
    if (numeric < 0)
        dispatchCommand(user);
    else
        dispatchNumeric(user, numeric);
}

void TIdIRC::dispatchCommand(TIdIRCUser *user)
{
    const bool negotiated = !m_capsOffered.isEmpty() || CapNegotiating();
    if (const CommandRow *row = IrcTables::findCommand(m_line.Command, negotiated)) {
        (this->*row->handler)(user);
        return;
    }
    // A command without parameters ("AWAY", "ACK"): the classic tokenizer leaves its word in
    // the first parameter slot and the command empty.
    if (negotiated && m_line.Command.isEmpty() && m_line.Params[3].isEmpty()) {
        if (const CommandRow *row = IrcTables::findIn(IrcTables::extensionCommands, m_line.Params[2])) {
            (this->*row->handler)(user);
            return;
        }
    }
    if (OnUnknownCommand)
        OnUnknownCommand(this, user, m_line.Command, m_line.RawParams);
}

void TIdIRC::dispatchNumeric(TIdIRCUser *user, int numeric)
{
    if (numeric == 5) {
        m_channels.Prefixes.ReadISupport(m_line.RawParams);
        readMonitorSupport();
    }
    const int index = numeric < 1000 ? IrcTables::numericIndex[numeric] : 255;
    if (index == 255) {
        if (OnUnknownCommand)
            OnUnknownCommand(this, user, m_line.Command, m_line.RawParams);
        return;
    }
    const NumericRow &row = IrcTables::numerics[index];
    const quint64 users = m_users.Generation();
    const quint64 channels = m_channels.Generation();
    if (row.before) {
        (this->*row.before)(user);
        if (registryChanged(users, channels))
            return;
    }
    if (row.text != TextKind::None && OnSystem) {
        QByteArray text;
        switch (row.text) {
        case TextKind::Raw:
            text = m_line.RawParams;
            break;
        case TextKind::Format:
            text = fillFormat(row.format, m_line, row.slotList);
            break;
        case TextKind::Fixed:
            text = QByteArray(row.format);
            break;
        case TextKind::Time: {
            const QByteArray &server = m_line.Params[0];
            const bool differs = !nickfold::equals(m_line.Params[3], server);
            const int second = differs ? 3 : 4;
            text = fillFormat(row.format, m_line, S(0, second));
            break;
        }
        case TextKind::None:
            break;
        }
        const QByteArray keyword = row.keyword ? QByteArray(row.keyword) : m_line.Command;
        OnSystem(this, user, numeric, keyword, text);
        if (registryChanged(users, channels))
            return;
    }
    if (row.after)
        (this->*row.after)(user);
}

} // namespace kivo::irc
