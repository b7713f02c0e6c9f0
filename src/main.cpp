// The program entry: hands the command line to a running instance of the same user and data
// folder, or builds the application's objects and wires them together.
#include "app/core/headlessrunner.h"
#include "app/core/instancehandover.h"
#include "app/core/instancename.h"
#include "app/core/instanceserver.h"
#include "app/core/kivocoreapplication.h"
#include "app/core/linereader.h"
#include "app/core/localserviceslink.h"
#include "app/core/serverconnections.h"
#include "app/core/startoptions.h"
#include "app/core/timerlatenessprobe.h"
#include "app/core/tmainform.h"
#include "app/widgets/addonwindows.h"
#include "app/widgets/connectionviews.h"
#include "app/widgets/dialoghooks.h"
#include "app/widgets/kivoapplication.h"
#include "app/widgets/scriptdebugwindows.h"
#include "app/widgets/scriptdialogs.h"
#include "app/widgets/scriptuserviews.h"
#include "app/widgets/tinfobar.h"
#include "app/widgets/tmainformview.h"
#include "app/widgets/userlistwindows.h"
#include "base/productversion.h"
#include "conversation/core/tchatwin.h"
#include "conversation/core/tquerywin.h"
#include "features/core/audiodevice.h"
#include "settings/appfolders.h"
#include "textview/core/textdecoding.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

namespace {

using namespace kivo;

void writeTo(FILE *stream, const QString &line)
{
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fputc('\n', stream);
    // Flushed line by line so that a program reading the output through a pipe gets each line at
    // once.
    std::fflush(stream);
}

// Reads the raw argv because the answer decides which application class is built, before a Qt
// object could supply the arguments. The match is exact and may stand at any position after the
// program name.
bool hasHeadlessOption(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0)
            return true;
    }
    return false;
}

// The arguments go to a running instance when there is one. Returns the exit code when this
// process is done, nothing when it starts on its own.
std::optional<int> handOver(const StartOptions &options, const QString &socketName)
{
    // A start without arguments does not contact a running instance; this process simply goes on.
    if (options.arguments.isEmpty())
        return std::nullopt;
    switch (handOverArguments(socketName, options.arguments)) {
    case HandOverResult::HandedOver:
        return 0;
    // Some of the arguments may already have run over there, so the process ends with 1 instead of
    // starting and running them again.
    case HandOverResult::Broken:
        writeTo(stderr,
                QStringLiteral("kivo: the running instance went away before every argument had run."));
        return 1;
    case HandOverResult::NoInstance:
        break;
    }
    return std::nullopt;
}

// How a headless run labels a window's lines: the channel, the query partner, or the server
// window's caption. Names and lines are decoded as every window decodes them (leniently).
QString windowLabel(ChildWindow &window, bool useUtf8)
{
    if (auto *channel = dynamic_cast<Tchatwin *>(&window))
        return DecodeDisplayText(channel->ChannelName, useUtf8);
    if (auto *query = dynamic_cast<TQueryWin *>(&window))
        return DecodeDisplayText(query->Nick, useUtf8);
    return window.Caption();
}

// KIVO_TIMER_PROBE=<file>: benchmarks read the event loop's worst lateness there.
std::unique_ptr<TimerLatenessProbe> startTimerProbe()
{
    const QString file = qEnvironmentVariable("KIVO_TIMER_PROBE");
    // An unset or empty variable means no probe. Otherwise the caller's pointer keeps the probe
    // alive until the event loop has ended.
    if (file.isEmpty())
        return nullptr;
    return std::make_unique<TimerLatenessProbe>(file);
}

void setIdentity()
{
    QCoreApplication::setApplicationName(QStringLiteral("Kivo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KIVO_VERSION));
}

int runHeadless(int argc, char **argv)
{
    KivoCoreApplication app(argc, argv);
    setIdentity();
    StartOptions options = parseStartOptions(app.arguments().mid(1), QCoreApplication::applicationFilePath());
    const QString socketName = instanceSocketName(AppFolders::resolve(options.programFolder).data);
    if (const auto code = handOver(options, socketName))
        return *code;

    TMainForm form(options);
    app.OnUnhandledError = [&form](const QString &message) { form.HandleUnhandledError(message); };
    // Sound plays without a display too: event sounds, /PLAYSTREAM.
    AudioDevice audio(form.Console(), form.Settings());
    ServerConnections sessions(form);
    sessions.setAudio(&audio);
    // Remote console, ident server, firewall proxy, IRC through the proxy.
    LocalServicesLink services(form, sessions);
    sessions.echoLine = [&form](ChildWindow &window, const QByteArray &text) {
        const bool useUtf8 = form.Settings().parseutf8;
        if (!text.isEmpty())
            writeTo(stdout, u'[' + windowLabel(window, useUtf8) + QStringLiteral("] ") +
                                DecodeDisplayText(text, useUtf8));
    };
    HeadlessRunner runner(
        form, [](const QString &line) { writeTo(stdout, line); },
        [](const QString &line) { writeTo(stderr, line); });
    QObject::connect(&runner, &HeadlessRunner::finished, &app,
                     [](int code) { QCoreApplication::exit(code); });
    if (!runner.Start())
        return runner.ExitCode();

    const auto probe = startTimerProbe();
    InstanceServer instances;
    instances.RunCommand = [&runner, &form](const QString &line) {
        if (line.startsWith(u"irc://", Qt::CaseInsensitive))
            form.RunArgument(line); // a link from outside
        else
            runner.Input(line);
    };
    instances.Listen(socketName);

    LineReader input(0);
    QObject::connect(&input, &LineReader::lineRead, &runner, &HeadlessRunner::Input);
    QObject::connect(&input, &LineReader::ended, &runner, &HeadlessRunner::EndOfInput);
    if (options.quitAfterShow)
        QTimer::singleShot(0, &runner, &HeadlessRunner::EndOfInput);
    if (runner.IsFinished())
        return runner.ExitCode();
    return app.exec();
}

int runWindowed(int argc, char **argv)
{
    QElapsedTimer started;
    started.start();
    KivoApplication app(argc, argv);
    setIdentity();
    QApplication::setQuitOnLastWindowClosed(false);
    StartOptions options = parseStartOptions(app.arguments().mid(1), QCoreApplication::applicationFilePath());
    const QString socketName = instanceSocketName(AppFolders::resolve(options.programFolder).data);
    if (const auto code = handOver(options, socketName))
        return *code;

    TMainForm form(options);
    app.OnUnhandledError = [&form](const QString &message) { form.HandleUnhandledError(message); };
    AudioDevice audio(form.Console(), form.Settings());
    form.Services.AudioDeviceDescriptions = [&audio] { return audio.DeviceDescriptions(); };
    TMainFormView view(form);
    installDialogHooks(form, &view);
    ServerConnections sessions(form);
    sessions.setAudio(&audio);
    // Remote console, ident server, firewall proxy, IRC through the proxy.
    LocalServicesLink services(form, sessions);
    view.InfoBar->AudioTab->SetAudio(&audio);
    view.InfoBar->AudioTab->Backdrop = [&form] { return form.BackgroundPicture(); };
    ConnectionViews sessionViews(view, sessions);
    installUserListWindows(view, sessions);
    installAddonWindows(view);
    installScriptDebugWindows(view, sessions);
    installScriptDialogs(view, sessions);
    installScriptUserViews(view, sessions);
    if (options.quitAfterShow) {
        // Start-up measurements answer no question: boxes go to standard error.
        form.Prompts.ShowMessage = [](const QString &title, const QString &text, MessageIcon) {
            writeTo(stderr, title + QStringLiteral(": ") + text);
        };
        form.Prompts.ShowWizard = nullptr;
    }

    int exitCode = 0;
    QObject::connect(&form, &TMainForm::exitRequested, &view, [&exitCode, &view](int code) {
        exitCode = code;
        view.close();
    });
    QObject::connect(&view, &TMainFormView::closed, &app, [&exitCode] { QCoreApplication::exit(exitCode); });
    if (options.quitAfterShow) {
        QObject::connect(&form, &TMainForm::firstShowFinished, &view, [&view, &started] {
            writeTo(stdout,
                    QStringLiteral("shown ") + QString::number(started.elapsed()) + QStringLiteral(" ms"));
            QTimer::singleShot(0, &view, &QWidget::close);
        });
    }

    if (!form.Create())
        return 1;
    const auto probe = startTimerProbe();
    InstanceServer instances;
    instances.RunCommand = [&form](const QString &line) { form.RunArgument(line); };
    instances.Listen(socketName);

    view.show();
    return app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    // Local times are made for every received line (its stamp, the history's bounds). With TZ
    // unset the C library looks at /etc/localtime again each time; naming it once saves that.
    if (qEnvironmentVariableIsEmpty("TZ") && QFile::exists(QStringLiteral("/etc/localtime")))
        qputenv("TZ", ":/etc/localtime");
    // Without widgets there is no platform plug-in to load: headless runs anywhere.
    if (hasHeadlessOption(argc, argv))
        return runHeadless(argc, argv);
    return runWindowed(argc, argv);
}
