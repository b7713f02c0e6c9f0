#include "app/core/linereader.h"

#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>
#include <unistd.h>
#include <utility>

namespace kivo {

LineReader::LineReader(int fd, QObject *parent) : QObject(parent), m_fd(fd)
{
    m_notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &LineReader::readAvailable);
}

LineReader::~LineReader() = default;

void LineReader::readAvailable()
{
    char chunk[4096];
    const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    // A line handler may run the event loop (a dialog) or end the program: stop reading while
    // the lines of this chunk are handed on, and never touch this object once it is gone.
    QPointer<LineReader> self(this);
    m_notifier->setEnabled(false);
    if (n > 0)
        m_buffer.append(chunk, n);
    qsizetype end;
    while (self && (end = m_buffer.indexOf('\n')) >= 0) {
        QByteArray line = m_buffer.left(end);
        m_buffer.remove(0, end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        emit lineRead(QString::fromUtf8(line));
    }
    if (!self)
        return;
    if (n <= 0) {
        if (!m_buffer.isEmpty()) {
            const QByteArray rest = std::exchange(m_buffer, QByteArray());
            emit lineRead(QString::fromUtf8(rest));
            if (!self)
                return;
        }
        emit ended();
        return;
    }
    m_notifier->setEnabled(true);
}

} // namespace kivo
