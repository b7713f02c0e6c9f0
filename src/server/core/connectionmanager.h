#pragma once

#include "base/sendkind.h"
#include "irc/irctransport.h"
#include "server/core/serverclock.h"
#include "server/core/serverprompts.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace kivo {
struct settings;
} // namespace kivo

namespace kivo::irc {
class TIdIRC;
} // namespace kivo::irc

namespace kivo::server {

// One line a script queued for paced sending.
struct OutputEntry
{
    SendKind kind = SendKind::Raw;
    QByteArray target;
    QByteArray text;
};

// What network detection learns from the server window: the server's own name (the sender
// of reply 005), the NETWORK parameter, and the network name found in the welcome text.
struct NetworkFacts
{
    QByteArray serverHost;
    QByteArray network;
    QByteArray networkName;
};

// What the connection manager asks of its server window: its lines, its conversation
// windows and what surrounds it. Called on the user-interface thread, never re-entered.
class ConnectionWindow
{
public:
    virtual ~ConnectionWindow();
    // A line in the server view.
    virtual void writeLine(const QByteArray &line) = 0;
    // A line on the console.
    virtual void writeConsole(const QByteArray &line) = 0;
    // Whether the next connection goes through TLS.
    virtual bool useSsl() const = 0;
    // Just before every connection attempt to `host` (a remembered TLS policy may change the
    // port and TLS).
    virtual void beforeConnect(const QString &host) { (void)host; }
    // The line is up ("Connected to server" shown): the script's event and the sound.
    virtual void lineUp() = 0;
    // The line went down (before "Disconnected from server."): the script's event and the sound.
    virtual void lineDown() = 0;
    // The Connect or Disconnect button changed.
    virtual void toolbarChanged() = 0;
    // After the welcome: join the channels of this connection's channel windows again.
    virtual void rejoinChannels() = 0;
    // The connection was ended by a QUIT: its channel lists close, and its conversation
    // windows unless the settings keep them.
    virtual void connectionEnded() = 0;
    // Closing has finished (the socket is closed, the toolbar is final): every window of
    // this connection goes, and the owner is told.
    virtual void closeFinished() = 0;
    // Network detection.
    virtual NetworkFacts networkFacts() const = 0;
    // The engine's host changed to the server's own name.
    virtual void hostRenamed() = 0;
    // Network detection's question; the answer may come later (or never).
    virtual void askNetworkUpdate(const NetworkUpdateQuestion &question,
                                  ServerPrompts::NetworkUpdateAnswer answer) = 0;
};

// A number from 0 to `bound` (both included); the jitter of the gaps between restore attempts.
using RandomSource = std::function<int(int bound)>;

// The connection manager of one server window: connecting, what follows the welcome,
// recognising a lost line and restoring it, the ping check, the liveness poll, pacing of
// queued script lines, network detection, and closing (QUIT, then a bounded wait).
//
// Its seven timers come from the clock it is given, so tests move them by hand. The engine's
// connection events arrive through the public event entries below; nothing here blocks: a
// connect attempt ends in engineConnected() or engineConnectFailed(), and the next restore
// attempt starts only after the previous one failed.
//
// Restoring a lost line: every connection goes to the host the window was opened with (never
// to a name the server gave itself, which need not resolve from here and must not get what
// the user meant for their own server). The line counts as restored only with the welcome:
// a server that accepts and then drops the connection (throttle, K-line) costs an attempt
// like one that refuses, so the limit of attempts holds across such cycles. The first
// attempt starts at once, each later one after a gap that doubles from kFirstRetryGapMs up
// to kMaxRetryGapMs, plus up to a quarter of it at random. A registration that ends because
// no nick is left (both nicks taken, the nick question cancelled) is not restored at all.
//
// User-interface thread only. The engine, the clock, the settings and the window must
// outlive the manager.
class ConnectionManager
{
public:
    using TransportFactory = std::function<std::unique_ptr<irc::IrcTransport>(bool useSsl)>;

    // `random` unset: the system's generator.
    ConnectionManager(irc::TIdIRC &engine, ServerClock &clock, const settings &settings,
                      ConnectionWindow &window, TransportFactory transports, const QString &host,
                      const QString &serversIni, RandomSource random = {});
    ~ConnectionManager();
    ConnectionManager(const ConnectionManager &) = delete;
    ConnectionManager &operator=(const ConnectionManager &) = delete;

    static constexpr int kRestoreAttempts = 5;
    static constexpr int kCloseWaitMs = 5000;
    static constexpr int kConnectTimeoutMs = 15000;
    static constexpr int kFirstRetryGapMs = 2000;
    static constexpr int kMaxRetryGapMs = 300000;
    // The gap before restore attempt `attempt` (1 = the first), without the jitter.
    static int RetryGapMs(int attempt);
    static QByteArray DefaultQuitMessage();

    // ---- the toolbar ----
    void ConnectClick();
    void DisconnectClick();
    bool ConnectEnabled() const { return m_connectEnabled; }
    bool DisconnectEnabled() const { return m_disconnectEnabled; }
    // QUIT with `quitMessage`, then waits (at most kCloseWaitMs) for the server to end the
    // connection; no restore follows. Ends in closeFinished() of the window, once.
    void Close(const QByteArray &quitMessage);
    bool IsClosing() const { return m_closing; }

    // ---- window state ----
    // A QUIT of our own was seen on this connection; cleared by ConnectClick.
    bool QuitSeen() const { return m_quitSeen; }
    void setQuitSeen() { m_quitSeen = true; }
    // A "PING PINGOUTCHECK" went out and is not answered yet.
    bool PingPending() const { return m_pingPending; }
    void pingAnswered() { m_pingPending = false; }
    // A raw line sent once, a second after the welcome.
    QByteArray ConnectCommand() const { return m_connectCommand; }
    void setConnectCommand(const QByteArray &line) { m_connectCommand = line; }
    // Paced output of scripts: one line per DelayBuf tick.
    void QueueSend(SendKind kind, const QByteArray &target, const QByteArray &text);
    const QList<OutputEntry> &OutputQueue() const { return m_outputQueue; }
    // The host the window was opened with (every connection and restore goes there).
    const QString &ConnectHost() const { return m_connectHost; }
    // Whether `host` (any case) is the engine's host or a host learned for its network.
    bool KnowsHost(const QString &host) const;
    // The gap (jitter included) before the restore attempt that waits, or -1 when none waits.
    int PendingRetryGapMs() const;
    // The connection under way restores a lost line: nobody asked for it just now, so no
    // question is put to the user about it.
    bool Restoring() const { return m_purpose == ConnectPurpose::Restore; }
    // The restore attempt under way is refused (its certificate is not the accepted one): it
    // fails, and no further attempt follows; the window is left disconnected.
    void refuseRestore() { m_restoreRefused = Restoring(); }

    // ---- engine events ----
    void engineConnected();
    // `error` as the conversation encodes text.
    void engineConnectFailed(const QByteArray &error);
    void engineDisconnected();
    // Every line written to the connection (a QUIT among them ends it on purpose).
    void lineSent(const QByteArray &line);
    // Reply 001 and reply 005.
    void welcomeReceived();
    void serverParamsReceived();

private:
    enum class ConnectPurpose { None, Click, Restore };
    void startConnect(ConnectPurpose purpose);
    void ensureTransport();
    void setToolbar(bool connectEnabled, bool disconnectEnabled);
    void endedByQuit();
    void startRestore();
    void lineLost();
    void attemptFailed();
    void scheduleAttempt();
    void nextRestoreAttempt();
    void giveUpRestore();
    void noNickLeft();
    void closeLineQuietly();
    void quitWaitExpired();
    void finishClose();
    void detectNetwork();
    void lastCmdsTimer();
    void delayBufTimer();
    void conPollTimer();
    void pingTimeOutTimer();

    irc::TIdIRC &m_engine;
    const settings &m_settings;
    ConnectionWindow &m_window;
    TransportFactory m_transports;
    RandomSource m_random;
    QString m_connectHost; // the host the window was opened with (detection may rename the engine's)
    QString m_serversIni;

    // The five timers of the window, and two of the restore and close states.
    std::unique_ptr<ServerTimer> m_lastCmds, m_delayBuf, m_conPoll, m_conManager, m_pingTimeOut;
    std::unique_ptr<ServerTimer> m_nextAttempt; // starts the next restore attempt
    std::unique_ptr<ServerTimer> m_closeWait;   // bounds the wait for the server after QUIT

    ConnectPurpose m_purpose = ConnectPurpose::None;
    int m_attempt = 0;
    bool m_restoring = false; // from a lost line until the welcome on a new one (or giving up)
    bool m_transportSsl = false;
    bool m_quitSeen = false;
    bool m_quitSent = false; // this client sent QUIT on the current connection
    bool m_pingPending = false;
    bool m_replacingConnection = false; // a new Connect drops the old connection on purpose
    bool m_closing = false;
    bool m_closed = false;
    bool m_restoreRefused = false;
    bool m_connectEnabled = true;
    bool m_disconnectEnabled = false;
    QByteArray m_connectCommand;
    QList<OutputEntry> m_outputQueue;
    QStringList m_networkHosts; // lower case
};

} // namespace kivo::server
