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
        socket.write(InstanceArgumentFraming::Encode(argument));
        if (!socket.waitForBytesWritten(-1) && socket.bytesToWrite() > 0)
            return HandOverResult::Broken;
        QByteArray reply;
        while (!reply.contains(InstanceServer::acknowledgement)) {
            if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(-1))
                return HandOverResult::Broken;
            reply += socket.readAll();
        }
    }
    socket.disconnectFromServer();
    return HandOverResult::HandedOver;
}

} // namespace kivo
