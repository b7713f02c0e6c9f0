#include "irc/support/irceventrecorder.h"

#include <initializer_list>

using namespace kivo::irc;

namespace kivo::test {

// The state that the recorder and its handlers share. It is a separate object so that a handler
// needs no pointer to the recorder.
struct IrcEventRecorder::Log
{
    QByteArrayList lines;
    bool keep = true;
    // Grows with every line, also while keep is false, and is never reset; the blanks between
    // parts count, the LF that dump() adds does not.
    qint64 bytes = 0;

    // One line: the parts joined by single blanks.
    void add(std::initializer_list<QByteArrayView> parts)
    {
        QByteArray line;
        for (QByteArrayView p : parts) {
            // The test is on the line so far, so an empty part after the name still adds its
            // blank: "OnPart", "bob", "#chat" and an empty reason give "OnPart bob #chat " with a
            // blank at the end. An expected line in a test has to include it.
            if (!line.isEmpty())
                line += ' ';
            line.append(p.data(), p.size());
        }
        bytes += line.size();
        if (keep)
            lines.append(line);
    }
};

namespace {

using B = const QByteArray &;
using U = TIdIRCUser *;
using C = TIdIRCChannel *;

// The brackets make an empty text visible as "[]" and show blanks at either end, which would be
// hard to see in a line joined by blanks.
QByteArray bracketed(QByteArrayView text)
{
    QByteArray out;
    out.reserve(text.size() + 2);
    out += '[';
    out.append(text.data(), text.size());
    out += ']';
    return out;
}

QByteArray number(qint64 n)
{
    return QByteArray::number(n);
}

// A null user gives an empty text here, not "nil" as in userText(), so a missing user and an empty
// reason look the same in this field.
QByteArray reasonOf(const TIdIRCUser *user)
{
    return user ? user->Reason : QByteArray();
}

QByteArray piped(std::initializer_list<QByteArrayView> parts)
{
    QByteArray out;
    // A flag, where Log::add() tests for an empty line, because an empty first field must keep its
    // place: "" and "1" give "|1". The number of bars is thus fixed for each event, whatever the
    // fields hold.
    bool first = true;
    for (QByteArrayView p : parts) {
        if (!first)
            out += '|';
        first = false;
        out.append(p.data(), p.size());
    }
    return out;
}

} // namespace

QByteArray IrcEventRecorder::userText(const TIdIRCUser *user)
{
    // The order of the tests matters: null first, then a user without a nick, which is shown by
    // its address, as in "srv:irc.example.net".
    if (!user)
        return QByteArrayLiteral("nil");
    return user->Nick.isEmpty() ? QByteArrayLiteral("srv:") + user->Address : user->Nick;
}

QByteArray IrcEventRecorder::channelText(const TIdIRCChannel *channel)
{
    return channel ? channel->Name : QByteArrayLiteral("nil");
}

QByteArray IrcEventRecorder::stateName(TIdIRCState state)
{
    // The enum value is the index, so the names must stand in the order of the enum's values; a
    // new state in the middle needs its name at the same place. A value past the end is written as
    // a number, for instance "irs7", and reads nothing outside the table.
    static const char *const names[] = {"irsDisconnecting", "irsDisconnected", "irsConnecting",
                                        "irsLoggingOn", "irsOnline"};
    return state < std::size(names) ? QByteArray(names[state]) : "irs" + number(state);
}

QByteArray IrcEventRecorder::updateName(TIdIRCChannelUpdateType type)
{
    // Indexed by the enum value like the table in stateName(), with the same need for matching
    // order and the same numeric fallback, such as "cu12".
    static const char *const names[] = {"cuMode", "cuTopic", "cuUser", "cuNames", "cuNick",
                                        "cuJoin", "cuPart",  "cuKick", "cuQuit"};
    return type < std::size(names) ? QByteArray(names[type]) : "cu" + number(type);
}

// What each event writes after its name:
//   OnConnect, OnDisconnect, OnDisconnected, OnUserModeChanged, OnPingPong   (nothing)
//   OnStateChange        the new state's name
//   OnReceive, OnSend    the line
//   OnRaw                user command [content]
//   OnError              user numeric [error]
//   OnNicksInUse         the refused nick
//   OnMessage, OnNotice, OnAction        user channel text
//   OnJoin               user channel
//   OnPart               user channel reason
//   OnJoined             channel
//   OnParted             channel IsJoined EndReason
//   OnKick               user victim channel victim's reason
//   OnKicked             user channel EndReason
//   OnNickChange         user new-nick
//   OnNickChanged        old-nick CurrentNick
//   OnTopic              user channel channel-name topic
//   OnNoTopic            channel content
//   OnQuit, OnAway       user reason
//   OnNames              channel
//   OnInvite             user channel-name
//   OnInviting           nick channel-name
//   OnKill               user victim reason
//   OnWallops            user text
//   OnSystem             user code command [content]
//   OnUnknownCommand     user command [content]
//   OnChannelMode        user channel channel-name [modes]
//   OnUserMode, OnNowAway, OnUnAway      text
//   OnLinks              mask|server|hops|info
//   OnList               rows position last(0/1)
//   OnOp, OnDeop, OnVoice, OnDevoice     setter channel target
//   OnBan, OnUnban       setter channel mask
//   OnCTCPQuery, OnCTCPReply             user channel command [args]
//   OnDCCSend            nick|ip|port|file|size|id
//   OnDCCChat            nick|ip|port
//   OnDCCResume, OnDCCAccept             nick|port|file|position
//   OnChannelUpdate      channel update-name user info
//   OnSocketError, OnHandlerError        the message
//   OnSslErrors          the number of errors
//   OnCapsChanged        the enabled capabilities, blank-separated
//   OnNegotiationNote    the text
//   OnTagMessage         user channel target tags
//   OnAwayChanged        user away(0/1) [away text]
//   OnAccountChanged     user [account]
//   OnHostChanged        user old-address new-address
//   OnRealNameChanged    user [real name]
//   OnInviteNotify       user nick channel-name
//   OnMonitor            nick address online(0/1)
//   OnOwnEcho            target action(0/1) text
//   OnBatch              +ref or -ref, type and parameters
//   OnStsPolicy          port duration
IrcEventRecorder::IrcEventRecorder(TIdIRC &irc, const QByteArrayList &leaveOut)
    : m_log(std::make_shared<Log>())
{
    const std::shared_ptr<Log> log = m_log;
    const auto attach = [&leaveOut](auto &event, const char *name, auto handler) {
        if (!leaveOut.contains(QByteArray(name)))
            event = handler;
    };
    const auto plain = [log](const char *name) { return [log, name](TIdIRC *) { log->add({name}); }; };
    const auto text = [log](const char *name) { return [log, name](TIdIRC *, B t) { log->add({name, t}); }; };
    const auto message = [log](const char *name) {
        return [log, name](TIdIRC *, U u, C c, B t) { log->add({name, userText(u), channelText(c), t}); };
    };
    const auto target = [log](const char *name) {
        return [log, name](TIdIRC *, U u, C c, U t) {
            log->add({name, userText(u), channelText(c), userText(t)});
        };
    };
    const auto mask = [log](const char *name) {
        return [log, name](TIdIRC *, U u, C c, B m) { log->add({name, userText(u), channelText(c), m}); };
    };
    const auto transfer = [log](const char *name) {
        return [log, name](TIdIRC *, B n, B port, B file, B pos) {
            log->add({name, piped({n, port, file, pos})});
        };
    };

    attach(irc.OnConnect, "OnConnect", plain("OnConnect"));
    attach(irc.OnDisconnect, "OnDisconnect", plain("OnDisconnect"));
    attach(irc.OnDisconnected, "OnDisconnected", plain("OnDisconnected"));
    attach(irc.OnUserModeChanged, "OnUserModeChanged", plain("OnUserModeChanged"));
    attach(irc.OnPingPong, "OnPingPong", plain("OnPingPong"));
    attach(irc.OnStateChange, "OnStateChange", [log](TIdIRC *s) {
        log->add({"OnStateChange", stateName(s->State())});
    });
    attach(irc.OnReceive, "OnReceive", text("OnReceive"));
    attach(irc.OnSend, "OnSend", text("OnSend"));
    attach(irc.OnUserMode, "OnUserMode", text("OnUserMode"));
    attach(irc.OnNowAway, "OnNowAway", text("OnNowAway"));
    attach(irc.OnUnAway, "OnUnAway", text("OnUnAway"));
    attach(irc.OnNickChanged, "OnNickChanged", [log](TIdIRC *s, B old) {
        log->add({"OnNickChanged", old, s->CurrentNick()});
    });
    attach(irc.OnRaw, "OnRaw", [log](TIdIRC *, U u, B cmd, B content, bool &) {
        log->add({"OnRaw", userText(u), cmd, bracketed(content)});
    });
    attach(irc.OnError, "OnError", [log](TIdIRC *, U u, B n, B e) {
        log->add({"OnError", userText(u), n, bracketed(e)});
    });
    attach(irc.OnNicksInUse, "OnNicksInUse", [log](TIdIRC *, QByteArray &nick) {
        log->add({"OnNicksInUse", nick});
    });
    attach(irc.OnMessage, "OnMessage", message("OnMessage"));
    attach(irc.OnNotice, "OnNotice", message("OnNotice"));
    attach(irc.OnAction, "OnAction", message("OnAction"));
    attach(irc.OnJoin, "OnJoin", [log](TIdIRC *, U u, C c) {
        log->add({"OnJoin", userText(u), channelText(c)});
    });
    attach(irc.OnPart, "OnPart", [log](TIdIRC *, U u, C c) {
        log->add({"OnPart", userText(u), channelText(c), reasonOf(u)});
    });
    attach(irc.OnJoined, "OnJoined", [log](TIdIRC *, C c) { log->add({"OnJoined", channelText(c)}); });
    attach(irc.OnParted, "OnParted", [log](TIdIRC *, C c) {
        log->add({"OnParted", channelText(c), number(c ? c->IsJoined : 0), number(c ? c->EndReason : 0)});
    });
    attach(irc.OnKick, "OnKick", [log](TIdIRC *, U u, U v, C c) {
        log->add({"OnKick", userText(u), userText(v), channelText(c), reasonOf(v)});
    });
    attach(irc.OnKicked, "OnKicked", [log](TIdIRC *, U u, C c) {
        log->add({"OnKicked", userText(u), channelText(c), number(c ? c->EndReason : 0)});
    });
    attach(irc.OnNickChange, "OnNickChange", [log](TIdIRC *, U u, B n) {
        log->add({"OnNickChange", userText(u), n});
    });
    attach(irc.OnTopic, "OnTopic", [log](TIdIRC *, U u, C c, B n, B t) {
        log->add({"OnTopic", userText(u), channelText(c), n, t});
    });
    attach(irc.OnNoTopic, "OnNoTopic", [log](TIdIRC *, C c, B t) {
        log->add({"OnNoTopic", channelText(c), t});
    });
    attach(irc.OnQuit, "OnQuit", [log](TIdIRC *, U u) { log->add({"OnQuit", userText(u), reasonOf(u)}); });
    attach(irc.OnAway, "OnAway", [log](TIdIRC *, U u) { log->add({"OnAway", userText(u), reasonOf(u)}); });
    attach(irc.OnNames, "OnNames", [log](TIdIRC *, TIdIRCUsers *, C c) {
        log->add({"OnNames", channelText(c)});
    });
    attach(irc.OnInvite, "OnInvite", [log](TIdIRC *, U u, B c) { log->add({"OnInvite", userText(u), c}); });
    attach(irc.OnInviting, "OnInviting", [log](TIdIRC *, B n, B c) { log->add({"OnInviting", n, c}); });
    attach(irc.OnKill, "OnKill", [log](TIdIRC *, U u, B v, B r) { log->add({"OnKill", userText(u), v, r}); });
    attach(irc.OnWallops, "OnWallops", [log](TIdIRC *, U u, B t) {
        log->add({"OnWallops", userText(u), t});
    });
    attach(irc.OnSystem, "OnSystem", [log](TIdIRC *, U u, int code, B cmd, B t) {
        log->add({"OnSystem", userText(u), number(code), cmd, bracketed(t)});
    });
    attach(irc.OnUnknownCommand, "OnUnknownCommand", [log](TIdIRC *, U u, B cmd, B t) {
        log->add({"OnUnknownCommand", userText(u), cmd, bracketed(t)});
    });
    attach(irc.OnChannelMode, "OnChannelMode", [log](TIdIRC *, U u, C c, B n, B m) {
        log->add({"OnChannelMode", userText(u), channelText(c), n, bracketed(m)});
    });
    attach(irc.OnLinks, "OnLinks", [log](TIdIRC *, B m, B s, B h, B i) {
        log->add({"OnLinks", piped({m, s, h, i})});
    });
    attach(irc.OnList, "OnList", [log](TIdIRC *, const QByteArrayList &rows, int position, bool last) {
        log->add({"OnList", number(rows.size()), number(position), number(last)});
    });
    attach(irc.OnOp, "OnOp", target("OnOp"));
    attach(irc.OnDeop, "OnDeop", target("OnDeop"));
    attach(irc.OnVoice, "OnVoice", target("OnVoice"));
    attach(irc.OnDevoice, "OnDevoice", target("OnDevoice"));
    attach(irc.OnBan, "OnBan", mask("OnBan"));
    attach(irc.OnUnban, "OnUnban", mask("OnUnban"));
    attach(irc.OnCTCPQuery, "OnCTCPQuery", [log](TIdIRC *, U u, C c, B cmd, B args, bool &) {
        log->add({"OnCTCPQuery", userText(u), channelText(c), cmd, bracketed(args)});
    });
    attach(irc.OnCTCPReply, "OnCTCPReply", [log](TIdIRC *, U u, C c, B cmd, B args) {
        log->add({"OnCTCPReply", userText(u), channelText(c), cmd, bracketed(args)});
    });
    attach(irc.OnDCCSend, "OnDCCSend", [log](TIdIRC *, B n, B ip, B port, B file, B size, B id) {
        log->add({"OnDCCSend", piped({n, ip, port, file, size, id})});
    });
    attach(irc.OnDCCChat, "OnDCCChat", [log](TIdIRC *, B n, B ip, B port) {
        log->add({"OnDCCChat", piped({n, ip, port})});
    });
    attach(irc.OnDCCResume, "OnDCCResume", transfer("OnDCCResume"));
    attach(irc.OnDCCAccept, "OnDCCAccept", transfer("OnDCCAccept"));
    attach(irc.OnChannelUpdate, "OnChannelUpdate",
           [log](TIdIRCChannel *c, TIdIRCChannelUpdateType type, U u, int info) {
               log->add({"OnChannelUpdate", channelText(c), updateName(type), userText(u), number(info)});
           });
    attach(irc.OnSocketError, "OnSocketError", [log](TIdIRC *, const QString &e) {
        log->add({"OnSocketError", e.toUtf8()});
    });
    attach(irc.OnSslErrors, "OnSslErrors",
           [log](TIdIRC *, const QSslCertificate &, const QList<QSslError> &errors,
                 const kivo::irc::IrcTransport::SslAnswer &answer) {
               log->add({"OnSslErrors", number(errors.size())});
               answer(false);
           });
    attach(irc.OnHandlerError, "OnHandlerError", [log](TIdIRC *, const QString &m) {
        log->add({"OnHandlerError", m.toUtf8()});
    });
    attach(irc.OnCapsChanged, "OnCapsChanged", [log](TIdIRC *s) {
        log->add({"OnCapsChanged", s->EnabledCaps().join(' ')});
    });
    attach(irc.OnNegotiationNote, "OnNegotiationNote", [log](TIdIRC *, const QString &t) {
        log->add({"OnNegotiationNote", t.toUtf8()});
    });
    attach(irc.OnTagMessage, "OnTagMessage", [log](TIdIRC *s, U u, C c, B t) {
        log->add({"OnTagMessage", userText(u), channelText(c), t, s->Tags().ToText()});
    });
    attach(irc.OnAwayChanged, "OnAwayChanged", [log](TIdIRC *, U u) {
        log->add({"OnAwayChanged", userText(u), u && u->IsAway ? "1" : "0", bracketed(reasonOf(u))});
    });
    attach(irc.OnAccountChanged, "OnAccountChanged", [log](TIdIRC *, U u) {
        log->add({"OnAccountChanged", userText(u), bracketed(u ? u->Account() : QByteArray())});
    });
    attach(irc.OnHostChanged, "OnHostChanged", [log](TIdIRC *, U u, B old) {
        log->add({"OnHostChanged", userText(u), old, u ? u->Address : QByteArray()});
    });
    attach(irc.OnRealNameChanged, "OnRealNameChanged", [log](TIdIRC *, U u) {
        log->add({"OnRealNameChanged", userText(u), bracketed(u ? u->RealName() : QByteArray())});
    });
    attach(irc.OnInviteNotify, "OnInviteNotify", [log](TIdIRC *, U u, B nick, B channel) {
        log->add({"OnInviteNotify", userText(u), nick, channel});
    });
    attach(irc.OnMonitor, "OnMonitor", [log](TIdIRC *, B nick, B address, bool online) {
        log->add({"OnMonitor", nick, address, online ? "1" : "0"});
    });
    attach(irc.OnOwnEcho, "OnOwnEcho", [log](TIdIRC *, B target, B text, bool action) {
        log->add({"OnOwnEcho", target, action ? "1" : "0", text});
    });
    attach(irc.OnBatch, "OnBatch", [log](TIdIRC *s, B ref, bool start) {
        const TIdIRC::Batch *b = s->FindBatch(ref);
        const QByteArray sign = QByteArray(start ? "+" : "-") + ref;
        log->add({"OnBatch", sign, b ? b->Type : QByteArray(), b ? b->Params.join(' ') : QByteArray()});
    });
    attach(irc.OnStsPolicy, "OnStsPolicy", [log](TIdIRC *, int port, qint64 duration, bool &) {
        log->add({"OnStsPolicy", number(port), number(duration)});
    });
}

// Returns a copy, which later events do not change.
QByteArrayList IrcEventRecorder::lines() const
{
    return m_log->lines;
}

QByteArrayList IrcEventRecorder::take()
{
    QByteArrayList out;
    // The swap hands over the stored lines and leaves an empty list in the log, so the handlers go
    // on adding to the same object.
    out.swap(m_log->lines);
    return out;
}

void IrcEventRecorder::clear()
{
    m_log->lines.clear();
}

// Compares whole lines: "OnJoin bob" does not find "OnJoin bob #chat". For a part of a line use
// of() or linesStartingWith().
bool IrcEventRecorder::has(QByteArrayView line) const
{
    for (const QByteArray &l : m_log->lines)
        if (l == line)
            return true;
    return false;
}

QByteArrayList IrcEventRecorder::of(QByteArrayView event) const
{
    QByteArrayList out;
    for (const QByteArray &l : m_log->lines) {
        // An event without arguments still gives one empty entry, so the size of the result is the
        // number of times the event was recorded.
        if (l == event)
            out.append(QByteArray());
        else if (l.size() > event.size() && l.startsWith(event) && l[event.size()] == ' ')
            out.append(l.mid(event.size() + 1));
    }
    return out;
}

// A plain prefix test without a check for the end of the name: "OnJoin" also finds the "OnJoined"
// lines, which of("OnJoin") passes over because an 'e' and not a blank follows.
QByteArrayList IrcEventRecorder::linesStartingWith(QByteArrayView prefix) const
{
    QByteArrayList out;
    for (const QByteArray &l : m_log->lines)
        if (l.startsWith(prefix))
            out.append(l);
    return out;
}

QByteArray IrcEventRecorder::dump() const
{
    QByteArray out;
    for (const QByteArray &l : m_log->lines)
        out += l + '\n';
    return out;
}

// Goes through the same add() as the events, so a note counts towards bytesFormatted() and is
// dropped while lines are not kept.
void IrcEventRecorder::note(const QByteArray &line)
{
    m_log->add({line});
}

void IrcEventRecorder::setKeepLines(bool keep)
{
    // Affects only lines added from now on; those already stored stay until take() or clear().
    m_log->keep = keep;
}

qint64 IrcEventRecorder::bytesFormatted() const
{
    return m_log->bytes;
}

} // namespace kivo::test
