#pragma once

#include <QString>
#include <QStringList>

namespace kivo {

// The starting instance's end of the hand-over (see InstanceServer).
enum class HandOverResult {
    NoInstance, // nothing listens for this user and data folder: start normally
    HandedOver, // every argument has run in the running instance: exit with code 0
    Broken,     // the running instance went away part of the way through
};

// Sends the arguments one at a time, in order, each waiting until the running instance has
// run it. The instance must run as the same user. `connectTimeoutMs` bounds only the
// connection; a command may take as long as it needs (it may open a dialog there).
HandOverResult handOverArguments(const QString &socketName, const QStringList &arguments,
                                 int connectTimeoutMs = 2000);

} // namespace kivo
