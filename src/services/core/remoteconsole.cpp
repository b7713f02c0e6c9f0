#include "services/core/remoteconsole.h"

#include "base/productversion.h"
#include "services/core/listenfailure.h"
#include "settings/settings.h"
#include "textview/core/textdecoding.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace kivo::services {

namespace {

const QString tag = QStringLiteral("[remote console]: ");

// Equal digests of equal length: the comparison takes the same time wherever they differ,
// and the lengths of the secrets do not show either.
bool sameSecret(const QByteArray &a, const QByteArray &b)
{
    const QByteArray x = QCryptographicHash::hash(a, QCryptographicHash::Sha256);
    const QByteArray y = QCryptographicHash::hash(b, QCryptographicHash::Sha256);
    unsigned char diff = 0;
    for (qsizetype i = 0; i < x.size(); ++i)
        diff |= static_cast<unsigned char>(x[i] ^ y[i]);
    return diff == 0;
}

} // namespace

// One connection: greeting, login, then the command loop.
class RemoteConsoleSession : public QObject
{
public:
    RemoteConsoleSession(RemoteConsole &owner, QTcpSocket *socket)
        : QObject(&owner), m_owner(owner), m_socket(socket), m_peer(socket->peerAddress())
    {
        socket->setParent(this);
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { timedOut(); });
        connect(socket, &QTcpSocket::readyRead, this, [this] { readLines(); });
        connect(socket, &QTcpSocket::disconnected, this, [this] { end(); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this] {
            if (m_socket->state() != QAbstractSocket::ConnectedState)
                end();
        });
        sendLine("Kivo x86-32 remote console login");
        sendLine("System running binary version: " KIVO_VERSION);
        sendLine("");
        send("RCON LOGIN: ");
        m_timer.start(m_owner.LoginTimeoutMs);
    }

    // Closes the connection; the session goes once the event loop runs again.
    void close()
    {
        if (m_ended)
            return;
        m_socket->flush();
        m_socket->disconnectFromHost();
        if (m_socket->state() != QAbstractSocket::UnconnectedState)
            m_socket->abort();
        end();
    }

private:
    enum class Phase { Login, Password, Commands };

    QByteArray encode(const QString &text) const
    {
        return EncodeDisplayText(text, m_owner.Record().parseutf8);
    }
    QString decode(const QByteArray &bytes) const
    {
        return DecodeDisplayText(bytes, m_owner.Record().parseutf8);
    }
    void send(const QByteArray &bytes)
    {
        if (m_ended)
            return;
        m_socket->write(bytes);
        if (m_socket->bytesToWrite() > RemoteConsole::kMaxPendingOutput)
            close(); // the peer reads nothing
    }
    void sendLine(const QByteArray &bytes) { send(bytes + "\r\n"); }
    void sendLine(const char *text) { sendLine(QByteArray(text)); }

    void end()
    {
        if (m_ended)
            return;
        m_ended = true;
        m_timer.stop();
        m_owner.SessionEnded(this);
        deleteLater();
    }

    void readLines()
    {
        if (m_busy)
            return; // the running command's caller reads on afterwards
        while (!m_ended) {
            m_buffer += m_socket->read(RemoteConsole::kMaxLineBytes + 1 - m_buffer.size());
            const qsizetype end = m_buffer.indexOf('\n');
            if (end < 0) {
                if (m_buffer.size() > RemoteConsole::kMaxLineBytes) {
                    sendLine("Line too long. disconnecting.");
                    close();
                }
                return;
            }
            QByteArray line = m_buffer.left(end);
            m_buffer.remove(0, end + 1);
            if (line.endsWith('\r'))
                line.chop(1);
            handle(RemoteConsole::RemoveBackspaces(line));
        }
    }

    void handle(const QByteArray &line)
    {
        switch (m_phase) {
        case Phase::Login:
            m_login = line;
            m_phase = Phase::Password;
            send("RCON PASSWORD: ");
            return;
        case Phase::Password: {
            m_timer.stop();
            const bool ok = m_owner.CheckLogin(m_login, line);
            m_login.fill('\0');
            m_login.clear();
            if (!ok) {
                sendLine("Authentication failure. disconnecting.");
                m_owner.LoginFailed(m_peer);
                close();
                return;
            }
            m_phase = Phase::Commands;
            for (const char *text :
                 {"Welcome to the Kivo remote console.",
                  "Currently this is beta development. Do not issue commands that may spawn",
                  "dialogs or new windows.. it may cause Kivo to fail horribly.. because those aren't",
                  "threadsafe yet.. and the remote console is running in a seperate thread per session!", "",
                  "use: /HELP for more information..", ""})
                sendLine(text);
            prompt();
            return;
        }
        case Phase::Commands:
            command(line);
            return;
        }
    }

    void prompt()
    {
        send("<console>: ");
        m_mark = m_owner.ConsoleAccess().LinesAdded();
        m_timer.start(m_owner.PromptTimeoutMs);
    }

    // Runs one line and sends back what it wrote to the console, then the next prompt.
    void command(const QByteArray &bytes)
    {
        m_timer.stop();
        const QString line = decode(bytes);
        RemoteConsole::Console &console = m_owner.ConsoleAccess();
        if (line.startsWith(u'/')) {
            const QString word = line.mid(1).section(u' ', 0, 0).toUpper();
            if (RemoteConsole::RefusedWords().contains(word)) {
                console.WriteLine(tag + u'/' + word +
                                  QStringLiteral(" opens a dialog on the local screen: not available "
                                                 "from a remote session."));
            } else {
                // The command may end this session (/RCON DISABLE) or the whole service.
                const QPointer<RemoteConsoleSession> alive(this);
                m_busy = true;
                console.Execute(line);
                if (!alive)
                    return;
                m_busy = false;
            }
        }
        if (m_ended)
            return;
        sendOutput();
    }

    void timedOut()
    {
        if (m_phase != Phase::Commands) {
            sendLine("");
            sendLine("Login timed out. disconnecting.");
            close();
            return;
        }
        sendOutput();
    }

    void sendOutput()
    {
        RemoteConsole::Console &console = m_owner.ConsoleAccess();
        const qint64 added = console.LinesAdded();
        // Cleared meanwhile: nothing to send.
        if (added >= m_mark) {
            for (const QString &text : console.LastLines(added - m_mark))
                sendLine(encode(text));
        }
        sendLine("");
        if (m_ended)
            return;
        prompt();
        // Lines that came while the command ran.
        if (m_socket->bytesAvailable() > 0 || m_buffer.contains('\n'))
            QTimer::singleShot(0, this, [this] { readLines(); });
    }

    RemoteConsole &m_owner;
    QTcpSocket *m_socket;
    QHostAddress m_peer;
    QTimer m_timer;
    QByteArray m_buffer;
    QByteArray m_login;
    Phase m_phase = Phase::Login;
    qint64 m_mark = 0;
    bool m_busy = false;
    bool m_ended = false;
};

RemoteConsole::RemoteConsole(const settings &record, Console console, QObject *parent)
    : QObject(parent), m_record(record), m_console(std::move(console))
{}

RemoteConsole::~RemoteConsole()
{
    const QList<RemoteConsoleSession *> sessions = m_sessions;
    m_sessions.clear();
    for (RemoteConsoleSession *session : sessions)
        delete session;
}

QByteArray RemoteConsole::RemoveBackspaces(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\b') {
            if (!out.isEmpty())
                out.chop(1);
        } else {
            out.append(c);
        }
    }
    return out;
}

const QStringList &RemoteConsole::RefusedWords()
{
    static const QStringList words{QStringLiteral("OPTIONS"), QStringLiteral("COLORS"),
                                   QStringLiteral("FONT")};
    return words;
}

qint64 RemoteConsole::now() const
{
    if (Now)
        return Now();
    static const QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
}

bool RemoteConsole::Start(QStringList &notes)
{
    Stop();
    const QString text = m_record.RCON_listen.trimmed();
    const QHostAddress address(text);
    if (address.isNull()) {
        notes << tag + QStringLiteral("the address '") + text +
                     QStringLiteral("' in [RCON] listen (options, I&dentd page) is no IP address.");
        return false;
    }
    const int port = m_record.RCON_port;
    if (port < 0 || port > 65535) {
        notes << tag + QStringLiteral("the port in [RCON] port (options, I&dentd page) is no port number.");
        return false;
    }
    QList<QHostAddress> addresses{address};
    if (address == QHostAddress(QHostAddress::LocalHost))
        addresses << QHostAddress(QHostAddress::LocalHostIPv6);
    for (const QHostAddress &a : addresses) {
        auto server = std::make_unique<QTcpServer>();
        const quint16 wanted = m_servers.empty() ? quint16(port) : Port();
        if (!server->listen(a, wanted)) {
            if (m_servers.empty()) {
                notes << listenFailureHint(QStringLiteral("RCON"), port, server->serverError(),
                                           QStringLiteral("[RCON] port"), QStringLiteral("I&dentd"));
                return false;
            }
            continue; // no IPv6 loopback here: 127.0.0.1 is enough
        }
        QTcpServer *raw = server.get();
        connect(raw, &QTcpServer::newConnection, this, [this, raw] { accept(*raw); });
        m_servers.push_back(std::move(server));
    }
    if (!address.isLoopback())
        notes << tag + QStringLiteral("listening on ") + address.toString() +
                     QStringLiteral(": other computers can reach the remote console, and its password "
                                    "crosses the network unencrypted.");
    return true;
}

void RemoteConsole::Stop()
{
    m_servers.clear();
    const QList<RemoteConsoleSession *> sessions = m_sessions;
    for (RemoteConsoleSession *session : sessions)
        session->close();
}

quint16 RemoteConsole::Port() const
{
    return m_servers.empty() ? 0 : m_servers.front()->serverPort();
}

bool RemoteConsole::CheckLogin(const QByteArray &user, const QByteArray &password) const
{
    const QByteArray wantedUser = m_record.rconUser.toUtf8();
    const QByteArray wantedPassword = m_record.rconPassword.toUtf8();
    // Both compared, whatever the first gives; never with empty credentials.
    const bool userOk = sameSecret(user, wantedUser);
    const bool passwordOk = sameSecret(password, wantedPassword);
    return userOk & passwordOk & !wantedUser.isEmpty() & !wantedPassword.isEmpty();
}

void RemoteConsole::LoginFailed(const QHostAddress &peer)
{
    const QString key = peer.toString();
    const qint64 t = now();
    QList<qint64> &times = m_failures[key];
    times.removeIf([t](qint64 at) { return t - at >= kFailureWindowMs; });
    times.append(t);
    if (times.size() >= kFailuresToBlock) {
        times.clear();
        m_blockedUntil.insert(key, t + kFailureWindowMs);
        m_blockReported.insert(key, false);
        m_console.WriteLine(tag + QString::number(kFailuresToBlock) + QStringLiteral(" failed logins from ") +
                            key +
                            QStringLiteral(" within a minute: its connections are refused for a minute."));
    }
}

bool RemoteConsole::blocked(const QHostAddress &peer)
{
    const QString key = peer.toString();
    const auto until = m_blockedUntil.constFind(key);
    if (until == m_blockedUntil.cend())
        return false;
    if (now() >= *until) {
        m_blockedUntil.remove(key);
        m_blockReported.remove(key);
        return false;
    }
    return true;
}

void RemoteConsole::accept(QTcpServer &server)
{
    while (QTcpSocket *socket = server.nextPendingConnection()) {
        const QHostAddress peer = socket->peerAddress();
        if (blocked(peer)) {
            if (!m_blockReported.value(peer.toString())) {
                m_blockReported.insert(peer.toString(), true);
                m_console.WriteLine(tag + QStringLiteral("refused a connection from ") + peer.toString() +
                                    QStringLiteral(" (failed logins)."));
            }
            socket->abort();
            socket->deleteLater();
            continue;
        }
        if (m_sessions.size() >= kMaxSessions) {
            m_console.WriteLine(tag + QStringLiteral("refused a connection: too many sessions."));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_console.WriteLine(tag + QStringLiteral("incoming connection."));
        m_sessions.append(new RemoteConsoleSession(*this, socket));
    }
}

void RemoteConsole::SessionEnded(RemoteConsoleSession *session)
{
    if (m_sessions.removeOne(session))
        m_console.WriteLine(tag + QStringLiteral("session terminated."));
}

} // namespace kivo::services
