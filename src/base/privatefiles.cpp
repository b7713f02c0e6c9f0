#include "base/privatefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kivo {

bool makePrivateFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(clean).isDir())
        return true;
    const QString parent = QFileInfo(clean).path();
    if (parent != clean && !makePrivateFolder(parent))
        return false;
    const QByteArray name = QFile::encodeName(clean);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return QFileInfo(clean).isDir();
}

bool ensurePrivateFolder(const QString &path, QString *problem)
{
    auto fail = [&](const QString &why) {
        if (problem)
            *problem = path + QStringLiteral(": ") + why;
        return false;
    };
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return fail(qt_error_string(errno));
    // Opened without following a link, then checked through the open descriptor, so what is
    // checked is what is used.
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return fail(QStringLiteral("not a folder of its own (") + qt_error_string(errno) + u')');
    struct stat st
    {
    };
    bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    if (!ok) {
        ::close(fd);
        return fail(QStringLiteral("not a folder"));
    }
    if (st.st_uid != ::geteuid()) {
        ::close(fd);
        return fail(QStringLiteral("owned by another user"));
    }
    if ((st.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0) {
        const int error = errno;
        ::close(fd);
        return fail(QStringLiteral("open to other users and cannot be closed (") + qt_error_string(error) +
                    u')');
    }
    ::close(fd);
    return true;
}

} // namespace kivo
