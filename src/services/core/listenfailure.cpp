#include "services/core/listenfailure.h"

namespace kivo::services {

QString listenFailureHint(const QString &service, int port, QAbstractSocket::SocketError error,
                          const QString &setting, const QString &page)
{
    const QString where = setting + QStringLiteral(" (options, ") + page + QStringLiteral(" page)");
    if (error == QAbstractSocket::SocketAccessError && port > 0 && port < 1024)
        return service + QStringLiteral(": port ") + QString::number(port) +
               QStringLiteral(" needs privileges on this system: set a port above 1023 in ") + where + u'.';
    if (error == QAbstractSocket::AddressInUseError)
        return service + QStringLiteral(": port ") + QString::number(port) +
               QStringLiteral(" is used by another program: set another port in ") + where + u'.';
    return service + QStringLiteral(": cannot listen on port ") + QString::number(port) +
           QStringLiteral(": check ") + where + u'.';
}

} // namespace kivo::services
