#pragma once

#include "dcc/core/dccenvironment.h"
#include "dcc/core/dccstate.h"
#include "dcc/core/dccworkers.h"
#include "irc/dccrequest.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <optional>

class QTcpServer;

namespace kivo::dcc {

class DccListener;

// The receive object of an actively accepted download: where to connect and what to store.
struct tDCCClient
{
    QByteArray Nick;
    QString FileName;
    quint32 Host = 0;
    quint16 Port = 0;
    qint64 FileSize = 0;
    QString FilePath;
    qint64 StartPosition = 0;
    int Slot = -1;
    bool Failed = false;
    // The RESUME request this client waits for an ACCEPT of: the name and port as the offer
    // carried them, and the position asked for.
    QByteArray OfferedName;
    QByteArray OfferedPort;
    qint64 ResumePosition = 0;
};

// DCC as the main window owns it: negotiation over CTCP (offers, passive offers, RESUME and
// ACCEPT, the /DCC command), the 25 transfer slots with their 200 ms updater, the listening
// DCC server with its "120"/"121" handshake, and the send monitor's rows. Bulk data moves on
// worker threads (DccWorkers); everything else runs on the user-interface thread.
//
// Every entry point asks one gate first (Refusal): DCC switched off by the settings or by the
// administrator policy refuses offers, chats, the DCC server and the /DCC words that would
// step around the policy, with a line that says why.
class DccSystem : public QObject
{
    Q_OBJECT
public:
    explicit DccSystem(DccEnvironment env, QObject *parent = nullptr);
    ~DccSystem() override;

    DccState &State() { return m_state; }
    const DccEnvironment &Environment() const { return m_env; }

    // Empty when DCC is allowed; otherwise why not.
    QString Refusal() const;
    // The policy fixes the DCC settings (the /DCC CLIENT and SERVER words may not change them).
    bool PolicyFixesSettings() const;

    // Beyond the wire's one block in flight: keep a window of blocks in flight while
    // acknowledgements arrive (off by default; the setting dcc_fastsend turns it on too).
    bool FastSend = false;
    int IdleTimeoutMs = DefaultIdleTimeoutMs;
    // Connections at once from one address, and in all.
    int MaxConnectionsPerAddress = 4;
    int MaxConnections = 15;
    // Where the DCC server listens (every interface: peers connect from anywhere).
    QHostAddress ListenAddress = QHostAddress(QHostAddress::AnyIPv4);

    // ---- negotiation ----
    void RequestReceived(DccLink &link, const DccRequest &request);
    void IRCDCCSend(DccLink &link, const DccRequest &request);
    void IRCDCCChat(DccLink &link, const DccRequest &request);
    void IRCDCCResume(DccLink &link, const DccRequest &request);
    void IRCDCCAccept(DccLink &link, const DccRequest &request);

    enum class OfferResult { Sent, Pending, NoFile, NoAddress, Refused };
    // Offers a file; `sent` receives the CTCP text as sent. `peerAddress`: the nick's
    // user@host when known (a connection for the offer from elsewhere is refused).
    OfferResult OfferFile(DccLink &link, const QByteArray &nick, const QString &path,
                          const QByteArray &peerAddress = {}, QByteArray *sent = nullptr);
    OfferResult OfferChat(DccLink &link, const QByteArray &nick, const QByteArray &peerAddress = {});
    bool DccOfferPending();
    // The /DCC command of a server window (the text after the command word).
    void DCCCommand(DccLink &link, const QByteArray &arguments, const QByteArray &peerAddressOfNick = {});
    // A link goes: its waiting resume is released.
    void LinkGone(DccLink &link);
    // The 10-second offer time-out.
    void OfferTimeoutTimer();

    // ---- transfers ----
    int StartDownload(tDCCClient &client, const QString &name, quint32 host, quint16 port, qint64 size);
    void ResumeDownload(tDCCClient &client, qint64 position);
    // Starts the receive worker for a slot already filled.
    void ReceiveInto(int slot, ReceiveJob job);
    int FindFreeSlot();
    // The download folder (dccpath), created with its parents; empty when it cannot be.
    QString DownloadFolder();
    // The 200 ms updater.
    void ClientWinUpdaterTimer();
    // Cancels the download in a slot ("&Cancel DCC"): OnDCCClientCancel, and nothing
    // reported as complete afterwards.
    void CancelDownload(int slot);
    // The slot a transfer runs in now (the updater moves transfers down); -1 when it has none.
    int SlotOf(const DCCClientObj *transfer);
    // The monotonic milliseconds transfers are timed by (StartTick).
    qint64 Now() const { return now(); }
    // Sum of the incoming speeds, each divided by 1024 (status panel 3).
    qint64 IncomingKilobytesPerSecond();

    // ---- DCC server ----
    bool StartServer(int port);
    void StopServer();
    bool ServerRunning() const;
    quint16 ServerPort() const;
    // ApplySettings steps 3 (restart on dcc_port) and 5 (dcc_disabled), with their lines.
    void ApplyServerSettings();
    void ApplyEnabledSetting();

    // ---- send monitor ----
    // The one-second speed pass (kbps).
    void KbpsTimer();
    qint64 TotalSendSpeed();
    int GetNrOfDCCs();
    QString GetDCCList();
    // Empty on success, else the console text.
    QString StopDCC(int id);
    qint64 GetDCCSpeed(int id, QString &error);
    void FreeSendRow(int row);

    // Timers (started by Start; tests call the handlers directly).
    void Start();
    QTimer OfferTimer;   // 10,000 ms
    QTimer UpdaterTimer; // 200 ms
    QTimer KbpsTick;     // 1,000 ms

    // Test hooks: the number of transfer workers still running.
    int RunningWorkers() { return m_workers.Running(); }

signals:
    // The updater has run (or a download was cancelled): the transfer dock repaints.
    void slotsUpdated();

private:
    friend class DccListener;
    struct Handshake;

    void console(const QByteArray &line);
    void console(const QString &line);
    void dccMessage(const QByteArray &nick, const QByteArray &message);
    void raise(const QString &name, const QVariantList &arguments);
    qint64 now() const;
    QString timeText() const;
    QByteArray announcedAddress(bool *ok);

    // Frees the transfer slot a client holds, if any.
    void releaseSlot(const tDCCClient &client);
    // The window lines and the "DCC Messages" row of an accepted file offer.
    void showAccepted(DccLink &link, const DccRequest &request, qint64 size);
    void acceptOffer(QPointer<QObject> guard, DccLink *link, DccRequest request, quint32 host, quint16 port,
                     qint64 size);
    void acceptPassive(DccLink *link, const DccRequest &request, qint64 size, std::optional<quint32> peer);
    void startFresh(tDCCClient &client, const QString &name, quint32 host, quint16 port, qint64 size);
    void releaseClient(std::unique_ptr<tDCCClient> client);
    bool linkAlive(DccLink *link) const;

    void incoming(int fd, quint32 peer);
    void serveFile(int fd, quint32 peer, const QStringList &offer);
    void serveHandshake(int fd, quint32 peer);
    void handshakeLine(int fd, quint32 peer, const QByteArray &line, const QByteArray &rest);
    void receiveFromServer(int fd, const QByteArray &nick, const QString &name, const QString &path,
                           qint64 size, const QByteArray &initial);
    void connectionClosed(quint32 peer);

    DccEnvironment m_env;
    DccState m_state;
    DccWorkers m_workers;
    std::unique_ptr<DccListener> m_listener;
    QHash<DccLink *, std::shared_ptr<tDCCClient>> m_resumeClients;
    QList<DccLink *> m_links;
    QHash<quint32, int> m_connectionsPerAddress;
    int m_connections = 0;
};

} // namespace kivo::dcc
