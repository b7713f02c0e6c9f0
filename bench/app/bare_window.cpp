// The reference of the start-up benchmark: a bare QMainWindow with a QMdiArea (or, with
// --headless, a bare QCoreApplication) that says "shown" once its window is on the screen and
// leaves, as kivo does with KIVO_QUIT_AFTER_SHOW=1.
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

class Window : public QMainWindow
{
protected:
    void showEvent(QShowEvent *event) override
    {
        QMainWindow::showEvent(event);
        QTimer::singleShot(0, this, [this] {
            std::puts("shown");
            std::fflush(stdout);
            close();
        });
    }
};

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && std::strcmp(argv[1], "--headless") == 0) {
        QCoreApplication app(argc, argv);
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
        return app.exec();
    }
    QApplication app(argc, argv);
    Window window;
    window.setCentralWidget(new QMdiArea(&window));
    window.resize(1120, 760);
    window.show();
    return app.exec();
}
