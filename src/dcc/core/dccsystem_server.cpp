// The DCC server: connections for this client's offers (file sends and chats), the passive
// receive this client answered, and the "120"/"121" handshake of peers that push a file.
#include "base/delimitedtext.h"
#include "dcc/core/dcclistener.h"
#include "dcc/core/dccsystem.h"
#include "dcc/core/dccvalues.h"
#include "settings/settings.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <QSocketNotifier>
#include <QTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kivo::dcc {

namespace {

constexpr int HandshakeLineCap = 512;
constexpr int HandshakeTimeoutMs = 2000;

QString addressText(quint32 a)
{
    return QStringLiteral("%1.%2.%3.%4").arg(a >> 24).arg((a >> 16) & 255).arg((a >> 8) & 255).arg(a & 255);
}

} // namespace

bool DccSystem::StartServer(int port)
{
    StopServer();
    if (!Refusal().isEmpty() || port < 1 || port > 65535)
        return false;
    auto listener = std::make_unique<DccListener>();
    listener->Incoming = [this](int fd, quint32 peer) { incoming(fd, peer); };
    if (!listener->listen(ListenAddress, quint16(port)))
        return false;
    m_listener = std::move(listener);
    return true;
}

void DccSystem::StopServer()
{
    if (m_listener)
        m_listener->close();
    m_listener.reset();
}

bool DccSystem::ServerRunning() const
{
    return m_listener && m_listener->isListening();
}

quint16 DccSystem::ServerPort() const
{
    return ServerRunning() ? m_listener->serverPort() : 0;
}

void DccSystem::ApplyServerSettings()
{
    StopServer();
    if (!Refusal().isEmpty())
        return; // the next step reports it
    if (!StartServer(m_env.Settings->dcc_port))
        console(QByteArrayLiteral("[DCC Server]: Unable to start DCC server. port is in use. "));
}

void DccSystem::ApplyEnabledSetting()
{
    if (!Refusal().isEmpty()) {
        console(QByteArrayLiteral("[DCC Server]: Disabled. stopped running DCC server"));
        StopServer();
    } else {
        console(QByteArrayLiteral("[DCC Server]: Enabled."));
    }
}

void DccSystem::connectionClosed(quint32 peer)
{
    --m_connections;
    if (--m_connectionsPerAddress[peer] <= 0)
        m_connectionsPerAddress.remove(peer);
}

void DccSystem::incoming(int fd, quint32 peer)
{
    if (m_connections >= MaxConnections || m_connectionsPerAddress.value(peer) >= MaxConnectionsPerAddress) {
        ::close(fd);
        console(QStringLiteral("[DCC Server]: refused a connection from %1: too many connections.")
                    .arg(addressText(peer)));
        return;
    }
    ++m_connections;
    ++m_connectionsPerAddress[peer];
    QStringList offer;
    bool passive = false;
    QByteArray passiveNick, passiveFile;
    QString passivePath;
    qint64 passiveSize = 0;
    std::optional<quint32> expected;
    {
        QMutexLocker lock(&m_state.Lock);
        m_state.OfferTick = false;
        expected = m_state.PendingPeer;
        if (!m_state.PendingOffer.isEmpty() && (!expected || *expected == peer)) {
            offer = m_state.PendingOffer;
            m_state.PendingOffer.clear();
            m_state.PendingPeer.reset();
        } else if (!m_state.PassiveFile.isEmpty() && (!m_state.PassivePeer || *m_state.PassivePeer == peer)) {
            passive = true;
            passiveNick = m_state.PassiveNick;
            passiveFile = m_state.PassiveFile;
            passivePath = m_state.PassivePath;
            passiveSize = m_state.PassiveSize;
            m_state.PassiveFile.clear();
            m_state.PassivePath.clear();
            m_state.PassiveNick.clear();
            m_state.PassivePeer.reset();
        }
    }
    console(QByteArrayLiteral("[DCC Server]: got incoming connection"));
    if (offer.isEmpty() && !passive && expected && DccOfferPending()) {
        // The pending offer is someone else's: this peer gets nothing and the offer stays.
        console(QStringLiteral(
                    "[DCC Server]: refused a connection from %1: the pending offer was made to a peer at "
                    "%2.")
                    .arg(addressText(peer), addressText(*expected)));
        ::close(fd);
        connectionClosed(peer);
        return;
    }
    if (!offer.isEmpty()) {
        const QStringList first = splitDelimited(offer.at(0));
        if (!first.isEmpty() && first.at(0) == u"@CHAT") {
            const QByteArray nick = first.value(1).toUtf8();
            console(QByteArrayLiteral("[DCC Chat]: Session started.."));
            int row;
            {
                QMutexLocker lock(&m_state.Lock);
                row = m_state.AddRow(nick, QStringLiteral("DCC Chat Session"));
            }
            connectionClosed(peer);
            if (m_env.AttachChat) {
                m_env.AttachChat(nick, fd, row);
            } else {
                ::close(fd);
                console(QByteArrayLiteral("[DCC Chat]: Session ended.."));
                FreeSendRow(row);
            }
            return;
        }
        serveFile(fd, peer, offer);
        return;
    }
    if (passive) {
        console("[DCC Passive]: Receiving: " + passiveFile + " from " + passiveNick);
        receiveFromServer(fd, passiveNick, DecodeName(passiveFile), passivePath, passiveSize, {});
        return;
    }
    console(QByteArrayLiteral(
        "[DCC Server]: got open link.. Initiating passive DCC support, timeout +- 15 seconds.."));
    serveHandshake(fd, peer);
}

void DccSystem::serveFile(int fd, quint32 peer, const QStringList &offer)
{
    const QString path = offer.at(0);
    const QByteArray nick = offer.value(1).toUtf8();
    const qint64 position = offer.size() > 2 ? offer.at(2).toLongLong() : 0;
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly) || position > probe.size()) {
        console(QByteArrayLiteral("[DCC Server]: Unable to open file. transfer aborted."));
        ::close(fd);
        connectionClosed(peer);
        return;
    }
    probe.close();
    raise(QStringLiteral("onDCCStart"), {QString::fromUtf8(nick), path});
    int row;
    {
        QMutexLocker lock(&m_state.Lock);
        row = m_state.AddRow(nick, path);
    }
    SendJob job;
    job.state = &m_state;
    job.fd = fd;
    job.path = path;
    job.start = position;
    job.row = row;
    job.window = FastSend || (m_env.Settings && m_env.Settings->dcc_fastsend) ? FastSendWindow : 0;
    job.idleTimeoutMs = IdleTimeoutMs;
    QPointer<DccSystem> self(this);
    m_workers.StartSend(job, [self, nick, path, row, peer](SendOutcome outcome, qint64) {
        QMetaObject::invokeMethod(
            self.data(),
            [self, nick, path, row, peer, outcome] {
                if (!self)
                    return;
                self->FreeSendRow(row);
                self->connectionClosed(peer);
                const QVariantList args{QString::fromUtf8(nick), path};
                switch (outcome) {
                case SendOutcome::OpenFailed:
                    self->console(QByteArrayLiteral("[DCC Server]: Unable to open file. transfer aborted."));
                    self->raise(QStringLiteral("onDCCFail"), args);
                    break;
                case SendOutcome::Completed:
                    self->console(QByteArrayLiteral("[DCC Server]: Transfer completed."));
                    self->raise(QStringLiteral("onDCCEnd"), args);
                    break;
                case SendOutcome::EarlyDisconnect:
                    self->console(QByteArrayLiteral("[DCC Server]: Transfer completed. early disconnect."));
                    self->raise(QStringLiteral("onDCCEnd"), args);
                    break;
                case SendOutcome::Stopped:
                    self->console(
                        QByteArrayLiteral("[DCC Server]: Transfer remotely killed by script or user.."));
                    self->raise(QStringLiteral("onDCCFail"), args);
                    break;
                case SendOutcome::Broken:
                    self->console(QByteArrayLiteral(
                        "[DCC Server]: PIPE broken or unrecoverable connection error occurred."));
                    self->raise(QStringLiteral("onDCCFail"), args);
                    break;
                }
            },
            Qt::QueuedConnection);
    });
}

void DccSystem::serveHandshake(int fd, quint32 peer)
{
    console(QByteArrayLiteral("[DCC Passive]: v0.1 - readying for passive transfer.."));
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    auto *notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    auto *timer = new QTimer(notifier);
    auto buffer = std::make_shared<QByteArray>();
    auto over = std::make_shared<bool>(false);
    auto give_up = [this, notifier, fd, peer, over](const QByteArray &line) {
        if (*over)
            return;
        *over = true;
        notifier->setEnabled(false);
        notifier->deleteLater();
        ::close(fd);
        connectionClosed(peer);
        if (!line.isEmpty())
            console(line);
    };
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, notifier, [give_up] {
        give_up(QByteArrayLiteral("[DCC Server]: bogus connect detected.. disconnecting."));
    });
    connect(notifier, &QSocketNotifier::activated, this, [this, notifier, fd, peer, buffer, give_up, over] {
        if (*over)
            return;
        char chunk[HandshakeLineCap];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR || errno == EWOULDBLOCK))
            return;
        if (n <= 0) {
            give_up(QByteArrayLiteral("[DCC Server]: bogus connect detected.. disconnecting."));
            return;
        }
        buffer->append(chunk, n);
        const qsizetype end = buffer->indexOf('\n');
        if (end < 0) {
            if (buffer->size() > HandshakeLineCap)
                give_up(QByteArrayLiteral("[DCC Server]: handshake line too long.. disconnecting."));
            return;
        }
        if (end > HandshakeLineCap) {
            give_up(QByteArrayLiteral("[DCC Server]: handshake line too long.. disconnecting."));
            return;
        }
        *over = true;
        notifier->setEnabled(false);
        notifier->deleteLater();
        QByteArray line = buffer->left(end);
        if (line.endsWith('\r'))
            line.chop(1);
        handshakeLine(fd, peer, line, buffer->mid(end + 1));
    });
    timer->start(HandshakeTimeoutMs);
}

void DccSystem::handshakeLine(int fd, quint32 peer, const QByteArray &line, const QByteArray &rest)
{
    auto drop = [this, fd, peer](const QString &text) {
        ::close(fd);
        connectionClosed(peer);
        if (!text.isEmpty())
            console(text);
    };
    Greeting greeting;
    const GreetingError parsed = ParseGreeting(line, greeting);
    const QByteArray nick = greeting.nick;
    switch (parsed) {
    case GreetingError::Empty:
        drop(QStringLiteral("[DCC Server]: bogus connect detected.. disconnecting."));
        return;
    case GreetingError::NotGreeting:
        drop({});
        return;
    case GreetingError::NoName:
        drop(QStringLiteral("[DCC Server]: refused the file push of %1: the greeting has no file name.")
                 .arg(QString::fromUtf8(nick)));
        return;
    case GreetingError::BadSize:
        drop(QStringLiteral("[DCC Server]: refused the file push of %1: the size is not a number of bytes.")
                 .arg(QString::fromUtf8(nick)));
        return;
    case GreetingError::None:
        break;
    }
    const std::optional<qint64> size = greeting.size;
    const QByteArray name = greeting.name;
    if (const QString why = Refusal(); !why.isEmpty()) {
        drop(QStringLiteral("[DCC Server]: refused the file push of %1: %2")
                 .arg(QString::fromUtf8(nick), why));
        return;
    }
    if (m_env.IsIgnored && m_env.IsIgnored(nick)) {
        drop({});
        return;
    }
    console(QByteArrayLiteral(
        "[DCC Passive]: Got fileinformation from passive stream. Undocumented mIRC thingy?"));
    const int accept = m_env.Settings->dccaccept;
    if (accept == 2) {
        drop(
            QStringLiteral("[DCC Server]: refused the file push of %1: incoming transfers are always denied.")
                .arg(QString::fromUtf8(nick)));
        return;
    }
    QPointer<DccSystem> self(this);
    auto go = [self, fd, peer, nick, name, size = *size, rest](bool yes) {
        if (!self)
            return;
        if (!yes || !self->Refusal().isEmpty()) {
            ::close(fd);
            self->connectionClosed(peer);
            return;
        }
        const QString folder = self->DownloadFolder();
        if (folder.isEmpty()) {
            ::close(fd);
            self->connectionClosed(peer);
            return;
        }
        // A pushed file never replaces one that is there: it gets a free name.
        const QString path = folder + u'/' + FreeFileName(folder, LocalFileName(name));
        const QByteArray own = self->m_env.OwnNick ? self->m_env.OwnNick() : QByteArray();
        const QByteArray reply = "121 " + own + " 0 \n";
        if (::send(fd, reply.constData(), size_t(reply.size()), MSG_NOSIGNAL) != reply.size()) {
            ::close(fd);
            self->connectionClosed(peer);
            return;
        }
        self->console("[DCC Passive]: Receiving: " + name + " from " + nick);
        self->receiveFromServer(fd, nick, DecodeName(name), path, size, rest);
    };
    if (accept == 0) {
        const QString text = QStringLiteral("Do you wish to receive file:\r\n") + DecodeName(name) +
                             QStringLiteral("\r\nfrom: ") + QString::fromUtf8(nick) +
                             QStringLiteral(" (%1, DCC Server)?").arg(addressText(peer));
        if (m_env.Prompts)
            m_env.Prompts->AskYesNo(QStringLiteral("DCC File Request"), text, false, go);
        else
            go(false);
        return;
    }
    go(true);
}

void DccSystem::receiveFromServer(int fd, const QByteArray &nick, const QString &name, const QString &path,
                                  qint64 size, const QByteArray &initial)
{
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    ::getpeername(fd, reinterpret_cast<sockaddr *>(&sa), &len);
    const quint32 peer = ntohl(sa.sin_addr.s_addr);
    int slot;
    {
        QMutexLocker lock(&m_state.Lock);
        slot = m_state.FindFreeSlot();
        if (slot > 0) {
            auto obj = std::make_shared<DCCClientObj>();
            obj->FileName = name;
            obj->FilePath = path;
            obj->Nick = nick;
            obj->FileSize = size;
            obj->StartTick = now();
            obj->Active = true;
            m_state.Slots[slot - 1] = obj;
        }
    }
    if (slot < 0) {
        console(QByteArrayLiteral("DCC Client V2: No free slots for download available. Please wait till the "
                                  "current download(s) are finished."));
        ::close(fd);
        connectionClosed(peer);
        return;
    }
    ReceiveJob job;
    job.fd = fd;
    job.path = path;
    job.fileSize = size;
    job.initialData = initial;
    job.idleTimeoutMs = IdleTimeoutMs;
    {
        QMutexLocker lock(&m_state.Lock);
        job.slot = m_state.Slots[slot - 1];
    }
    job.state = &m_state;
    QPointer<DccSystem> self(this);
    m_workers.StartReceive(std::move(job), [self, peer] {
        QMetaObject::invokeMethod(
            self.data(),
            [self, peer] {
                if (self)
                    self->connectionClosed(peer);
            },
            Qt::QueuedConnection);
    });
}

} // namespace kivo::dcc
