/*
 * Sends each argument as its UTF-8 bytes plus a zero byte and holds back the next one until the
 * acknowledgement for it has come back. Failure before the first byte gives NoInstance, failure
 * later gives Broken, so the caller can tell whether arguments may already have run.
 */
#include "app/core/instancehandover.h"

#include "app/core/instancename.h"
#include "app/core/instanceserver.h"

#include <QLocalSocket>

namespace kivo {

HandOverResult handOverArguments(const QString &socketName, const QStringList &arguments,
                                 int connectTimeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketName);
    if (!socket.waitForConnected(connectTimeoutMs) || !peerIsSameUser(socket.socketDescriptor()))
        return HandOverResult::NoInstance;
    for (const QString &argument : arguments) {
        QByteArray bytes = argument.toUtf8();
        // An argument cannot hold a zero byte: it ends the argument, as it ends a C string.
        const qsizetype zero = bytes.indexOf('\0');
        if (zero >= 0)
            bytes.truncate(zero);
        bytes.append('\0');
        socket.write(bytes);
        if (!socket.waitForBytesWritten(-1) && socket.bytesToWrite() > 0)
            return HandOverResult::Broken;
        QByteArray reply;
        while (!reply.contains(InstanceServer::acknowledgement)) {
            // Bytes already buffered are taken first, since waiting for new data would then block
            // with no time limit.
            if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(-1))
                return HandOverResult::Broken;
            reply += socket.readAll();
        }
    }
    socket.disconnectFromServer();
    return HandOverResult::HandedOver;
}

} // namespace kivo
