// Engine events: which window a line goes to, what changes in its nick list and mode fields,
// which script events, sounds and notices follow. The texts themselves come from EventTexts.
#include "server/core/tservwin.h"

#include "base/consolesink.h"
#include "base/scriptcalls.h"
#include "conversation/core/tchatwin.h"
#include "conversation/core/tquerywin.h"
#include "irc/nickfold.h"
#include "settings/settings.h"
#include "textview/core/formatcodes.h"
#include "textview/core/textdecoding.h"

#include <QDateTime>
#include <QHash>

#include <algorithm>

namespace kivo::server {

using irc::TIdIRC;
using irc::TIdIRCChannel;
using irc::TIdIRCUser;

namespace {

QByteArray nameOf(const TIdIRCChannel *channel)
{
    return channel ? channel->Name : QByteArray();
}

bool isChannelName(const QByteArray &name, const QByteArray &types)
{
    return !name.isEmpty() && types.contains(name[0]) && !name.contains(' ') && !name.contains(',');
}

} // namespace

void TservWin::bindEngineEvents()
{
    using B = const QByteArray &;
    // Connection (the connection manager).
    IRC.OnConnect = [this](TIdIRC *) { m_connection.engineConnected(); };
    IRC.OnSocketError = [this](TIdIRC *, const QString &error) {
        m_connection.engineConnectFailed(encode(error));
    };
    IRC.OnDisconnected = [this](TIdIRC *) { m_connection.engineDisconnected(); };
    IRC.OnSend = [this](TIdIRC *, B line) { m_connection.lineSent(line); };
    IRC.OnSslErrors = [this](TIdIRC *, const QSslCertificate &peer, const QList<QSslError> &errors,
                             irc::IrcTransport::SslAnswer answer) {
        onCertificateProblems(peer, errors, std::move(answer));
    };
    IRC.OnReceive = [this](TIdIRC *, B) { setCaptionFromConnection(); };
    IRC.OnHandlerError = [this](TIdIRC *, const QString &message) {
        writeConsole("[ERROR]: " + encode(message));
    };
    IRC.OnNegotiationNote = [this](TIdIRC *, const QString &text) {
        AddLine("[CONNECTION]: " + encode(text));
    };
    IRC.OnStateChange = [this](TIdIRC *engine) {
        if (engine->State() == irc::irsConnecting) {
            ++m_connectionCount;
            m_serverParamLines = 0;
            m_serverParamsCapped = false;
            applyServerLogin();
        }
    };
    // Raw lines and numerics (tservwin_numerics.cpp).
    IRC.OnRaw = [this](TIdIRC *, TIdIRCUser *u, B command, B content, bool &suppress) {
        onRaw(u, command, content, suppress);
    };
    IRC.OnSystem = [this](TIdIRC *, TIdIRCUser *u, int code, B keyword, B content) {
        onSystem(u, code, keyword, content);
    };
    IRC.OnList = [this](TIdIRC *, const QByteArrayList &rows, int position, bool last) {
        onList(rows, position, last);
    };
    // Conversation.
    IRC.OnMessage = [this](TIdIRC *, TIdIRCUser *u, TIdIRCChannel *c, B text) { onMessage(u, c, text); };
    IRC.OnAction = [this](TIdIRC *, TIdIRCUser *u, TIdIRCChannel *c, B text) { onAction(u, c, text); };
    IRC.OnNotice = [this](TIdIRC *, TIdIRCUser *u, TIdIRCChannel *, B text) { onNotice(u, text); };
    IRC.OnJoin = [this](TIdIRC *, TIdIRCUser *u, TIdIRCChannel *c) { onJoin(u, c); };
    IRC.OnJoined = [this](TIdIRC *, TIdIRCChannel *c) { onJoined(c); };
    IRC.OnPart = [this](TIdIRC *, TIdIRCUser *u, TIdIRCChannel *c) { onPart(u, c); };
    IRC.OnParted = [this](TIdIRC *, TIdIRCChannel *c) { onParted(c); };
    IRC.OnKick = [this](TIdIRC *, TIdIRCUser *u, TIdIRCUser *victim, TIdIRCChannel *c) {
        onKick(u, victim, c);
    };
    IRC.OnKicked = [this](TIdIRC *, TIdIRCUser *u, TIdIRCChannel *c) { onKicked(u, c); };
    IRC.OnQuit = [this](TIdIRC *, TIdIRCUser *u) { onQuit(u); };
    IRC.OnKill = [this](TIdIRC *, TIdIRCUser *u, B victim, B reason) { onKill(u, victim, reason); };
    IRC.OnNickChange = [this](TIdIRC *, TIdIRCUser *u, B newNick) { onNickChange(u, newNick); };
    IRC.OnNickChanged = [this](TIdIRC *, B oldNick) {
        // Our own nick: told as a change of a user who carries the old nick.
        TIdIRCUser self;
        self.Nick = oldNick;
        self.Address = IRC.OwnUser() ? IRC.OwnUser()->Address : QByteArray();
        onNickChange(&self, IRC.CurrentNick());
        setCaptionFromConnection();
    };
    IRC.OnTopic = [this](TIdIRC *, TIdIRCUser *u, TIdIRCChannel *, B name, B topic) {
        onTopic(u, name, topic);
    };
    IRC.OnNoTopic = [this](TIdIRC *, TIdIRCChannel *c, B) { onNoTopic(c); };
    IRC.OnNames = [this](TIdIRC *, irc::TIdIRCUsers *, TIdIRCChannel *c) { onNames(c); };
    IRC.OnChannelMode = [this](TIdIRC *, TIdIRCUser *u, TIdIRCChannel *c, B, B modes) {
        onChannelMode(u, c, modes);
    };
    IRC.OnUserMode = [this](TIdIRC *, B modes) {
        if (Settings().showmodemsg)
            AddLine(m_texts.UserMode(IRC.GetNick(), modes));
    };
    IRC.OnInvite = [this](TIdIRC *, TIdIRCUser *u, B channel) { onInvite(u, channel); };
    IRC.OnError = [this](TIdIRC *, TIdIRCUser *, B, B error) { AddLine("[ERROR]: " + error); };
    IRC.OnNickInUseQuestion = [this](TIdIRC *, B nick) {
        AddLine("\00303* Nick (" + nick + ") is in use.");
        // Asked without waiting; the engine holds the registration until the answer.
        std::weak_ptr<bool> alive = m_alive;
        m_prompts->askNewNick(*this, nick, [this, alive](std::optional<QByteArray> answer) {
            if (const auto a = alive.lock(); a && *a)
                IRC.AnswerNickInUse(answer.value_or(QByteArray()));
        });
    };
    // CTCP and DCC.
    IRC.OnCTCPQuery = [this](TIdIRC *, TIdIRCUser *u, TIdIRCChannel *c, B command, B args, bool &suppress) {
        onCtcpQuery(u, c, command, args, suppress);
    };
    IRC.OnCTCPReply = [this](TIdIRC *, TIdIRCUser *u, TIdIRCChannel *, B command, B args) {
        AddLine(m_texts.CtcpReply(u ? u->Nick : QByteArray(), command, decodeReceived(args)));
    };
    IRC.OnDCCSend = [this](TIdIRC *, B nick, B ip, B port, B file, B size, B id) {
        onDcc({DccRequest::Kind::Send, nick, ip, port, file, size, id, {}});
    };
    IRC.OnDCCChat = [this](TIdIRC *, B nick, B ip, B port) {
        onDcc({DccRequest::Kind::Chat, nick, ip, port, {}, {}, {}, {}});
    };
    IRC.OnDCCResume = [this](TIdIRC *, B nick, B port, B file, B position) {
        onDcc({DccRequest::Kind::Resume, nick, {}, port, file, {}, {}, position});
    };
    IRC.OnDCCAccept = [this](TIdIRC *, B nick, B port, B file, B position) {
        onDcc({DccRequest::Kind::Accept, nick, {}, port, file, {}, {}, position});
    };
    bindExtensionEvents();
}

QByteArray TservWin::ScriptServerParam(const QByteArray &name) const
{
    if (name.compare("*CAPS", Qt::CaseInsensitive) == 0)
        return IRC.EnabledCaps().join(' ');
    if (name.size() > 5 && name.first(5).compare("*TAG:", Qt::CaseInsensitive) == 0)
        return IRC.HandlingLine() ? IRC.Tags().Value(name.mid(5)) : QByteArray();
    return GetServerParam(name);
}

void TservWin::applyServerLogin()
{
    IRC.SaslMechanism.clear();
    IRC.SaslAccount.clear();
    IRC.SaslPassword.clear();
    IRC.SaslRequired = false;
    IRC.ClientCertificate.reset();
    IRC.ClientKey.reset();
    const std::optional<ServerEntry> entry =
        m_env.ServerEntryFor ? m_env.ServerEntryFor(IRC.Host, IRC.Port) : std::nullopt;
    // The entry's server password goes out as PASS, unless the window was given one of its
    // own; it never follows the window to a host and port the entry is not for.
    if (m_passwordFromEntry) {
        IRC.Password.clear();
        m_passwordFromEntry = false;
    }
    if (entry && !entry->password.isEmpty() && IRC.Password.isEmpty()) {
        IRC.Password = entry->password.toUtf8();
        m_passwordFromEntry = true;
    }
    if (!entry || entry->saslMechanism.isEmpty())
        return;
    IRC.SaslMechanism = entry->saslMechanism.toLatin1();
    IRC.SaslAccount = entry->saslAccount.toUtf8();
    IRC.SaslPassword = entry->saslPassword.toUtf8();
    IRC.SaslRequired = entry->saslRequired;
    if (entry->clientCertificate.isEmpty())
        return;
    QString error;
    QSslCertificate certificate;
    QSslKey key;
    if (!TIdIRC::ReadClientCertificate(entry->clientCertificate, certificate, key, error)) {
        AddLine("[CONNECTION]: " + encode(error));
        return;
    }
    IRC.ClientCertificate = certificate;
    IRC.ClientKey = key;
}

void TservWin::unbindEngineEvents()
{
    IRC.OnConnect = nullptr;
    IRC.OnSocketError = nullptr;
    IRC.OnDisconnect = nullptr;
    IRC.OnDisconnected = nullptr;
    IRC.OnSend = nullptr;
    IRC.OnSslErrors = nullptr;
    IRC.OnReceive = nullptr;
    IRC.OnHandlerError = nullptr;
    IRC.OnNegotiationNote = nullptr;
    IRC.OnStateChange = nullptr;
    IRC.OnRaw = nullptr;
    IRC.OnSystem = nullptr;
    IRC.OnList = nullptr;
    IRC.OnMessage = nullptr;
    IRC.OnAction = nullptr;
    IRC.OnNotice = nullptr;
    IRC.OnJoin = nullptr;
    IRC.OnJoined = nullptr;
    IRC.OnPart = nullptr;
    IRC.OnParted = nullptr;
    IRC.OnKick = nullptr;
    IRC.OnKicked = nullptr;
    IRC.OnQuit = nullptr;
    IRC.OnKill = nullptr;
    IRC.OnNickChange = nullptr;
    IRC.OnNickChanged = nullptr;
    IRC.OnTopic = nullptr;
    IRC.OnNoTopic = nullptr;
    IRC.OnNames = nullptr;
    IRC.OnChannelMode = nullptr;
    IRC.OnUserMode = nullptr;
    IRC.OnInvite = nullptr;
    IRC.OnError = nullptr;
    IRC.OnNickInUseQuestion = nullptr;
    IRC.OnCTCPQuery = nullptr;
    IRC.OnCTCPReply = nullptr;
    IRC.OnDCCSend = nullptr;
    IRC.OnDCCChat = nullptr;
    IRC.OnDCCResume = nullptr;
    IRC.OnDCCAccept = nullptr;
    unbindExtensionEvents();
}

// ---- helpers ----

QByteArray TservWin::decodeReceived(const QByteArray &text) const
{
    const settings &s = Settings();
    if (s.parseutf8 && s.parseiso2022jp && LooksLikeIso2022Jp(text))
        return DecodeIso2022Jp(text);
    return text;
}

bool TservWin::ignored(const QByteArray &nick, const QByteArray &address) const
{
    return m_env.Checks.ignores && m_env.Checks.ignores->IsIgnored(nick, address);
}

bool TservWin::isActive(const ChildWindow *window) const
{
    return m_env.Windows && m_env.Windows->active() == window;
}

void TservWin::markUnread(ConversationWindow &window, const QString &text)
{
    if (!isActive(&window))
        window.setNodeText(text);
}

void TservWin::beepRule()
{
    if (Settings().beep_on_msg && m_services->isApplicationMinimized())
        m_services->beep();
}

// ---- messages ----

void TservWin::onMessage(TIdIRCUser *user, TIdIRCChannel *channel, const QByteArray &content)
{
    if (ignored(user->Nick, user->Address))
        return;
    const QByteArray text = decodeReceived(content);
    if (channel) {
        Tchatwin *window = FindChannelWindow(channel->Name);
        if (!window || !noteSeen(channel->Name))
            return;
        window->AddMessageLine(user->Nick, text);
        markUnread(*window, QStringLiteral("* ") + decode(channel->Name));
        if (IRC.CurrentBatchType().endsWith("chathistory"))
            return; // said earlier: no script event, no beep
        const QString messageEvent = QStringLiteral("onMessage");
        if (scripted(messageEvent))
            raise(messageEvent, {decode(channel->Name), decode(user->Nick), decode(text)});
        beepRule();
        return;
    }
    TQueryWin *query = FindQueryWindow(user->Nick, user->Address);
    if (!query)
        query = openQueryWindow(user->Nick, user->Address);
    query->AddMessageLine(user->Nick, text);
    query->Nick = user->Nick;
    query->UpdateCaption();
    markUnread(*query, QStringLiteral("* q: ") + decode(user->Nick));
    raise(QStringLiteral("onQuery"), {decode(user->Nick), decode(text)});
}

void TservWin::onAction(TIdIRCUser *user, TIdIRCChannel *channel, const QByteArray &content)
{
    if (ignored(user->Nick, user->Address))
        return;
    const QByteArray text = decodeReceived(content);
    const QString actionEvent = QStringLiteral("onAction");
    if (scripted(actionEvent))
        raise(actionEvent, {decode(nameOf(channel)), decode(user->Nick), decode(text)});
    if (channel) {
        if (Tchatwin *window = FindChannelWindow(channel->Name); window && noteSeen(channel->Name)) {
            window->AddActionLine(user->Nick, text);
            markUnread(*window, QStringLiteral("* ") + decode(channel->Name));
            beepRule();
        }
        return;
    }
    TQueryWin *query = FindQueryWindow(user->Nick, user->Address);
    if (!query)
        query = openQueryWindow(user->Nick, user->Address);
    query->AddActionLine(user->Nick, text);
    query->Nick = user->Nick;
    query->UpdateCaption();
    markUnread(*query, QStringLiteral("* q: ") + decode(user->Nick));
}

void TservWin::onNotice(TIdIRCUser *user, const QByteArray &content)
{
    if (ignored(user->Nick, user->Address))
        return;
    const QByteArray text = decodeReceived(content);
    raise(QStringLiteral("onNotice"), {decode(user->Nick), decode(text)});
    m_services->AddNotice(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")), user->Nick,
                          decode(StripCodes(text)));
    m_services->beep();
    const QByteArray line = m_texts.Notice(user->Nick, text);
    AddLine(line);
    if (m_env.Windows && m_env.Windows->active() &&
        m_env.Windows->active()->WindowKind() == ChildWindow::Kind::Channel) {
        if (auto *active = dynamic_cast<Tchatwin *>(m_env.Windows->active()))
            active->AddLine(line);
    }
}

void TservWin::onCtcpQuery(TIdIRCUser *user, TIdIRCChannel *channel, const QByteArray &command,
                           const QByteArray &args, bool &suppress)
{
    // An ignored sender gets no reply at all, and the scripts do not hear of it.
    if (ignored(user->Nick, user->Address)) {
        suppress = true;
        return;
    }
    // Replies are limited: a CTCP flood must not make us flood ourselves off the server.
    // Dropped queries reach no script either; one console line tells of each burst.
    const auto verdict = m_ctcpReplies.Reply(user->Nick, IRC.Now().toMSecsSinceEpoch());
    if (verdict != CtcpReplyLimit::Verdict::Send) {
        suppress = true;
        if (verdict == CtcpReplyLimit::Verdict::DropFirstOfBurst)
            writeConsole("[" + encode(ServerHost()) + "] CTCP flood: replies are dropped for a while (" +
                         command + " from " + user->Nick + ")");
        return;
    }
    const QString reply = m_services->callScriptForText(
        QStringLiteral("onCTCP"), {handleText(), decode(user->Nick), decode(nameOf(channel)), decode(command),
                                   decode(decodeReceived(args))});
    if (reply.isEmpty())
        return;
    IRC.SendCtcpReply(user->Nick, command, encode(reply));
    suppress = true;
}

void TservWin::onDcc(const DccRequest &request)
{
    const bool offer = request.kind == DccRequest::Kind::Send || request.kind == DccRequest::Kind::Chat;
    if (offer && ignored(request.nick, QByteArray()))
        return;
    DccRequest withAddress = request;
    if (const irc::TIdIRCUser *user = IRC.Users().Find(request.nick))
        withAddress.senderAddress = user->Address;
    m_services->dccRequestReceived(*this, withAddress);
}

// ---- joins and parts ----

void TservWin::onJoin(TIdIRCUser *user, TIdIRCChannel *channel)
{
    const QByteArray name = channel ? channel->Name : IRC.Params(2);
    raise(QStringLiteral("onJoin"), {decode(name), decode(user->Nick)});
    Tchatwin *window = FindChannelWindow(name);
    if (!window)
        return;
    if (NetBatch *netjoin = currentNetBatch(true)) {
        if (window->AddNick(user->Nick))
            netjoin->nicks[name.toLower()].append(user->Nick);
        return;
    }
    if (Settings().showjoinmsg)
        window->AddLine(m_texts.Join(user->Nick, name));
    window->AddNick(user->Nick);
}

void TservWin::onJoined(TIdIRCChannel *channel)
{
    Tchatwin *window = FindChannelWindow(channel->Name);
    if (!window)
        window = openChannelWindow(channel);
    window->AddLine(m_texts.OwnJoinWelcome(channel->Name));
    fetchHistory(channel->Name);
    if (Settings().dowho) {
        window->AddLine(m_texts.WhoRequest());
        IRC.SendLine(QByteArray("WHO " + channel->Name));
    }
    AddLine("Joining of channel " + channel->Name + " succesfully completed.");
    m_services->conversationActivated(*this, *window);
    m_services->channelScriptMenu(*window);
}

Tchatwin *TservWin::openChannelWindow(TIdIRCChannel *channel)
{
    auto *window = new Tchatwin(*this, channel->Name);
    window->Topic = channel->Topic;
    window->UpdateCaption();
    m_channels.push_back(window);
    registerConversation(window);
    if (Settings().keepwindowstate && !window->LoadKeptText())
        writeConsole("[stateload]: no state available..");
    playSound(Settings().on_join);
    return window;
}

void TservWin::onPart(TIdIRCUser *user, TIdIRCChannel *channel)
{
    const QByteArray name = channel ? channel->Name : IRC.Params(2);
    const QByteArray reason = decodeReceived(user->Reason);
    raise(QStringLiteral("onPart"), {decode(name), decode(user->Nick), decode(reason)});
    playSound(Settings().on_part);
    Tchatwin *window = FindChannelWindow(name);
    if (!window)
        return;
    if (Settings().showpartmsg)
        window->AddLine(m_texts.Part(user->Nick, name, reason));
    window->RemoveNick(user);
}

void TservWin::onParted(TIdIRCChannel *channel)
{
    AddLine("You parted channel " + channel->Name);
    if (Tchatwin *window = FindChannelWindow(channel->Name))
        closeConversation(*window);
}

void TservWin::onKick(TIdIRCUser *kicker, TIdIRCUser *victim, TIdIRCChannel *channel)
{
    const QByteArray name = channel ? channel->Name : IRC.Params(2);
    Tchatwin *window = FindChannelWindow(name);
    if (!window)
        return;
    const QByteArray reason = decodeReceived(kicker->Reason);
    if (Settings().showmiscmsg)
        window->AddLine(m_texts.Kick(victim->Nick, kicker->Nick, reason));
    window->RemoveNick(victim);
    raise(QStringLiteral("onKick"),
          {decode(name), decode(victim->Nick), decode(kicker->Nick), decode(reason)});
}

void TservWin::onKicked(TIdIRCUser *kicker, TIdIRCChannel *channel)
{
    Tchatwin *window = FindChannelWindow(channel->Name);
    if (!window)
        return;
    const QByteArray reason = decodeReceived(kicker->Reason);
    AddLine(m_texts.Kicked(channel->Name, kicker->Nick, reason));
    if (Settings().autorejoin) {
        AddLine("* Auto-rejoining " + channel->Name);
        IRC.SendJoin(channel->Name);
    } else {
        closeConversation(*window);
    }
    raise(QStringLiteral("onKick"),
          {decode(channel->Name), decode(IRC.CurrentNick()), decode(kicker->Nick), decode(reason)});
}

void TservWin::onQuit(TIdIRCUser *user)
{
    const QByteArray reason = decodeReceived(user->Reason);
    NetBatch *netsplit = currentNetBatch(false);
    for (Tchatwin *window : std::vector<Tchatwin *>(m_channels)) {
        if (!window->RemoveNick(user))
            continue;
        if (netsplit)
            netsplit->nicks[window->ChannelName.toLower()].append(user->Nick);
        else if (Settings().showquitmsg)
            window->AddLine(m_texts.Quit(user->Nick, reason));
    }
    raise(QStringLiteral("onQuit"), {decode(user->Nick), decode(reason)});
    playSound(Settings().on_quit);
    // Only a QUIT of our own ends this connection; another user's leaves it as it is.
    if (user->Nick == IRC.CurrentNick())
        m_connection.setQuitSeen();
}

void TservWin::onKill(TIdIRCUser *killer, const QByteArray &victim, const QByteArray &reason)
{
    const QByteArray text = decodeReceived(reason);
    for (Tchatwin *window : m_channels) {
        window->AddLine(m_texts.Kill(victim, text, killer->Nick));
        window->RemoveNick(QByteArrayView(victim));
    }
}

void TservWin::onNickChange(TIdIRCUser *user, const QByteArray &newNick)
{
    const QByteArray oldNick = user->Nick;
    raise(QStringLiteral("onNickChange"), {decode(oldNick), decode(newNick)});
    const bool show = Settings().showmiscmsg;
    for (TQueryWin *query : m_queries) {
        if (irc::nickfold::equals(query->Nick, oldNick)) {
            query->Nick = newNick;
            query->UpdateCaption();
            if (show)
                query->AddLine(m_texts.Nick(oldNick, newNick));
            break;
        }
    }
    for (Tchatwin *window : m_channels) {
        if (window->RenameNick(QByteArrayView(oldNick), newNick) && show)
            window->AddLine(m_texts.Nick(oldNick, newNick));
    }
}

// ---- topics, names, modes ----

void TservWin::onTopic(TIdIRCUser *user, const QByteArray &channel, const QByteArray &topic)
{
    Tchatwin *window = FindChannelWindow(channel);
    if (!window)
        return;
    const QByteArray text = decodeReceived(topic);
    window->SetTopicText(text);
    window->UpdateCaption();
    window->AddLine(m_texts.TopicIs(text));
    window->AddLine(
        m_texts.TopicSetBy(user ? user->Nick : QByteArray(), user ? user->Address : QByteArray()));
}

void TservWin::onNoTopic(TIdIRCChannel *channel)
{
    if (Tchatwin *window = channel ? FindChannelWindow(channel->Name) : nullptr)
        window->AddLine(m_texts.NoTopic());
}

void TservWin::onNames(TIdIRCChannel *channel)
{
    Tchatwin *window = channel ? FindChannelWindow(channel->Name) : nullptr;
    if (!window)
        return;
    // Voiced members keep their mark too: the names reply says who they are.
    window->SetNames(channel->Names, channel->Prefixes());
    applyAwayFlags(*window, *channel);
}

void TservWin::onChannelMode(TIdIRCUser *setter, TIdIRCChannel *channel, const QByteArray &modes)
{
    if (!channel)
        return;
    if (setter) {
        raise(QStringLiteral("onModeChange"),
              {decode(channel->Name), decode(setter->Nick), decode(setter->Address), decode(modes)});
    }
    Tchatwin *window = FindChannelWindow(channel->Name);
    if (!window)
        return;
    if (Settings().showmodemsg) {
        window->AddLine(m_texts.ChannelMode(channel->Name, modes, setter ? &setter->Nick : nullptr,
                                            setter ? setter->Address : QByteArray()));
    }
    applyChannelModes(*window, *channel, modes);
}

// Walks "letters param1 param2 ..." of a mode change: nick prefixes, the channel's mode flags,
// key, limit and flood rule.
//
// Nick prefixes follow the server's PREFIX as the engine keeps it: a member keeps every rank
// they hold and shows the highest, so taking the operator rank of an operator with voice
// leaves the voice shown. The engine applies the change after this walk, so the walk keeps
// the flags it has changed so far.
//
// Which other letters take a parameter: the server's CHANMODES (lists, always-parameter,
// parameter-when-set) when it sent one, else the list modes b, e and I. A letter that takes a
// parameter consumes it even when nothing is shown for it, so the letters after it meet their
// own parameters.
void TservWin::applyChannelModes(Tchatwin &window, const TIdIRCChannel &channel, const QByteArray &modes)
{
    const QByteArrayList parts = modes.split(' ');
    const QByteArray letters = parts.value(0);
    const QByteArray own = IRC.CurrentNick();
    const settings &s = Settings();
    QByteArrayList chanModes = GetServerParam("CHANMODES").split(',');
    if (chanModes.size() < 4)
        chanModes = {"beI", "k", "l", {}};
    const auto param = [&parts](int c) { return parts.value(c); };
    const irc::MemberPrefixes &table = channel.Prefixes();
    QHash<QByteArray, int> changed; // member flags after the letters walked so far
    bool adding = false;
    int c = 1;
    for (const char letter : letters) {
        if (letter == '+' || letter == '-') {
            adding = letter == '+';
            continue;
        }
        if (const int flag = table.FlagOfMode(letter)) {
            const QByteArray nick = param(c++);
            auto it = changed.find(nick);
            if (it == changed.end())
                it = changed.insert(nick, std::max(0, channel.Names.FlagsOf(nick)));
            *it = adding ? (*it | flag) : (*it & ~flag);
            const char shown = table.HighestSymbol(*it);
            window.SetNickPrefix(nick, shown ? QByteArrayView(&shown, 1) : QByteArrayView());
            if (nick == own) {
                if (letter == 'o')
                    playSound(adding ? s.on_ops : s.on_deops);
                else if (letter == 'v')
                    playSound(adding ? s.on_voice : s.on_devoice);
            }
            continue;
        }
        switch (letter) {
        case 't':
        case 'n':
        case 'i':
        case 'm':
        case 'p':
        case 's':
        case 'R':
        case 'C':
        case 'O':
        case 'M':
        case 'N':
            window.SetModeFlag(letter, adding);
            break;
        case 'k':
            window.SetModeFlag('k', adding);
            window.ChannelKey = adding ? param(c) : QByteArray();
            ++c;
            break;
        case 'l':
            window.SetModeFlag('l', adding);
            if (adding)
                window.UserLimit = param(c++).toInt();
            break;
        case 'f':
            window.SetModeFlag('f', adding);
            if (adding)
                window.FloodRule = param(c++);
            break;
        default:
            if (chanModes[0].contains(letter) || chanModes[1].contains(letter) ||
                (adding && chanModes[2].contains(letter)))
                ++c;
            break;
        }
    }
}

void TservWin::onInvite(TIdIRCUser *user, const QByteArray &channel)
{
    if (ignored(user->Nick, user->Address))
        return;
    AddLine("* Received invitation from " + user->Nick + " to join channel " + channel);
    const int mode = Settings().invitation;
    if (mode == 2)
        return;
    // The name comes from another user: only a channel name is joined, never "0" or a list.
    QByteArray types = GetServerParam("CHANTYPES");
    if (types.isEmpty())
        types = "#&!+";
    if (!isChannelName(channel, types))
        return;
    if (mode == 1) {
        IRC.SendJoin(channel);
        return;
    }
    // Asked without waiting, at most one open question per channel; the answer joins only
    // while the connection it came on is still up.
    const QByteArray key = channel.toLower();
    if (m_openInvites.contains(key))
        return;
    m_openInvites.insert(key);
    std::weak_ptr<bool> alive = m_alive;
    const quint64 connection = m_connectionCount;
    m_prompts->askInvite(*this, channel, [this, alive, key, channel, connection](bool join) {
        if (const auto a = alive.lock(); !a || !*a)
            return;
        m_openInvites.remove(key);
        if (join && connection == m_connectionCount && IRC.Connected())
            IRC.SendJoin(channel);
    });
}

// ---- the conversation windows ----

Tchatwin *TservWin::FindChannelWindow(QByteArrayView channel) const
{
    for (Tchatwin *window : m_channels) {
        if (window->ChannelName.compare(channel, Qt::CaseInsensitive) == 0)
            return window;
    }
    return nullptr;
}

TQueryWin *TservWin::FindQueryWindow(const QByteArray &nick, const QByteArray &address)
{
    // A query window belongs to a nick: another nick with the same address (a web gateway,
    // a shared host, a bouncer) is another partner and gets a window of its own. The address
    // is only kept up to date.
    for (TQueryWin *q : m_queries) {
        if (irc::nickfold::equals(q->Nick, nick)) {
            if (!address.isEmpty())
                q->Address = address;
            return q;
        }
    }
    return nullptr;
}

TQueryWin *TservWin::openQueryWindow(const QByteArray &nick, const QByteArray &address)
{
    auto *query = new TQueryWin(*this, nick, address);
    m_queries.push_back(query);
    updateMonitorNicks();
    // The window that was active keeps the focus.
    ChildWindow *active = m_env.Windows ? m_env.Windows->active() : nullptr;
    registerConversation(query);
    if (m_env.Windows && active)
        m_env.Windows->setActive(active);
    return query;
}

void TservWin::registerConversation(ConversationWindow *window)
{
    ChildWindow *child = window;
    // A line is stamped with the time the server says it was said (server-time).
    window->View().Clock = [this] { return IRC.LineTime(); };
    window->View().onConsoleLine = [this, child](const QByteArray &text) {
        m_services->LinkedEcho(*child, text);
    };
    if (m_env.Windows)
        m_env.Windows->add(window);
    m_services->windowOpened(*window);
}

void TservWin::closeConversation(ChildWindow &window)
{
    auto *conversation = dynamic_cast<ConversationWindow *>(&window);
    if (!conversation)
        return;
    const auto same = [&window](ChildWindow *w) { return w == &window; };
    const std::size_t removed = std::erase_if(m_channels, same) + std::erase_if(m_queries, same);
    if (removed > 0) {
        dropConversation(conversation); // a window of another server window is none of ours
        updateMonitorNicks();
    }
}

void TservWin::dropConversation(ConversationWindow *window)
{
    m_services->windowClosing(*window);
    if (m_env.Windows && m_env.Windows->contains(window))
        m_env.Windows->remove(window);
    window->View().onConsoleLine = nullptr;
    m_retired.emplace_back(window);
    window->deleteLater();
}

void TservWin::closeConversationWindows()
{
    const std::vector<Tchatwin *> channels = std::exchange(m_channels, {});
    const std::vector<TQueryWin *> queries = std::exchange(m_queries, {});
    for (Tchatwin *w : channels)
        dropConversation(w);
    for (TQueryWin *w : queries)
        dropConversation(w);
}

QByteArrayList TservWin::channelWindowNames() const
{
    QByteArrayList names;
    for (const Tchatwin *window : m_channels)
        names.append(window->ChannelName);
    return names;
}

} // namespace kivo::server
