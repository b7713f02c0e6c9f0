#pragma once

#include <QCoreApplication>

#include <functional>

namespace kivo {

// The application object of the headless mode: no platform plug-in, no widget. An exception
// that escapes an event handler is caught here and passed to OnUnhandledError.
class KivoCoreApplication : public QCoreApplication
{
public:
    KivoCoreApplication(int &argc, char **argv);

    std::function<void(const QString &message)> OnUnhandledError;

    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace kivo
