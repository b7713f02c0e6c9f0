#include "app/core/instancename.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <sys/socket.h>
#include <unistd.h>

namespace kivo {

QString instanceSocketName(const QString &dataFolder)
{
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || QDir::isRelativePath(folder) || !QFileInfo(folder).isDir())
        folder = QDir::tempPath();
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
