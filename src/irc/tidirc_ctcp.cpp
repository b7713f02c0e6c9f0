// CTCP query and reply decoding, built-in replies, DCC request decoding.
#include "irc/tidirc.h"

#include "irc/ctcp.h"

#include <QLocale>

#include <array>
#include <cstring>

namespace kivo::irc {

namespace {

enum class CtcpKind : quint8 {
    Action,
    Sound,
    Ping,
    Finger,
    UserInfo,
    Version,
    ClientInfo,
    Time,
    Error,
    Dcc,
    Other
};

struct CtcpRow
{
    const char *command;
    CtcpKind kind;
};

constexpr std::array<CtcpRow, 10> kCtcpTable{{
    {"ACTION", CtcpKind::Action},
    {"SOUND", CtcpKind::Sound},
    {"PING", CtcpKind::Ping},
    {"FINGER", CtcpKind::Finger},
    {"USERINFO", CtcpKind::UserInfo},
    {"VERSION", CtcpKind::Version},
    {"CLIENTINFO", CtcpKind::ClientInfo},
    {"TIME", CtcpKind::Time},
    {"ERROR", CtcpKind::Error},
    {"DCC", CtcpKind::Dcc},
}};

enum class DccKind : quint8 { Send, Chat, Resume, Accept, None };

struct DccRow
{
    const char *request;
    DccKind kind;
    int minItems; // items a request needs before it is passed on (the rest may be empty)
};

constexpr std::array<DccRow, 4> kDccTable{{
    {"SEND", DccKind::Send, 4},     // SEND name ip port [size [id]]
    {"CHAT", DccKind::Chat, 4},     // CHAT chat ip port
    {"RESUME", DccKind::Resume, 3}, // RESUME name port [position]
    {"ACCEPT", DccKind::Accept, 3}, // ACCEPT name port [position]
}};

template<typename Row, std::size_t N>
const Row *lookup(const std::array<Row, N> &table, const QByteArray &key, const char *Row::*field)
{
    for (const Row &row : table) {
        if (key == row.*field)
            return &row;
    }
    return nullptr;
}

// Gives back a decoder's hold unless the registry was emptied meanwhile.
struct Hold
{
    TIdIRCUsers &users;
    TIdIRCUser *user;
    quint64 generation;
    ~Hold()
    {
        if (user && users.Generation() == generation)
            users.Remove(user);
    }
};

} // namespace

void TIdIRC::DecodeCtcpQuery()
{
    const ctcp::Split parts = ctcp::split(m_line.Params[3]);
    // Kept: a handler may overwrite the current-message fields.
    const QByteArray senderNick = m_line.SenderNick;
    TIdIRCUser *user = m_users.Add(senderNick, m_line.SenderAddress);
    Hold hold{m_users, user, m_users.Generation()};
    TIdIRCChannel *channel = m_channels.Find(m_line.Params[2]);
    const CtcpRow *row = lookup(kCtcpTable, parts.command, &CtcpRow::command);
    const CtcpKind kind = row ? row->kind : CtcpKind::Other;

    if (kind == CtcpKind::Action) {
        if (OnAction)
            OnAction(this, user, channel, parts.args);
        return;
    }
    if (kind == CtcpKind::Dcc) {
        DecodeDcc(parts.args);
        return;
    }
    bool suppress = false;
    if (OnCTCPQuery)
        OnCTCPQuery(this, user, channel, parts.command, parts.args, suppress);
    // No reply to a query without a sender nick: there is no one to send it to.
    if (suppress || senderNick.isEmpty())
        return;
    switch (kind) {
    case CtcpKind::Ping:
        SendCtcpReply(senderNick, parts.command, parts.args);
        break;
    case CtcpKind::Finger:
        SendCtcpReply(senderNick, parts.command, Replies.Finger);
        break;
    case CtcpKind::UserInfo:
        SendCtcpReply(senderNick, parts.command, Replies.UserInfo);
        break;
    case CtcpKind::Version:
        SendCtcpReply(senderNick, parts.command, Replies.Version);
        break;
    case CtcpKind::ClientInfo:
        SendCtcpReply(senderNick, parts.command, Replies.ClientInfo);
        break;
    case CtcpKind::Time: {
        const QString now =
            QLocale::system().toString(Now ? Now() : QDateTime::currentDateTime(), QLocale::ShortFormat);
        SendCtcpReply(senderNick, parts.command, QByteArray("Local time is " + now.toUtf8()));
        break;
    }
    default:
        break;
    }
}

void TIdIRC::DecodeCtcpReply()
{
    const ctcp::Split parts = ctcp::split(m_line.Params[3]);
    TIdIRCUser *user = m_users.Add(m_line.SenderNick, m_line.SenderAddress);
    Hold hold{m_users, user, m_users.Generation()};
    // A DCC request inside a NOTICE is dropped.
    if (parts.command == "DCC" || !OnCTCPReply)
        return;
    OnCTCPReply(this, user, m_channels.Find(m_line.Params[2]), parts.command, parts.args);
}

void TIdIRC::DecodeDcc(const QByteArray &args)
{
    QByteArrayList items = ctcp::words(args);
    if (items.size() == 5)
        items.append(QByteArrayLiteral("0")); // an offer without an id
    if (items.isEmpty())
        return;
    const DccRow *row = lookup(kDccTable, items[0], &DccRow::request);
    // A request too short to name what it is about is dropped; later values it lacks
    // (size, id, position) reach the event empty.
    if (!row || items.size() < row->minItems)
        return;
    while (items.size() < 6)
        items.append(QByteArray());
    const QByteArray nick = m_line.SenderNick;
    switch (row->kind) {
    case DccKind::Send:
        if (OnDCCSend)
            OnDCCSend(this, nick, items[2], items[3], items[1], items[4], items[5]);
        break;
    case DccKind::Chat:
        if (OnDCCChat)
            OnDCCChat(this, nick, items[2], items[3]);
        break;
    case DccKind::Resume:
        if (OnDCCResume)
            OnDCCResume(this, nick, items[2], items[1], items[3]);
        break;
    case DccKind::Accept:
        if (OnDCCAccept)
            OnDCCAccept(this, nick, items[2], items[1], items[3]);
        break;
    case DccKind::None:
        break;
    }
}

} // namespace kivo::irc
