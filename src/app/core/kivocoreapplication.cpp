/*
 * Routes event delivery through deliverGuarded, so an exception leaving a handler reaches
 * OnUnhandledError instead of the event loop.
 */
#include "app/core/kivocoreapplication.h"

#include "app/core/unhandledexception.h"

namespace kivo {

KivoCoreApplication::KivoCoreApplication(int &argc, char **argv) : QCoreApplication(argc, argv) {}

bool KivoCoreApplication::notify(QObject *receiver, QEvent *event)
{
    return deliverGuarded([&] { return QCoreApplication::notify(receiver, event); }, OnUnhandledError);
}

} // namespace kivo
