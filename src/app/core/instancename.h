#pragma once

#include <QString>

namespace kivo {

// The local socket a running instance listens on for the command lines of later starts. One
// name per user and data folder, so a second profile (or a test with its own APPDATA) never
// reaches another profile's client: $XDG_RUNTIME_DIR (else a private folder "kivo-<uid>" in
// the temporary folder, made mode 0700 and checked) + "/kivo-" + a hash of the user id and the
// data folder + ".sock".
QString instanceSocketName(const QString &dataFolder);

// The peer on a connected local socket runs as this process's user. Used on both ends, so a
// socket another user placed at the name is never handed a command line, and never takes one.
bool peerIsSameUser(qintptr socketDescriptor);

} // namespace kivo
