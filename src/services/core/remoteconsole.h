#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>

#include <functional>
#include <memory>
#include <vector>

namespace kivo {
struct settings;
}

namespace kivo::services {

class RemoteConsoleSession;

// The remote console: the console command interpreter over a plain-text TCP connection, in
// the manner of a telnet session. Off until Start (the console's "/RCON ENABLE"), which takes
// the credentials from the settings record (rconUser, rconPassword) and listens on
// RCON_listen:RCON_port (127.0.0.1 also listens on ::1).
//
// A session: greeting, "RCON LOGIN: ", "RCON PASSWORD: ", one attempt; then prompts
// "<console>: ", each entered line run through the interpreter, the console lines it added
// sent back, and a fresh prompt after PromptTimeoutMs without input. Lines from the user end
// at LF (a CR before it is dropped), each at most kMaxLineBytes; lines sent end with CR LF.
//
// Safety: the login must come within LoginTimeoutMs; the credentials are compared in constant
// time and never written anywhere; three failed logins from one address within a minute
// refuse its connections for a minute; words that open a dialog on the local screen
// (RefusedWords) are refused with a console line; a peer that reads nothing is dropped once
// kMaxPendingOutput bytes wait for it.
//
// Everything runs on the user-interface thread, one command at a time.
class RemoteConsole : public QObject
{
    Q_OBJECT
public:
    // What a session needs from the console.
    struct Console
    {
        std::function<void(const QString &line)> Execute;   // ExecuteConsoleCommand
        std::function<qint64()> LinesAdded;                 // lines added since the last clear
        std::function<QStringList(qint64 count)> LastLines; // the last `count` lines kept
        std::function<void(const QString &line)> WriteLine; // a console line
    };

    static constexpr qsizetype kMaxLineBytes = 4096;
    static constexpr qint64 kMaxPendingOutput = 1024 * 1024;
    static constexpr int kMaxSessions = 8;
    static constexpr qint64 kFailureWindowMs = 60 * 1000;
    static constexpr int kFailuresToBlock = 3;

    RemoteConsole(const settings &record, Console console, QObject *parent = nullptr);
    ~RemoteConsole() override;

    // Listens with the record's port and address. False when it cannot; `notes` gets the
    // lines for the console after the caller's own (why, which setting; the warning when the
    // address reaches beyond this computer).
    bool Start(QStringList &notes);
    // Stops listening and closes every session.
    void Stop();
    bool IsActive() const { return !m_servers.empty(); }
    // The port listened on (the record's, or the one the system chose for port 0).
    quint16 Port() const;

    int LoginTimeoutMs = 60 * 1000;
    int PromptTimeoutMs = 5000;
    // Milliseconds of a steady clock (for the failed-login limit); tests move it.
    std::function<qint64()> Now;

    // Every backspace (byte 8) is removed with the character before it.
    static QByteArray RemoveBackspaces(const QByteArray &text);
    // Command words a remote session may not run: they open dialogs on the local screen.
    static const QStringList &RefusedWords();

    // ---- for the sessions ----
    const settings &Record() const { return m_record; }
    Console &ConsoleAccess() { return m_console; }
    // Whether the pair matches the credentials (constant time).
    bool CheckLogin(const QByteArray &user, const QByteArray &password) const;
    void LoginFailed(const QHostAddress &peer);
    void SessionEnded(RemoteConsoleSession *session);

private:
    void accept(QTcpServer &server);
    bool blocked(const QHostAddress &peer);
    qint64 now() const;

    const settings &m_record;
    Console m_console;
    std::vector<std::unique_ptr<QTcpServer>> m_servers;
    QList<RemoteConsoleSession *> m_sessions;
    QHash<QString, QList<qint64>> m_failures; // address -> times of failed logins
    QHash<QString, qint64> m_blockedUntil;
    QHash<QString, bool> m_blockReported;
};

} // namespace kivo::services
