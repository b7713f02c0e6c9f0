#include "dcc/core/dccworkers.h"

#include "dcc/core/dccvalues.h"

#include <QMutexLocker>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kivo::dcc {

namespace {

using Clock = std::chrono::steady_clock;

qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Waits until the descriptor is ready for `events`, in steps short enough to notice a stop.
// 1: ready; 0: stopped or timed out; -1: error.
int waitFor(int fd, short events, int timeoutMs, const std::atomic<bool> &shutdown,
            const std::atomic<bool> *stop = nullptr)
{
    const qint64 deadline = nowMs() + timeoutMs;
    for (;;) {
        if (shutdown.load() || (stop && stop->load()))
            return 0;
        const qint64 left = deadline - nowMs();
        if (left <= 0)
            return 0;
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, int(std::min<qint64>(left, 200)));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return -1;
        if (r > 0)
            return 1;
    }
}

// Writes all of `data` within the idle time-out. False on error, stop or stall.
bool sendAll(int fd, const char *data, qint64 size, int idleMs, const std::atomic<bool> &shutdown)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size_t(size), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            data += n;
            size -= n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (waitFor(fd, POLLOUT, idleMs, shutdown) != 1)
                return false;
            continue;
        }
        return false;
    }
    return true;
}

bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

void putAck(std::vector<char> &out, qint64 position)
{
    const quint32 v = htonl(quint32(quint64(position)));
    const char *p = reinterpret_cast<const char *>(&v);
    out.insert(out.end(), p, p + 4);
}

// Opens the download's file without following a link: a new file must not exist yet; a
// resumed one must be a regular file and is cut to the start position.
int openTarget(const ReceiveJob &job, QString &error)
{
    const QByteArray path = job.path.toLocal8Bit();
    const int flags = O_WRONLY | O_CLOEXEC | O_NOFOLLOW | (job.resume ? 0 : O_CREAT | O_EXCL);
    const int fd = ::open(path.constData(), flags, 0644);
    if (fd < 0) {
        error = errorText(errno);
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = QStringLiteral("not a regular file");
        return -1;
    }
    if (job.resume) {
        if (::ftruncate(fd, job.start) != 0 || ::lseek(fd, job.start, SEEK_SET) != job.start) {
            error = errorText(errno);
            ::close(fd);
            return -1;
        }
    }
    return fd;
}

void finish(const ReceiveJob &job, qint64 position, bool connectFailed, const QString &error)
{
    QMutexLocker lock(&job.state->Lock);
    DCCClientObj &s = *job.slot;
    s.Position = position;
    s.ReceivedBytes = position - s.StartPosition;
    s.ConnectFailed = connectFailed;
    s.Error = error;
    s.Finished = true;
}

} // namespace

int ConnectTcp(quint32 address, quint16 port, int timeoutMs, const std::atomic<bool> &shutdown)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(address);
    int r = ::connect(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa);
    if (r != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    if (r != 0) {
        if (waitFor(fd, POLLOUT, timeoutMs, shutdown) != 1) {
            ::close(fd);
            return -1;
        }
        int err = 0;
        socklen_t len = sizeof err;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
            ::close(fd);
            return -1;
        }
    }
    return fd;
}

void RunReceive(const ReceiveJob &job, const std::atomic<bool> &shutdown)
{
    DCCClientObj &slot = *job.slot;
    int sock = job.fd;
    if (sock < 0) {
        sock = ConnectTcp(job.host, job.port, job.connectTimeoutMs, shutdown);
        if (sock < 0) {
            finish(job, job.start, true, QString());
            return;
        }
    }
    ::fcntl(sock, F_SETFL, ::fcntl(sock, F_GETFL) | O_NONBLOCK);
    const int one = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

    QString error;
    const int file = openTarget(job, error);
    qint64 pos = job.start;
    if (file < 0) {
        ::close(sock);
        finish(job, pos, false, QStringLiteral("cannot write %1: %2").arg(job.path, error));
        return;
    }

    // Acknowledge each 16,384-byte block counted from the start, and whatever has arrived
    // whenever the socket runs dry, so a sender that waits for smaller blocks never stalls.
    qint64 nextAck = std::min(job.fileSize, job.start + ReceiveBlock);
    qint64 acked = job.start;
    std::vector<char> buffer(1 << 20);
    std::vector<char> acks;
    auto take = [&](const char *data, qint64 n) {
        if (!writeAll(file, data, n)) {
            error = QStringLiteral("cannot write %1: %2").arg(job.path, errorText(errno));
            return false;
        }
        pos += n;
        while (nextAck <= pos && acked < job.fileSize && nextAck > acked) {
            putAck(acks, nextAck);
            acked = nextAck;
            nextAck = std::min(job.fileSize, nextAck + ReceiveBlock);
        }
        return true;
    };
    bool ok = true;
    if (!job.initialData.isEmpty()) {
        const qint64 n = std::min<qint64>(job.initialData.size(), job.fileSize - pos);
        ok = take(job.initialData.constData(), n);
    }
    while (ok && pos < job.fileSize) {
        if (slot.StopRequested.load())
            break;
        const int ready = waitFor(sock, POLLIN, job.idleTimeoutMs, shutdown, &slot.StopRequested);
        if (ready == 0) {
            if (!slot.StopRequested.load() && !shutdown.load())
                error = QStringLiteral("no data for %1 seconds").arg(job.idleTimeoutMs / 1000);
            break;
        }
        if (ready < 0) {
            error = errorText(errno);
            break;
        }
        // Drain what is there, in large blocks, then acknowledge it.
        bool dry = false;
        while (ok && pos < job.fileSize && !dry) {
            const qint64 want = std::min<qint64>(qint64(buffer.size()), job.fileSize - pos);
            const ssize_t n = ::recv(sock, buffer.data(), size_t(want), 0);
            if (n > 0) {
                ok = take(buffer.data(), n);
                dry = n < want;
            } else if (n == 0) {
                error = QStringLiteral("Connection closed gracefully.");
                ok = false;
            } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
                dry = true;
            } else if (errno != EINTR) {
                error = errorText(errno);
                ok = false;
            }
        }
        if (acked < pos) {
            putAck(acks, pos);
            acked = pos;
        }
        if (!acks.empty()) {
            if (!sendAll(sock, acks.data(), qint64(acks.size()), job.idleTimeoutMs, shutdown) &&
                error.isEmpty()) {
                error = QStringLiteral("cannot acknowledge: %1").arg(errorText(errno));
                ok = false;
            }
            acks.clear();
        }
        QMutexLocker lock(&job.state->Lock);
        slot.Position = pos;
        slot.ReceivedBytes = pos - slot.StartPosition;
    }
    if (::close(file) != 0 && error.isEmpty())
        error = QStringLiteral("cannot write %1: %2").arg(job.path, errorText(errno));
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    if (pos >= job.fileSize)
        error.clear();
    finish(job, pos, false, error);
}

SendOutcome RunSend(const SendJob &job, const std::atomic<bool> &shutdown, qint64 &position)
{
    position = job.start;
    const int sock = job.fd;
    const int file = ::open(job.path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (file < 0 || ::fstat(file, &st) != 0 || !S_ISREG(st.st_mode) || job.start > st.st_size ||
        ::lseek(file, job.start, SEEK_SET) != job.start) {
        if (file >= 0)
            ::close(file);
        ::close(sock);
        return SendOutcome::OpenFailed;
    }
    ::fcntl(sock, F_SETFL, ::fcntl(sock, F_GETFL) | O_NONBLOCK);
    const qint64 size = st.st_size;
    qint64 sent = job.start;
    qint64 acked = job.start;
    bool acknowledgedAll = false;
    bool broken = false;
    bool stopped = false;
    std::vector<char> block(std::max(SendBlock, job.window > 0 ? 262144 : SendBlock));
    char ackBytes[4];
    int ackFill = 0;
    // The plain sender sends one block and then waits for one acknowledgement; the fast
    // sender keeps up to `window` bytes unacknowledged.
    bool mayWrite = true;
    auto rowStopped = [&] {
        QMutexLocker lock(&job.state->Lock);
        return job.state->RowStopped(job.row);
    };
    auto update = [&] {
        QMutexLocker lock(&job.state->Lock);
        if (job.row >= 0 && job.row < job.state->Rows.size() && job.state->Rows[job.row].Used()) {
            SendRow &r = job.state->Rows[job.row];
            r.FileSize = size;
            r.BytesSent = sent;
            r.Percent = size > 0 ? int(sent * 100 / size) : 100;
        }
    };
    update();
    while (!acknowledgedAll) {
        if (shutdown.load()) {
            broken = true;
            break;
        }
        while (sent < size && (job.window > 0 ? sent - acked < job.window : mayWrite)) {
            const qint64 count =
                std::min<qint64>(job.window > 0 ? qint64(block.size()) : SendBlock, size - sent);
            const ssize_t n = ::read(file, block.data(), size_t(count));
            if (n <= 0) {
                broken = true;
                break;
            }
            if (!sendAll(sock, block.data(), n, job.idleTimeoutMs, shutdown)) {
                broken = true;
                break;
            }
            sent += n;
            mayWrite = false;
        }
        if (broken)
            break;
        if (size == job.start && sent == size) {
            // Nothing to send (an empty file, or a resume at its end): done.
            acknowledgedAll = true;
            break;
        }
        const int ready = waitFor(sock, POLLIN, job.idleTimeoutMs, shutdown);
        if (ready != 1) {
            broken = true;
            break;
        }
        char buf[4096];
        const ssize_t n = ::recv(sock, buf, sizeof buf, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR && errno != EWOULDBLOCK)) {
            broken = true;
            break;
        }
        for (ssize_t i = 0; i < n; ++i) {
            ackBytes[ackFill++] = buf[i];
            if (ackFill < 4)
                continue;
            ackFill = 0;
            quint32 v;
            std::memcpy(&v, ackBytes, 4);
            const qint64 unwrapped = UnwrapAck(ntohl(v), sent);
            if (unwrapped > acked)
                acked = unwrapped;
            mayWrite = true;
            if (sent == size && quint32(ntohl(v)) == quint32(quint64(size)))
                acknowledgedAll = true;
        }
        update();
        if (rowStopped()) {
            stopped = true;
            break;
        }
    }
    ::close(file);
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    position = sent;
    if (stopped)
        return SendOutcome::Stopped;
    if (acknowledgedAll)
        return SendOutcome::Completed;
    return sent == size ? SendOutcome::EarlyDisconnect : SendOutcome::Broken;
}

DccWorkers::~DccWorkers()
{
    m_shutdown = true;
    for (Worker &w : m_workers) {
        if (w.thread.joinable())
            w.thread.join();
    }
}

int DccWorkers::Running()
{
    int n = 0;
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        if (it->ended.load()) {
            it->thread.join();
            it = m_workers.erase(it);
        } else {
            ++n;
            ++it;
        }
    }
    return n;
}

void DccWorkers::StartReceive(ReceiveJob job, std::function<void()> done)
{
    Running();
    Worker &w = m_workers.emplace_back();
    w.thread = std::thread([this, &w, job = std::move(job), done = std::move(done)] {
        RunReceive(job, m_shutdown);
        if (done)
            done();
        w.ended = true;
    });
}

void DccWorkers::StartSend(SendJob job, std::function<void(SendOutcome, qint64)> done)
{
    Running();
    Worker &w = m_workers.emplace_back();
    w.thread = std::thread([this, &w, job = std::move(job), done = std::move(done)] {
        qint64 position = 0;
        const SendOutcome outcome = RunSend(job, m_shutdown, position);
        if (done)
            done(outcome, position);
        w.ended = true;
    });
}

} // namespace kivo::dcc
