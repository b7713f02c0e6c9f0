#pragma once

#include <QApplication>

#include <functional>

namespace kivo {

// The application object of the windowed program. An exception that escapes an event
// handler is caught here and passed to OnUnhandledError (the main window collects it).
class KivoApplication : public QApplication
{
public:
    KivoApplication(int &argc, char **argv);

    std::function<void(const QString &message)> OnUnhandledError;

    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace kivo
