#include "features/core/logfiles.h"

#include "base/consolesink.h"
#include "base/privatefiles.h"
#include "base/safefilename.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kivo {

namespace {

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

LogFiles::LogFiles(ConsoleSink *console) : m_console(console)
{
    m_idleFlush.setSingleShot(true);
    // With an interval of 0, Qt fires the timer once the event loop has handled the events already
    // waiting, so lines that arrive in one burst are written together.
    m_idleFlush.setInterval(0);
    m_idleFlush.callOnTimeout([this] { Flush(); });
}

LogFiles::~LogFiles()
{
    // Must come before the closing, as closeFile() does not write what is still buffered.
    Flush();
    for (File &file : m_files)
        closeFile(file);
}

QString LogFiles::PathFor(const QString &folder, const QString &fileName)
{
    return folder + u'/' + SafeFileName(fileName);
}

LogFiles::File &LogFiles::fileFor(const QString &folder, const QString &fileName)
{
    // A flood writes line after line to the same file: that one is found without hashing.
    if (m_last && fileName == m_lastName && folder == m_lastFolder)
        return *m_last;
    // The line break keeps the two parts distinct: without it, "ab" with "c" and "a" with "bc"
    // would share a key.
    const QString key = folder + u'\n' + fileName;
    auto it = m_files.find(key);
    if (it == m_files.end()) {
        File file;
        file.folder = folder;
        file.path = PathFor(folder, fileName);
        it = m_files.insert(key, std::move(file));
    }
    // Taken after the insertion, which could move the entries, so the shortcut above gets a fresh
    // pointer.
    m_last = &it.value();
    m_lastFolder = folder;
    m_lastName = fileName;
    return *m_last;
}

void LogFiles::WriteLogLine(const QString &folder, const QString &fileName, const QByteArray &line)
{
    if (folder.isEmpty() || fileName.isEmpty())
        return;
    File &file = fileFor(folder, fileName);
    file.lastUse = ++m_useCounter;
    file.pending.append(line);
    file.pending.append("\r\n", 2);
    m_pending += line.size() + 2;
    if (file.pending.size() >= FlushSize) {
        // Subtracted first, because flushFile() empties the buffer whether or not the write works;
        // afterwards the size would read 0.
        m_pending -= file.pending.size();
        flushFile(file);
    }
    // A timer already running is not restarted, so steady writing does not keep putting the flush
    // off.
    if (m_pending > 0 && !m_idleFlush.isActive())
        m_idleFlush.start();
}

void LogFiles::Flush()
{
    if (m_pending == 0)
        return;
    for (File &file : m_files) {
        if (!file.pending.isEmpty())
            flushFile(file);
    }
    m_pending = 0;
    m_idleFlush.stop();
    // Comes last because flushing is what opens files.
    closeSurplusFiles();
}

bool LogFiles::openFile(File &file, QString &error)
{
    // The open file must still be the one the path names: a log moved away (rotated) or
    // deleted since the last flush is started anew in the log folder.
    if (file.fd >= 0) {
        struct stat opened
        {
        };
        struct stat named
        {
        };
        const QByteArray path = QFile::encodeName(file.path);
        if (::fstat(file.fd, &opened) == 0 && ::stat(path.constData(), &named) == 0 &&
            opened.st_dev == named.st_dev && opened.st_ino == named.st_ino)
            return true;
        closeFile(file);
    }
    if (!makePrivateFolder(file.folder)) {
        error = QStringLiteral("the log folder cannot be created");
        return false;
    }
    const QByteArray path = QFile::encodeName(file.path);
    int fd;
    do {
        fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = errnoText(errno);
        return false;
    }
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = QStringLiteral("not a regular file");
        return false;
    }
    file.fd = fd;
    return true;
}

void LogFiles::flushFile(File &file)
{
    QString error;
    bool written = openFile(file, error);
    const char *data = file.pending.constData();
    qsizetype left = file.pending.size();
    while (written && left > 0) {
        // write() may take only a part: if 3000 of 5000 bytes are taken, the next turn offers the
        // other 2000.
        const ssize_t n = ::write(file.fd, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errnoText(errno);
            written = false;
        } else {
            data += n;
            left -= n;
        }
    }
    // Cleared after a failure too, so a disk that stays full cannot make the buffer grow without
    // end.
    file.pending.clear();
    if (!written) {
        closeFile(file);
        reportFailure(file, error);
        return;
    }
    // A flush that succeeds allows the next failure to be reported; until then, repeated failures
    // stay silent after the first message.
    file.failing = false;
}

void LogFiles::reportFailure(File &file, const QString &error)
{
    if (file.failing)
        return;
    file.failing = true;
    if (!m_console)
        return;
    const QString text = QStringLiteral("[LOG]: unable to write ") + QDir::toNativeSeparators(file.path) +
                         QStringLiteral(" (") + error +
                         QStringLiteral("). Its lines are lost until the file can be written again.");
    m_console->WriteLine(EncodeConsole ? EncodeConsole(text) : text.toUtf8());
}

void LogFiles::closeFile(File &file)
{
    if (file.fd >= 0) {
        ::close(file.fd);
        file.fd = -1;
    }
}

// Gives up descriptors only: the entry stays in m_files, and the next flush of that file opens it
// again.
void LogFiles::closeSurplusFiles()
{
    int open = OpenFileCount();
    while (open > MaxOpenFiles) {
        File *oldest = nullptr;
        for (File &file : m_files) {
            // lastUse comes from a counter raised by every written line, so the smallest value
            // marks the open file that has gone longest without one.
            if (file.fd >= 0 && (!oldest || file.lastUse < oldest->lastUse))
                oldest = &file;
        }
        closeFile(*oldest);
        --open;
    }
}

int LogFiles::OpenFileCount() const
{
    int n = 0;
    for (const File &file : m_files)
        n += file.fd >= 0 ? 1 : 0;
    return n;
}

qsizetype LogFiles::PendingBytes() const
{
    return m_pending;
}

} // namespace kivo
