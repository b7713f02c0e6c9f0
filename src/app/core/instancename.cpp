#include "app/core/instancename.h"

#include "base/privatefiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <sys/socket.h>
#include <unistd.h>

namespace kivo {

QString instanceSocketName(const QString &dataFolder)
{
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || QDir::isRelativePath(folder) || !QFileInfo(folder).isDir()) {
        // Without a runtime folder: a folder of this user's own in the temporary folder, made
        // and checked here (ours, no link, nobody else may enter), so nobody else can put a
        // socket at the name first. When the check fails, the peer checks on both ends still
        // keep a stranger's socket from taking or giving a command line.
        folder = QDir::cleanPath(QDir::tempPath()) + QStringLiteral("/kivo-") +
                 QString::number(qulonglong(::getuid()));
        ensurePrivateFolder(folder);
    }
    // The path as configured, not resolved: a first start names the socket before the data
    // folder exists, and every later start must arrive at the same name.
    QByteArray key = QByteArray::number(qulonglong(::getuid()));
    key += '\0';
    key += QDir::cleanPath(QFileInfo(dataFolder).absoluteFilePath()).toUtf8();
    const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24);
    return QDir::cleanPath(folder) + QStringLiteral("/kivo-") + QString::fromLatin1(hash) +
           QStringLiteral(".sock");
}

bool peerIsSameUser(qintptr socketDescriptor)
{
    if (socketDescriptor < 0)
        return false;
    struct ucred credentials = {};
    socklen_t size = sizeof credentials;
    if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == ::getuid();
}

} // namespace kivo
