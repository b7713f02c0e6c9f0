/*
 * Runs the application's event delivery inside a guard that reports an escaping exception through
 * a callback.
 */
#include "app/widgets/kivoapplication.h"

#include "app/core/unhandledexception.h"

namespace kivo {

KivoApplication::KivoApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool KivoApplication::notify(QObject *receiver, QEvent *event)
{
    return deliverGuarded([&] { return QApplication::notify(receiver, event); }, OnUnhandledError);
}

} // namespace kivo
