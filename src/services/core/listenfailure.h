#pragma once

#include <QAbstractSocket>
#include <QString>

namespace kivo::services {

// The console line that follows a service's own failure line when it cannot listen: why, and
// which setting to change. `service` names the service ("RCON", "[IDENTD]"), `setting` the
// key ("[RCON] port") and `page` where the options dialog shows it.
QString listenFailureHint(const QString &service, int port, QAbstractSocket::SocketError error,
                          const QString &setting, const QString &page);

} // namespace kivo::services
