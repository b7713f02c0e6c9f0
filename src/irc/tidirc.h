#pragma once

#include "irc/ircline.h"
#include "irc/irctransport.h"
#include "irc/tidircchannels.h"
#include "irc/tidircreplies.h"
#include "irc/tidirctypes.h"
#include "irc/tidircusers.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QDateTime>
#include <QMap>
#include <QSslConfiguration>
#include <QSslKey>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace kivo::irc {

class ScramSha256;

// The IRC client engine: one connection to a server, its registration, the tokenizer and
// dispatcher of received lines, the user and channel registry, CTCP and DCC decoding, and
// the outgoing commands.
//
// Threading: an engine lives on one thread (the UI thread). Received bytes arrive through
// the transport's callbacks on that thread; lines are handled one at a time in arrival
// order, and a line that arrives while a handler runs (a handler that runs a nested event
// loop, for example) waits until the current one is done.
//
// Events are std::function members; an unassigned event is skipped together with the work
// that only feeds it, registry updates always happen. A handler may throw: the exception
// is caught at the end of that line, reported through OnHandlerError, and the next line is
// handled as usual. A handler must not destroy the engine directly (use deleteLater on its
// owner); it may call Connect, Disconnect and every send operation. The destructor raises
// no event.
class TIdIRC
{
public:
    TIdIRC();
    ~TIdIRC();
    TIdIRC(const TIdIRC &) = delete;
    TIdIRC &operator=(const TIdIRC &) = delete;

    // ---- configuration ----
    QByteArray AltNick = QByteArrayLiteral("OtherNick");
    QByteArray Username = QByteArrayLiteral("username");
    QByteArray RealName = QByteArrayLiteral("Real name");
    QString Host;
    quint16 Port = 6667;
    QByteArray Password;                               // PASS is sent only when non-empty
    QString BoundIP;                                   // local address to bind, empty for any
    bool UseSSL = false;                               // TLS connection (through the default transport)
    std::optional<QSslConfiguration> SslConfiguration; // unset: the system's default configuration
    TIdIRCReplies Replies;
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };
    // Milliseconds a connection attempt may take (TLS: up to the end of the handshake)
    // before it fails as a refused one does (OnSocketError, the state stays irsConnecting);
    // 0 leaves it to the system, which may take minutes for a host that drops packets.
    int ConnectTimeout = 0;

    // Capability negotiation: "CAP LS 302" in front of the registration lines, then CAP REQ
    // for the capabilities the engine understands, SASL when a mechanism is set, CAP END.
    // Off, registration is the classic PASS/NICK/USER alone.
    bool CapNegotiation = false;
    // Milliseconds the negotiation (SASL included) may hold the registration before the
    // engine ends it (and goes on unauthenticated, or disconnects with SaslRequired).
    int CapTimeout = 15000;
    QByteArray SaslMechanism; // "PLAIN", "EXTERNAL", "SCRAM-SHA-256", empty for none
    QByteArray SaslAccount;
    QByteArray SaslPassword;
    bool SaslRequired = false; // a failed authentication ends the connection
    QByteArray ScramNonce;     // empty: a random one (tests pass a known one)
    // The certificate a TLS connection shows the server (SASL EXTERNAL); unset for none. Kept
    // unset rather than null: making a certificate or key object loads the TLS library.
    std::optional<QSslCertificate> ClientCertificate;
    std::optional<QSslKey> ClientKey;
    // Reads a PEM file holding a certificate and its unencrypted private key (RSA or EC).
    static bool ReadClientCertificate(const QString &file, QSslCertificate &certificate, QSslKey &key,
                                      QString &error);

    // The transport the next Connect uses; without one, Connect makes a socket transport
    // (TLS when UseSSL is set).
    void SetTransport(std::unique_ptr<IrcTransport> transport);
    IrcTransport *Transport() const { return m_transport.get(); }

    // The Nick property: reads CurrentNick while connected, the wanted nick otherwise;
    // written while connected it sends NICK and leaves the wanted nick alone.
    QByteArray GetNick() const;
    void SetNick(const QByteArray &value);
    TIdIRCUserModes UserMode() const { return m_userMode; }
    void SetUserMode(TIdIRCUserModes value); // only while not connected

    // ---- state ----
    TIdIRCState State() const { return m_state; }
    bool Connected() const;
    const QByteArray &CurrentNick() const { return m_currentNick; }
    const QByteArray &ServerName() const { return m_serverName; }
    bool Away() const { return m_away; }
    TIdIRCUser *OwnUser() const { return m_ownUser; }
    TIdIRCUsers &Users() { return m_users; }
    TIdIRCChannels &Channels() { return m_channels; }
    const QByteArrayList &ListBuffer() const { return m_listBuffer; }
    int ListPosition() const { return m_listPosition; }
    QString LastError() const { return m_lastError; } // why reading stopped, last handler error
    QSslCertificate PeerCertificate() const;
    // Capabilities the server offers (name and value) and those it acknowledged.
    const QMap<QByteArray, QByteArray> &OfferedCaps() const { return m_capsOffered; }
    const QByteArrayList &EnabledCaps() const { return m_capsEnabled; }
    bool CapEnabled(QByteArrayView name) const;
    // Whether a negotiation still holds the registration.
    bool CapNegotiating() const { return m_capState != CapState::Off && m_capState != CapState::Done; }
    // The account the server says we are logged in to (900), empty when none.
    const QByteArray &Account() const { return m_account; }

    // The current-message fields of the line being handled (kept until the next line).
    const IrcLine &Current() const { return m_line; }
    const QByteArray &CurrentLine() const { return m_line.CurrentLine; }
    const QByteArray &SenderNick() const { return m_line.SenderNick; }
    const QByteArray &SenderAddress() const { return m_line.SenderAddress; }
    const QByteArray &Command() const { return m_line.Command; }
    const QByteArray &RawParams() const { return m_line.RawParams; }
    const QByteArray &Params(int n) const { return m_line.Param(n); }
    const IrcTags &Tags() const { return m_line.Tags; } // the line's message tags
    // When the line being handled was said: the server's time of it (server-time) while a line
    // with a valid "time" tag is handled, otherwise Now(). Views stamp lines with it.
    QDateTime LineTime() const;
    // The type of the batch the line being handled belongs to ("netsplit", "chathistory", ...),
    // empty outside a batch.
    QByteArray CurrentBatchType() const;
    // Whether a received line is being handled (its events are running) right now.
    bool HandlingLine() const { return m_handlingLine; }
    // The reference of the batch the line being handled belongs to, and what a batch opened
    // with (type and parameters); nullptr for a reference that is not open.
    struct Batch
    {
        QByteArray Type;
        QByteArrayList Params;
        QByteArray Label; // the label the batch answers (labeled-response), empty when none
    };
    QByteArray CurrentBatch() const;
    const Batch *FindBatch(const QByteArray &ref) const;
    // The label of the reply being handled: its own "label" tag, or that of the labeled batch
    // it belongs to; empty when none.
    QByteArray CurrentLabel() const;
    // The line a label was sent with while its reply is awaited; empty when unknown or done.
    QByteArray LabeledRequest(const QByteArray &label) const;
    // MONITOR: the nicks the engine watches on a server that offers it (ISUPPORT MONITOR) on
    // a negotiated connection. Set at any time: an online connection sends the difference.
    void SetMonitorNicks(const QByteArrayList &nicks);
    const QByteArrayList &MonitorNicks() const { return m_monitorNicks; }
    // The monitor list the server allows (ISUPPORT MONITOR=n): -1 not offered, 0 no limit.
    int MonitorLimit() const { return m_monitorLimit; }

    // ---- operations ----
    void Connect();
    void Disconnect(bool Force);
    // Closes the connection without OnDisconnect and OnDisconnected: lines not yet handled
    // are dropped, the own user record is released and the state becomes irsDisconnected
    // (OnStateChange is raised). A dead link is taken down this way before reconnecting.
    void CloseSocket();
    void SendLine(QByteArrayView Text);
    // Sends the line with a label the server's replies to it carry (labeled-response), or as
    // SendLine does when the capability is not enabled. Returns the label, empty when none.
    QByteArray SendLabeled(QByteArrayView Text);
    // The answer to OnNickInUseQuestion: the nick to try next; empty (or a nick the server
    // already refused) gives up and drops the connection. Ignored when no question is open
    // on this connection (it ended, or registration went on).
    void AnswerNickInUse(const QByteArray &Nick);
    bool NickQuestionOpen() const { return m_nickQuestion != 0 && m_nickQuestion == m_connection; }
    void SendPrivmsg(QByteArrayView Target, QByteArrayView Text);
    void SendNotice(QByteArrayView Target, QByteArrayView Text);
    void SendAction(QByteArrayView Target, QByteArrayView Text);
    void SendCtcpQuery(QByteArrayView Target, QByteArrayView Command, QByteArrayView Args);
    void SendCtcpReply(QByteArrayView Target, QByteArrayView Command, QByteArrayView Args);
    void SendJoin(QByteArrayView Channel, QByteArrayView Key = {});
    void SendPart(QByteArrayView Channel, QByteArrayView Reason = {});
    void SendKick(QByteArrayView Channel, QByteArrayView Nick, QByteArrayView Reason);
    void SendQuit(QByteArrayView Reason);
    void SendMode(QByteArrayView Target, QByteArrayView Modes, QByteArrayView Params = {});

    // The form in which the USER line carries the local address and the server field: one
    // word up to the first blank; an empty word becomes "0"; a word that starts with a colon
    // gets a "0" in front, so an IPv6 address keeps its meaning ("::1" is sent as "0::1")
    // instead of starting the trailing parameter, which would leave USER a parameter short.
    static QByteArray UserLineWord(QByteArrayView text);

    // Ends a negotiation that has held the registration for CapTimeout (public for tests).
    void CapTimeoutExpired();

    // Handles one received line as the transport hands it over (terminator removed).
    // Public for tests and tools that replay transcripts.
    void HandleLine(QByteArrayView line);

    // ---- events ----
    using SenderEvent = std::function<void(TIdIRC *Sender)>;
    using TextEvent = std::function<void(TIdIRC *Sender, const QByteArray &AText)>;
    using MessageEvent = std::function<void(TIdIRC *Sender, TIdIRCUser *AUser, TIdIRCChannel *AChannel,
                                            const QByteArray &Content)>;
    using UserChannelEvent = std::function<void(TIdIRC *Sender, TIdIRCUser *AUser, TIdIRCChannel *AChannel)>;
    using ChannelEvent = std::function<void(TIdIRC *Sender, TIdIRCChannel *AChannel)>;
    using UserEvent = std::function<void(TIdIRC *Sender, TIdIRCUser *AUser)>;
    using ModeTargetEvent =
        std::function<void(TIdIRC *Sender, TIdIRCUser *AUser, TIdIRCChannel *AChannel, TIdIRCUser *ATarget)>;
    using BanEvent = std::function<void(TIdIRC *Sender, TIdIRCUser *AUser, TIdIRCChannel *AChannel,
                                        const QByteArray &AHostmask)>;
    using DccTransferEvent =
        std::function<void(TIdIRC *Sender, const QByteArray &ANick, const QByteArray &APort,
                           const QByteArray &AFileName, const QByteArray &APosition)>;

    SenderEvent OnConnect, OnDisconnect, OnDisconnected, OnStateChange, OnUserModeChanged, OnPingPong;
    TextEvent OnReceive, OnSend; // the whole received / sent line
    std::function<void(TIdIRC *Sender, TIdIRCUser *AUser, const QByteArray &ANumeric,
                       const QByteArray &AError)>
        OnError;
    std::function<void(TIdIRC *Sender, QByteArray &ANick)> OnNicksInUse;
    // The nick question without waiting: when set it is raised instead of OnNicksInUse, no
    // NICK is sent, and the registration waits (lines keep being handled) until
    // AnswerNickInUse gives the answer.
    std::function<void(TIdIRC *Sender, const QByteArray &ANick)> OnNickInUseQuestion;
    std::function<void(TIdIRC *Sender, TIdIRCUser *AUser, const QByteArray &ACommand,
                       const QByteArray &AContent, bool &Suppress)>
        OnRaw;
    MessageEvent OnMessage, OnNotice, OnAction;
    UserChannelEvent OnJoin, OnPart;
    ChannelEvent OnJoined, OnParted;
    std::function<void(TIdIRC *Sender, TIdIRCUser *AUser, TIdIRCUser *AVictim, TIdIRCChannel *AChannel)>
        OnKick;
    UserChannelEvent OnKicked;
    std::function<void(TIdIRC *Sender, TIdIRCUser *AUser, const QByteArray &ANewNick)> OnNickChange;
    TextEvent OnNickChanged; // the old nick
    std::function<void(TIdIRC *Sender, TIdIRCUser *AUser, TIdIRCChannel *AChannel,
                       const QByteArray &AChanName, const QByteArray &ATopic)>
        OnTopic;
    std::function<void(TIdIRC *Sender, TIdIRCChannel *AChannel, const QByteArray &AContent)> OnNoTopic;
    UserEvent OnQuit, OnAway;
    std::function<void(TIdIRC *Sender, TIdIRCUsers *AUsers, TIdIRCChannel *AChannel)> OnNames;
    std::function<void(TIdIRC *Sender, TIdIRCUser *AUser, const QByteArray &AChannel)> OnInvite;
    std::function<void(TIdIRC *Sender, const QByteArray &ANick, const QByteArray &AChannel)> OnInviting;
    std::function<void(TIdIRC *Sender, TIdIRCUser *User, const QByteArray &AVictim,
                       const QByteArray &AReason)>
        OnKill;
    std::function<void(TIdIRC *Sender, TIdIRCUser *AUser, const QByteArray &AContent)> OnWallops;
    std::function<void(TIdIRC *Sender, TIdIRCUser *AUser, int ACmdCode, const QByteArray &ACommand,
                       const QByteArray &AContent)>
        OnSystem;
    std::function<void(TIdIRC *Sender, TIdIRCUser *AUser, const QByteArray &ACommand,
                       const QByteArray &AContent)>
        OnUnknownCommand;
    std::function<void(TIdIRC *Sender, TIdIRCUser *AUser, TIdIRCChannel *AChannel,
                       const QByteArray &AChanName, const QByteArray &AModes)>
        OnChannelMode;
    TextEvent OnUserMode, OnNowAway, OnUnAway;
    std::function<void(TIdIRC *Sender, const QByteArray &AMask, const QByteArray &AServer,
                       const QByteArray &AHopCount, const QByteArray &AServerInfo)>
        OnLinks;
    std::function<void(TIdIRC *Sender, const QByteArrayList &AChans, int APosition, bool ALast)> OnList;
    ModeTargetEvent OnOp, OnDeop, OnVoice, OnDevoice;
    BanEvent OnBan, OnUnban;
    std::function<void(TIdIRC *Sender, TIdIRCUser *User, TIdIRCChannel *AChannel, const QByteArray &Command,
                       const QByteArray &Args, bool &ASuppress)>
        OnCTCPQuery;
    std::function<void(TIdIRC *Sender, TIdIRCUser *AUser, TIdIRCChannel *AChannel, const QByteArray &Command,
                       const QByteArray &Args)>
        OnCTCPReply;
    std::function<void(TIdIRC *Sender, const QByteArray &ANick, const QByteArray &AIp,
                       const QByteArray &APort, const QByteArray &AFileName, const QByteArray &AFileSize,
                       const QByteArray &AId)>
        OnDCCSend;
    std::function<void(TIdIRC *Sender, const QByteArray &ANick, const QByteArray &AIp,
                       const QByteArray &APort)>
        OnDCCChat;
    DccTransferEvent OnDCCResume, OnDCCAccept;
    // Copied into every channel record the engine creates.
    TIdIRCChannel::UpdateEvent OnChannelUpdate;

    // Beyond the classic set: the connection could not be made (the state stays
    // irsConnecting); TLS certificate problems (the handshake waits for AAnswer: true goes
    // on, false refuses; it may be called later, and the connect time-out waits with it;
    // refused when unassigned); an exception thrown by a handler while a line was handled.
    std::function<void(TIdIRC *Sender, const QString &AError)> OnSocketError;
    std::function<void(TIdIRC *Sender, const QSslCertificate &APeer, const QList<QSslError> &AErrors,
                       IrcTransport::SslAnswer AAnswer)>
        OnSslErrors;
    std::function<void(TIdIRC *Sender, const QString &AMessage)> OnHandlerError;
    // The offered or enabled capabilities changed (LS, ACK, NAK, NEW, DEL).
    SenderEvent OnCapsChanged;
    // What the negotiation has to say (a SASL failure and why, a time-out).
    std::function<void(TIdIRC *Sender, const QString &AText)> OnNegotiationNote;
    // TAGMSG: a message with tags and no text (typing notifications); AChannel nil for a
    // private one.
    std::function<void(TIdIRC *Sender, TIdIRCUser *AUser, TIdIRCChannel *AChannel, const QByteArray &ATarget)>
        OnTagMessage;

    // The capability extensions (each raised only where the server enabled it):
    // away-notify: the user's IsAway and Reason (the away text) changed.
    UserEvent OnAwayChanged;
    // account-notify, extended-join, account-tag: the user's Account changed.
    UserEvent OnAccountChanged;
    // chghost: the user's Address changed (the old one given); setname: RealName changed.
    std::function<void(TIdIRC *Sender, TIdIRCUser *AUser, const QByteArray &AOldAddress)> OnHostChanged;
    UserEvent OnRealNameChanged;
    // invite-notify: AUser invited ANick (not us) to AChannel.
    std::function<void(TIdIRC *Sender, TIdIRCUser *AUser, const QByteArray &ANick,
                       const QByteArray &AChannel)>
        OnInviteNotify;
    // MONITOR: a watched nick came online (with its address when the server gave one) or
    // went offline.
    std::function<void(TIdIRC *Sender, const QByteArray &ANick, const QByteArray &AAddress, bool AOnline)>
        OnMonitor;
    // echo-message: the server's copy of our own PRIVMSG to another target (AAction: a CTCP
    // ACTION, its text given). Echoes are raised here only, never as OnMessage.
    std::function<void(TIdIRC *Sender, const QByteArray &ATarget, const QByteArray &AContent, bool AAction)>
        OnOwnEcho;
    // BATCH: a batch opened (AStart) or is about to close; FindBatch(ARef) tells what it is.
    std::function<void(TIdIRC *Sender, const QByteArray &ARef, bool AStart)> OnBatch;
    // STS: the policy the server offers ("sts" in CAP LS or NEW), once per connection: the
    // TLS port (0: none given) and the duration in seconds (-1: none given). A handler that
    // sets AUpgrade (it reconnects with TLS) stops the negotiation: nothing more is sent on
    // this connection.
    std::function<void(TIdIRC *Sender, int APort, qint64 ADuration, bool &AUpgrade)> OnStsPolicy;
    // The "sts" value read: "port=6697,duration=300,preload" (keys without case; unknown ones
    // skipped; a number out of range reads as not given).
    static void ParseStsPolicy(QByteArrayView value, int &port, qint64 &duration);

    // Longest line accepted from the server; a longer one ends the connection.
    static constexpr qsizetype kMaxLineLength = 16384;
    // Refusals of the wanted nicks after which registration gives up.
    static constexpr int kMaxNickAttempts = 16;

private:
    // Dispatch (tidirc_dispatch.cpp, tidirc_commands.cpp, tidirc_numerics.cpp).
    void Tokenize() { m_line.Tokenize(); }
    void Dispatch();
    void dispatchCommand(TIdIRCUser *user);
    void dispatchNumeric(TIdIRCUser *user, int numeric);
    void NickFallback();
    friend struct CommandRow;
    friend struct NumericRow;
    friend struct IrcTables;
    void cmdPrivmsg(TIdIRCUser *u);
    void cmdNotice(TIdIRCUser *u);
    void cmdJoin(TIdIRCUser *u);
    void cmdPart(TIdIRCUser *u);
    void cmdKick(TIdIRCUser *u);
    void cmdMode(TIdIRCUser *u);
    void cmdNick(TIdIRCUser *u);
    void cmdQuit(TIdIRCUser *u);
    void cmdInvite(TIdIRCUser *u);
    void cmdKill(TIdIRCUser *u);
    void cmdPing(TIdIRCUser *u);
    void cmdWallops(TIdIRCUser *u);
    void cmdTopic(TIdIRCUser *u);
    void numWelcome(TIdIRCUser *u);
    void numAway(TIdIRCUser *u);
    void numUnAway(TIdIRCUser *u);
    void numNowAway(TIdIRCUser *u);
    void numListStart(TIdIRCUser *u);
    void numListRow(TIdIRCUser *u);
    void numListEnd(TIdIRCUser *u);
    void numChannelModes(TIdIRCUser *u);
    void numNoTopic(TIdIRCUser *u);
    void numTopic(TIdIRCUser *u);
    void numInviting(TIdIRCUser *u);
    void numNames(TIdIRCUser *u);
    void numLinks(TIdIRCUser *u);
    void numEndOfNames(TIdIRCUser *u);
    void numMotdStart(TIdIRCUser *u);
    void numError(TIdIRCUser *u);

    // Capabilities and SASL (tidirc_cap.cpp), extension commands (tidirc_commands.cpp).
    enum class CapState : quint8 { Off, Listing, Requested, Done };
    enum class SaslState : quint8 { None, Running, Succeeded, Failed };
    void cmdCap(TIdIRCUser *u);
    void cmdAuthenticate(TIdIRCUser *u);
    void cmdChghost(TIdIRCUser *u);
    void cmdSetname(TIdIRCUser *u);
    void cmdTagmsg(TIdIRCUser *u);
    void cmdBatch(TIdIRCUser *u);
    void cmdStandardReply(TIdIRCUser *u);
    void cmdAway(TIdIRCUser *u);
    void cmdAccount(TIdIRCUser *u);
    void cmdAck(TIdIRCUser *u);
    void numWhoReply(TIdIRCUser *u);
    void numMonitor(TIdIRCUser *u);
    void readMonitorSupport();
    void sendMonitor(char sign, const QByteArrayList &nicks);
    void readAccountTag(TIdIRCUser *u);
    void lineHandled();
    bool offerSts();
    bool isOwnEcho() const;
    void numSaslDone(TIdIRCUser *u);
    void numLoggedIn(TIdIRCUser *u);
    void startCapNegotiation();
    void endCapNegotiation();
    void requestWantedCaps(const QByteArrayList &offered);
    bool swallowNegotiationReply();
    void capRegistered();
    void startSasl();
    void sendSaslResponse(const QByteArray &payload);
    void saslFailed(const QString &why);
    void note(const QString &text);
    void addExtendedNames(TIdIRCChannel *channel, QByteArrayView list);

    // Modes (tidirc_modes.cpp).
    bool ParseChannelModes(int slot);
    bool ParseUserModes();
    QByteArray joinedModes(int firstSlot) const;

    // CTCP and DCC (tidirc_ctcp.cpp).
    void DecodeCtcpQuery();
    void DecodeCtcpReply();
    void DecodeDcc(const QByteArray &args);

    // Connection (tidirc.cpp).
    void setState(TIdIRCState state);
    void attachTransport();
    void onTransportConnected();
    void onTransportFailed(const QString &error);
    void onConnectTimeout();
    void onTransportData(QByteArrayView bytes);
    void onTransportClosed(const QString &error);
    void processInput();
    void connectionLost(const QString &error);
    void reportHandlerError(const QString &message);
    template<typename F> void guarded(F &&f);
    void releaseOwnUser();
    bool registryChanged(quint64 usersGeneration, quint64 channelsGeneration) const
    {
        return m_users.Generation() != usersGeneration || m_channels.Generation() != channelsGeneration;
    }

    QByteArray m_nick = QByteArrayLiteral("Nick");
    TIdIRCUserModes m_userMode;
    TIdIRCState m_state = irsDisconnected;
    QByteArray m_currentNick;
    QByteArray m_serverName;
    bool m_away = false;
    TIdIRCUser *m_ownUser = nullptr;
    TIdIRCUsers m_users;
    TIdIRCChannels m_channels;
    QByteArrayList m_listBuffer;
    int m_listPosition = 0;
    QString m_lastError;
    IrcLine m_line;

    std::unique_ptr<IrcTransport> m_transport;
    bool m_ownsDefaultTransport = false;
    bool m_transportHasCertificate = false; // the transport was last given a certificate
    QByteArray m_input;                     // received bytes not yet handled
    qsizetype m_inputPos = 0;               // start of the first unhandled line in m_input
    bool m_processing = false;              // a line is being handled (re-entrancy guard)
    quint64 m_connection = 0;               // changes with every Connect and every loss of connection
    quint64 m_nickQuestion = 0;             // m_connection of the open OnNickInUseQuestion, 0: none
    bool m_disconnectReported = true;
    bool m_disconnecting = false;  // Disconnect is running (its handlers are being raised)
    QByteArrayList m_refusedNicks; // nicks the server refused during this registration
    QTimer m_connectTimer;         // runs while an attempt with a ConnectTimeout is pending
    quint64 m_connectAttempt = 0;  // m_connection of that attempt
    bool *m_destroyed = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true); // answers given later check it

    CapState m_capState = CapState::Off;
    QMap<QByteArray, QByteArray> m_capsOffered;
    QByteArrayList m_capsEnabled;
    bool m_accountTagEnabled = false; // CapEnabled("account-tag"), read for every tagged line
    QByteArrayList m_capLsBuffer;     // names of a multi-line LS until its last line
    int m_capRequested = 0;           // REQ lines not yet answered
    QTimer m_capTimer;
    SaslState m_sasl = SaslState::None;
    int m_saslStep = 0;
    QByteArray m_saslIn; // base64 chunks of the server's message so far
    std::unique_ptr<ScramSha256> m_scram;
    QByteArray m_account;
    bool m_handlingLine = false;
    QMap<QByteArray, Batch> m_batches;                 // open batches by reference
    QList<std::pair<QByteArray, QByteArray>> m_labels; // awaited replies: label and the line sent
    quint64 m_nextLabel = 0;
    QByteArrayList m_monitorNicks;
    int m_monitorLimit = -1;
    bool m_monitorSent = false; // the list went to the server on this connection
    bool m_stsRaised = false;
};

} // namespace kivo::irc
