#include <QApplication>
#include <QTimer>

// The program entry. Until the main window is built this starts the application object
// and leaves again at once, so the build and the start-up path are exercised end to end.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kivo"));
    QApplication::setApplicationVersion(QStringLiteral("1.8.0"));
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
