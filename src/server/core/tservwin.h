#pragma once

#include "base/commandhistory.h"
#include "settings/serverlist.h"

#include "base/childwindow.h"
#include "base/colorroles.h"
#include "base/userlistchecks.h"
#include "conversation/core/conversationwindow.h"
#include "conversation/core/serverlink.h"
#include "conversation/core/windowservices.h"
#include "irc/irctransport.h"
#include "irc/tidirc.h"
#include "server/core/connectionmanager.h"
#include "server/core/ctcpreplylimit.h"
#include "server/core/eventtexts.h"
#include "server/core/knowncertificates.h"
#include "server/core/serverclock.h"
#include "server/core/serverparams.h"
#include "server/core/serverprompts.h"
#include "server/core/stspolicies.h"
#include "textview/core/displaysettings.h"
#include "textview/core/tircrtfview.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kivo {
struct settings;
class ConsoleSink;
class ScriptCalls;
class Tchatwin;
class TQueryWin;
class ConversationWindow;
} // namespace kivo

namespace kivo::server {

// The server window's behaviour: one connection (its engine), the server view, the routing of
// every engine event to this window or to its channel and query windows, the typed-command
// interpreter and the numeric replies. Its connection manager (Connection(): connect,
// restore a lost line, pacing, liveness and ping checks, network detection, closing) is a
// class of its own that asks this window for lines, rejoins and the windows around it. No
// widget: the view hands its text box to MainIRC, and forwards the toolbar and the input line
// to the public operations.
//
// Split by concern: tservwin.cpp (life, windows, settings, what the connection manager asks
// of the window), tservwin_events.cpp (engine events to lines), tservwin_commands.cpp (typed
// commands), tservwin_numerics.cpp (raw lines, numerics, 005).
//
// User-interface thread only. Timers come from the environment's clock, so tests drive them
// by hand.
class TservWin : public ChildWindow, public ServerLink, private ConnectionWindow
{
public:
    using TransportFactory = std::function<std::unique_ptr<irc::IrcTransport>(bool useSsl)>;

    struct Environment
    {
        settings *Settings = nullptr;       // the main window's settings record (required)
        const ColorRoles *Roles = nullptr;  // the current colour scheme (required)
        WindowServices *Services = nullptr; // unset: the defaults (nothing around the window)
        ServerPrompts *Prompts = nullptr;   // unset: every question is answered no
        WindowRegistry *Windows = nullptr;  // the main window's child windows
        ConsoleSink *Console = nullptr;     // status and error lines
        ScriptCalls *Scripts = nullptr;     // the loaded script
        UserListChecks Checks;              // ignores, URL catcher, highlights, aliases, logs, kept text
        std::shared_ptr<ServerClock> Clock; // unset: the event loop's timers
        TransportFactory Transports;        // unset: TCP or TLS sockets
        RandomSource Random;                // jitter of restore gaps; unset: the system's generator
        QString ServersIni;                 // servers.ini for network detection; empty: none
        // The serverbook entry whose SASL login a connection to host and port uses; unset: none.
        std::function<std::optional<ServerEntry>(const QString &host, quint16 port)> ServerEntryFor;
        QString DataFolder;      // kept channel text lives below it
        DisplaySettings Display; // what new views take from the settings
    };

    TservWin(Environment environment, const QString &host);
    ~TservWin() override;
    TservWin(const TservWin &) = delete;
    TservWin &operator=(const TservWin &) = delete;

    // ---- ChildWindow ----
    Kind WindowKind() const override { return Kind::Server; }
    QString Caption() const override { return m_caption; }
    // A script's caption: it stays until the next received line sets the connection's caption.
    void SetCaption(const QString &caption) override;
    bool IsConnected() const override { return IRC.Connected(); }
    void RequestClose() override { Close(); }

    // ---- parts ----
    irc::TIdIRC IRC;
    // The server view and its burst timer (`rndropti`, 300 ms, running from creation): the
    // window's widget hands its text box over to the view (MainIRC().AttachTextBox) and back.
    Tircrtfview &MainIRC() { return m_mainIRC; }
    ServerTimer &rndropti() { return *m_rndropti; }
    void rndroptiTimer() { m_mainIRC.rndroptiTimer(); }
    // The application's services and the questions to the user, from the environment. The
    // owner replaces them while the window lives (a view comes or goes); null: the defaults.
    ServerPrompts &Prompts() const { return *m_prompts; }
    void SetServices(WindowServices *services);
    void SetPrompts(ServerPrompts *prompts);
    const EventTexts &Texts() const { return m_texts; }
    WindowRegistry *Windows() const { return m_env.Windows; }
    ConnectionManager &Connection() { return m_connection; }
    const ConnectionManager &Connection() const { return m_connection; }

    // ---- window state ----
    bool UseSsl = false;
    bool ShowRaw = false;
    BasicCommandHistory<QByteArray> History; // typed lines as sent, and the position in them
    ServerParamList ServerParams;
    // The server's own name, the sender of reply 005 (`ServerHost`; ServerHost() below is the
    // host this window connects to).
    QByteArray ServerOwnName;
    QByteArray NetworkName;
    PrefixRanks Prefixes;
    // Replies 005 read per connection; later ones are not read (a server needs a handful).
    static constexpr int MaxServerParamLines = 100;
    enum class PendingWhois { None, IgnoreNick };
    PendingWhois WhoisAction = PendingWhois::None;

    QByteArray GetServerParam(const QByteArray &name) const { return ServerParams.Get(name); }
    // What a script's GetServerParam reads: the server's 005 parameters, and two names of the
    // connection's own: "*CAPS", the enabled capabilities separated by blanks, and "*TAG:" + a
    // key, the value of that message tag of the line being handled (empty after it).
    QByteArray ScriptServerParam(const QByteArray &name) const;

    // ---- conversation windows ----
    const std::vector<Tchatwin *> &ChannelWindows() const { return m_channels; }
    // The channel window of this connection for the channel (name without case), or null.
    Tchatwin *FindChannelWindow(QByteArrayView channel) const;
    // The query window of this nick (its address is then updated), or null; the address
    // alone finds no window.
    TQueryWin *FindQueryWindow(const QByteArray &nick, const QByteArray &address);

    // ---- ServerLink ----
    ChildWindow &childWindow() override { return *this; }
    irc::TIdIRC &engine() override { return IRC; }
    const settings &Settings() const override { return *m_env.Settings; }
    const ColorRoles &colors() const override { return *m_env.Roles; }
    DisplaySettings viewSettings() const override { return m_env.Display; }
    QByteArray PrefixSymbolFor(char letter) const override { return Prefixes.SymbolFor(letter); }
    QString ServerHost() const override { return IRC.Host; }
    // The host the window was opened with: detection renames the engine's host to the
    // server's own name, which differs from connection to connection on most networks.
    QString KeptTextHost() const override { return m_connection.ConnectHost().toLower(); }
    QString dataFolder() const override { return m_env.DataFolder; }
    ScriptCalls *scripts() override { return m_env.Scripts; }
    UserListChecks checks() override { return m_env.Checks; }
    ConsoleSink *Console() override { return m_env.Console; }
    std::vector<TQueryWin *> queryWindows() override { return m_queries; }
    TQueryWin *openQueryWindow(const QByteArray &nick, const QByteArray &address) override;
    void closeConversation(ChildWindow &window) override;
    WindowServices &services() override { return *m_services; }
    bool SendEchoed(const QByteArray &target, const QByteArray &text, bool action) override;
    void RequestOlderHistory(ChildWindow &window) override;
    // The TLS policies (STS) of the hosts, remembered in the data folder.
    StsPolicies &Sts() { return m_sts; }
    // The timer that reconnects with TLS after a plain connection was offered a policy.
    ServerTimer &stsTimer() { return *m_stsTimer; }
    // The line the view shows, as display bytes.
    void AddLine(const QByteArray &line) { m_mainIRC.AddLine(line); }
    void AddLine(const char *line) { AddLine(QByteArray(line)); }

    // The settings or the colour scheme changed (ApplySettings): new views and every open one
    // take the display settings again. (The main window hands them over with this call; the
    // child window's own SettingsChanged() stays the no-op it is.)
    void SettingsChanged(const DisplaySettings &display);
    using ChildWindow::SettingsChanged;

    // Told when the caption or the toolbar changed; the view refreshes.
    std::function<void()> OnStateChanged;
    // Told once the window has closed (QUIT delivered or the wait ended, conversation
    // windows gone); the owner destroys the object later, never from inside this call.
    std::function<void(TservWin &)> OnClosed;

    // ---- toolbar and input (tservwin.cpp, tservwin_commands.cpp); Connect and Disconnect
    // are the connection manager's ----
    void SSLButtonClick();
    void ChannelListClick();
    void ServerParamsClick();
    // Closes the window: QUIT with the default quit message, then waits (at most
    // ConnectionManager::kCloseWaitMs) for the server to end the connection; no restore
    // follows. The main window's shutdown gives its own quit message.
    void Close() { Close(ConnectionManager::DefaultQuitMessage()); }
    void Close(const QByteArray &quitMessage);

    // The interpreter of typed commands (without the "/"); PassOn when neither its own
    // keywords, the console nor the script took the command. The command is the bytes to send,
    // encoded as the conversation is (UTF-8 with parseutf8, else Windows-1252): the keywords and
    // the raw line use them as they are, and only the console gets them decoded as text.
    CommandResult ExecuteCommand(const QByteArray &command) override;
    // The input line: Enter, Up, Down. Each returns the text the input shows afterwards (Up:
    // nothing when there is no history, the input stays as it is).
    QString InputEnter(const QString &line);
    std::optional<QString> HistoryUp();
    QString HistoryDown();

    // Paced output of scripts (the connection manager's queue).
    void QueueSend(SendKind kind, const QByteArray &target, const QByteArray &text) override
    {
        m_connection.QueueSend(kind, target, text);
    }

    // The entry of this connection in a stored session (host:port/channels).
    QString SessionEntry() const;

private:
    friend struct ServerCommandTable;
    friend struct ServerNumericTable;

    // tservwin.cpp
    void changed();
    void setCaptionFromConnection();
    QByteArray encode(const QString &text) const;
    QString decode(const QByteArray &bytes) const;
    QString handleText() const { return QString::number(Handle()); }
    void raise(const QString &event, QStringList arguments, bool threaded = true);
    // Whether the script takes `event` (the argument list need not be built otherwise).
    bool scripted(const QString &event) const;
    bool ignored(const QByteArray &nick, const QByteArray &address) const;
    void playSound(const QString &file);
    void writeConsole(const QByteArray &line) override;

    // ConnectionWindow (tservwin.cpp)
    void writeLine(const QByteArray &line) override { AddLine(line); }
    bool useSsl() const override { return UseSsl; }
    void lineUp() override;
    void lineDown() override;
    void toolbarChanged() override { changed(); }
    void rejoinChannels() override;
    void connectionEnded() override;
    void closeFinished() override;
    NetworkFacts networkFacts() const override;
    void hostRenamed() override { setCaptionFromConnection(); }
    void askNetworkUpdate(const NetworkUpdateQuestion &question,
                          ServerPrompts::NetworkUpdateAnswer answer) override;
    void beforeConnect(const QString &host) override;
    void onCertificateProblems(const QSslCertificate &peer, const QList<QSslError> &errors,
                               irc::IrcTransport::SslAnswer answer);

    // tservwin_events.cpp
    void bindEngineEvents();
    // Sets the engine's SASL login from the serverbook entry of the host and port it connects to.
    void applyServerLogin();
    void unbindEngineEvents();
    void closeConversationWindows();
    QByteArrayList channelWindowNames() const;
    Tchatwin *openChannelWindow(irc::TIdIRCChannel *channel);
    void registerConversation(ConversationWindow *window);
    void dropConversation(ConversationWindow *window);
    bool isActive(const ChildWindow *window) const;
    void markUnread(ConversationWindow &window, const QString &text);
    void beepRule();
    void onMessage(irc::TIdIRCUser *user, irc::TIdIRCChannel *channel, const QByteArray &content);
    void onAction(irc::TIdIRCUser *user, irc::TIdIRCChannel *channel, const QByteArray &content);
    void onNotice(irc::TIdIRCUser *user, const QByteArray &content);
    void onJoin(irc::TIdIRCUser *user, irc::TIdIRCChannel *channel);
    void onJoined(irc::TIdIRCChannel *channel);
    void onPart(irc::TIdIRCUser *user, irc::TIdIRCChannel *channel);
    void onParted(irc::TIdIRCChannel *channel);
    void onKick(irc::TIdIRCUser *kicker, irc::TIdIRCUser *victim, irc::TIdIRCChannel *channel);
    void onKicked(irc::TIdIRCUser *kicker, irc::TIdIRCChannel *channel);
    void onQuit(irc::TIdIRCUser *user);
    void onKill(irc::TIdIRCUser *killer, const QByteArray &victim, const QByteArray &reason);
    void onNickChange(irc::TIdIRCUser *user, const QByteArray &newNick);
    void onTopic(irc::TIdIRCUser *user, const QByteArray &channel, const QByteArray &topic);
    void onNoTopic(irc::TIdIRCChannel *channel);
    void onNames(irc::TIdIRCChannel *channel);
    void onChannelMode(irc::TIdIRCUser *setter, irc::TIdIRCChannel *channel, const QByteArray &modes);
    void applyChannelModes(Tchatwin &window, const irc::TIdIRCChannel &channel, const QByteArray &modes);
    void onInvite(irc::TIdIRCUser *user, const QByteArray &channel);
    void onCtcpQuery(irc::TIdIRCUser *user, irc::TIdIRCChannel *channel, const QByteArray &command,
                     const QByteArray &args, bool &suppress);
    void onDcc(const DccRequest &request);
    QByteArray decodeReceived(const QByteArray &text) const;

    // tservwin_extensions.cpp
    struct NetBatch
    {
        bool join = false;
        QByteArrayList servers;
        QHash<QByteArray, QByteArrayList> nicks; // by channel (lower case), in order
    };
    struct ChannelHistory // of one channel: what was seen of it, to fetch from and to drop duplicates
    {
        QDateTime newest, oldest;
        QByteArray newestId, oldestId;
        QByteArray askedBefore; // the bound of the last request for older lines
        QSet<QByteArray> seen;  // msgids, the latest kept
        QByteArrayList order;
    };
    struct PendingEcho
    {
        QByteArray target;
        QByteArray label;
    };
    void bindExtensionEvents();
    void unbindExtensionEvents();
    void applyAwayFlags(Tchatwin &window, const irc::TIdIRCChannel &channel);
    void updateMonitorNicks();
    void onOwnEcho(const QByteArray &target, const QByteArray &content, bool action);
    void onBatch(const QByteArray &ref, bool start);
    NetBatch *currentNetBatch(bool join);
    bool noteSeen(const QByteArray &channel);
    bool historyOffered() const;
    int historyLimit() const;
    void fetchHistory(const QByteArray &channel);
    void onStsPolicy(int port, qint64 duration, bool &upgrade);
    void stsReconnect();

    // tservwin_commands.cpp
    void cmdMsg(const QByteArray &args);
    void cmdDns(const QByteArray &args);
    void cmdAlias(const QByteArray &args);
    void cmdDcc(const QByteArray &args);
    void cmdCtcp(const QByteArray &args);
    void cmdIgnore(const QByteArray &args);
    void cmdNotice(const QByteArray &args);
    void cmdRawDebug(const QByteArray &args);
    void cmdRaw(const QByteArray &args);
    void cmdSsl(const QByteArray &args);
    void writeRaw(const QByteArray &line);

    // tservwin_numerics.cpp
    void onRaw(irc::TIdIRCUser *user, const QByteArray &command, const QByteArray &content, bool &suppress);
    void onSystem(irc::TIdIRCUser *user, int code, const QByteArray &keyword, const QByteArray &content);
    void onList(const QByteArrayList &rows, int position, bool last);
    void rawPong(irc::TIdIRCUser *, const QByteArray &, const QByteArray &content, bool &);
    void rawError(irc::TIdIRCUser *, const QByteArray &, const QByteArray &content, bool &);
    void rawListEntry(irc::TIdIRCUser *, const QByteArray &command, const QByteArray &content,
                      bool &suppress);
    void rawListEnd(irc::TIdIRCUser *, const QByteArray &command, const QByteArray &content, bool &);
    void rawWelcome(irc::TIdIRCUser *, const QByteArray &, const QByteArray &content, bool &);
    void rawServerParams(irc::TIdIRCUser *user, const QByteArray &, const QByteArray &content, bool &);
    void numWho(const QByteArray &content);
    void numEndOfWho(const QByteArray &content);
    void numWhoisUser(const QByteArray &content);
    void numWhois(const QByteArray &content);
    void numRegisteredNick(const QByteArray &content);
    void numEndOfWhois(const QByteArray &content);
    void numTopicTime(const QByteArray &content);
    void numWelcome(const QByteArray &content);
    void numUserHost(const QByteArray &content);

    // Conversation windows (QObjects the window owns): open ones, and closed ones waiting for
    // deleteLater, which must not outlive this window either.
    std::vector<Tchatwin *> m_channels;
    std::vector<TQueryWin *> m_queries;
    std::vector<QPointer<ConversationWindow>> m_retired;

    Environment m_env;
    WindowServices m_noServices;
    WindowServices *m_services;
    ServerPrompts m_noPrompts;
    ServerPrompts *m_prompts;
    EventTexts m_texts;
    Tircrtfview m_mainIRC;
    std::unique_ptr<ServerTimer> m_rndropti;
    QString m_caption = QStringLiteral("..");
    // What m_caption was made of: every received line asks for the caption again.
    struct CaptionSource
    {
        QByteArray nick;
        QString host;
        quint16 port = 0;
        bool utf8 = false;
        bool operator==(const CaptionSource &) const = default;
    };
    std::optional<CaptionSource> m_captionSource;
    // After IRC and m_env: it uses both, and goes (with its timers) before them.
    ConnectionManager m_connection;
    bool m_passwordFromEntry = false; // IRC.Password is the serverbook entry's
    CtcpReplyLimit m_ctcpReplies;     // the engine's and the script's replies alike
    KnownCertificates m_certificates; // the certificates the user accepted (data folder)
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    // Replies 005 read on this connection (counted from the connection attempt), and whether
    // the reader said it stopped; beyond the cap the replies are shown but not read.
    int m_serverParamLines = 0;
    quint64 m_connectionCount = 0;  // connection attempts so far
    QSet<QByteArray> m_openInvites; // channels (lower case) whose invitation is being asked
    bool m_serverParamsCapped = false;
    std::deque<PendingEcho> m_pendingEchoes;     // own messages whose echo shows them
    QHash<QByteArray, NetBatch> m_netBatches;    // open netsplit and netjoin batches by reference
    QHash<QByteArray, int> m_historyBatches;     // open history batches: lines shown so far
    QHash<QByteArray, ChannelHistory> m_history; // by channel (lower case)
    StsPolicies m_sts;
    QString m_stsHost; // the host of the current connection attempt
    int m_stsPort = 0; // the TLS port to reconnect to, 0 none
    std::unique_ptr<ServerTimer> m_stsTimer;
};

} // namespace kivo::server
