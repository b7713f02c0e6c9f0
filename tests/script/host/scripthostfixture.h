#pragma once

#include "base/childwindow.h"
#include "base/consolesink.h"
#include "script/host/scriptclient.h"
#include "script/host/scripthost.h"
#include "settings/settings.h"

#include "support/text.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace kivo::script::test {

using kivo::test::s;

// Whether the caller runs on the thread of the application object (the user-interface thread).
inline bool onUiThread()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

// A window of the main window as scripts name it.
class FakeWindow : public ChildWindow
{
public:
    explicit FakeWindow(Kind kind) : m_kind(kind) {}
    Kind WindowKind() const override { return m_kind; }
    QString Caption() const override { return QStringLiteral("fake"); }

private:
    Kind m_kind;
};

class RecordingConsole : public ConsoleSink
{
public:
    QList<QByteArray> lines;
    std::atomic<int> offUiThread{0}; // lines written from another thread
    void WriteLine(const QByteArray &text) override
    {
        if (!onUiThread())
            ++offUiThread;
        lines.append(text);
    }
};

// The client around the host: records what the API asks of it as NAME(argument, ...).
class FakeClient : public ScriptClient
{
public:
    QStringList calls;
    bool answerYes = false;
    std::optional<QByteArray> httpBody;
    QStringList asked; // texts of the Yes/No questions
    std::vector<CompilerMessageRow> compilerRows;
    bool compilerMessagesShown = false;

    void QueueSend(ChildWindow &server, SendKind kind, const QByteArray &target,
                   const QByteArray &text) override
    {
        record(u"QueueSend", {QString::number(server.Handle()), QString::number(int(kind)),
                              QString::fromUtf8(target), QString::fromUtf8(text)});
    }
    void ShowOwnText(ChildWindow &server, SendKind kind, const QByteArray &target,
                     const QByteArray &text) override
    {
        record(u"ShowOwnText", {QString::number(server.Handle()), QString::number(int(kind)),
                                QString::fromUtf8(target), QString::fromUtf8(text)});
    }
    void ExecuteServerCommand(ChildWindow &server, const QString &command) override
    {
        record(u"ExecuteServerCommand", {QString::number(server.Handle()), command});
    }
    QByteArray OwnNick(ChildWindow &) override { return "me"; }
    std::function<void(const QString &line)> onConsoleCommand;
    CommandResult ExecuteConsoleCommand(const QString &line) override
    {
        record(u"ExecuteConsoleCommand", {line});
        if (onConsoleCommand)
            onConsoleCommand(line);
        return CommandResult::Handled;
    }
    bool WriteText(ChildWindow &window, const QByteArray &line) override
    {
        record(u"WriteText", {QString::number(window.Handle()), QString::fromUtf8(line)});
        return true;
    }
    void HideCompilerMessages() override { compilerMessagesShown = false; }
    void ShowCompilerMessages(const std::vector<CompilerMessageRow> &rows) override
    {
        compilerMessagesShown = true;
        compilerRows = rows;
    }
    bool AskYesNo(const QString &, const QString &text) override
    {
        asked.append(text);
        return answerYes;
    }
    void FetchHttp(const QString &url, FetchDone done) override
    {
        record(u"FetchHttp", {url});
        const auto answer = [this, done = std::move(done)] {
            done(httpBody, httpBody ? QString() : QStringLiteral("Connection refused"));
        };
        if (deferFetches)
            openFetches.append(answer);
        else
            answer();
    }
    // Leave the fetches open: each waits in openFetches until the test runs it.
    bool deferFetches = false;
    QList<std::function<void()>> openFetches;

    // DCC: the offer's answer and the send monitor's rows.
    DccOffer dccOffer = DccOffer::Sent;
    QStringList dccRows; // GetDCCList items of one row each
    DccOffer SendDCC(ChildWindow &server, const QByteArray &nick, const QString &path) override
    {
        record(u"SendDCC", {QString::number(server.Handle()), QString::fromUtf8(nick), path});
        return dccOffer;
    }
    bool DCCPending() override { return dccOffer == DccOffer::Pending; }
    int GetNrOfDCCs() override { return int(dccRows.size()); }
    QString GetDCCList() override { return dccRows.join(u','); }
    void StopDCC(int id, QString &error) override
    {
        record(u"StopDCC", {QString::number(id)});
        if (id >= dccRows.size())
            error = QStringLiteral("[Execute Error]: KSI: StopDCC: No such transfer id");
    }
    qint64 GetDCCSpeed(int id, QString &error) override
    {
        if (id >= dccRows.size()) {
            error = QStringLiteral("[Execute Error]: KSI: GetDCCSpeed: No such transfer id");
            return 0;
        }
        return 1536;
    }

    QString panels[5];
    QStringList statusChanges; // "panel: text"
    void SetStatusText(int panel, const QString &text) override
    {
        if (panel < 0 || panel > 4 || panels[panel] == text)
            return;
        panels[panel] = text;
        statusChanges.append(QString::number(panel) + QStringLiteral(": ") + text);
    }
    QString StatusText(int panel) override { return panel >= 0 && panel <= 4 ? panels[panel] : QString(); }

    std::optional<QString> inputAnswer; // InputQuery: nothing = cancelled
    QString folderAnswer;
    std::optional<QString> InputQuery(const QString &caption, const QString &prompt,
                                      const QString &value) override
    {
        record(u"InputQuery", {caption, prompt, value});
        return inputAnswer;
    }
    QString SelectFolder(const QString &caption) override
    {
        record(u"SelectFolder", {caption});
        return folderAnswer;
    }
    void CancelHint() override { record(u"CancelHint", {}); }
    void SetHintWait(int msec) override { record(u"SetHintWait", {QString::number(msec)}); }
    void SetHintHideWait(int msec) override { record(u"SetHintHideWait", {QString::number(msec)}); }

    // The channel window's nick list: selected entry and the entry under the pointer.
    QByteArray selectedNick, hoverNick;
    QByteArray SelectedNick(ChildWindow &channel) override
    {
        record(u"SelectedNick", {QString::number(channel.Handle())});
        return selectedNick;
    }
    QByteArray HoverNick(ChildWindow &channel) override
    {
        record(u"HoverNick", {QString::number(channel.Handle())});
        return hoverNick;
    }

    // The frame that shows a child window (ObjectConvert of a window handle).
    QObject *windowWidget = nullptr;
    QObject *WindowWidget(ChildWindow &) override { return windowWidget; }

    // "Apply Object Conversion?": the answer and the check box.
    bool convertYes = false;
    bool convertMakeDefault = false;
    bool ConfirmObjectConversion(std::uint32_t address, const QString &typeName, bool *makeDefault) override
    {
        record(u"ConfirmObjectConversion", {QString::number(address, 16), typeName});
        *makeDefault = convertMakeDefault;
        return convertYes;
    }

    std::optional<HttpResponse> httpResponse;
    std::vector<HttpRequest> httpRequests;
    std::optional<HttpResponse> Http(const HttpRequest &request, QString *error) override
    {
        httpRequests.push_back(request);
        if (!httpResponse && error)
            *error = QStringLiteral("Connection refused");
        return httpResponse;
    }

    std::atomic<int> offUiThread{0}; // calls made from another thread

private:
    void record(QStringView name, const QStringList &args)
    {
        if (!onUiThread())
            ++offUiThread;
        calls.append(name.toString() + u'(' + args.join(QStringLiteral(", ")) + u')');
    }
};

// A host over a temporary scripts folder, a recording console, a server and a channel window.
struct HostFixture
{
    QTemporaryDir dir;
    settings config;
    RecordingConsole console;
    WindowRegistry windows;
    FakeWindow server{ChildWindow::Kind::Server};
    FakeWindow channel{ChildWindow::Kind::Channel};
    FakeClient client;
    std::int64_t ticks = 90'000;
    std::unique_ptr<ScriptHost> host;

    // controls: the form and control classes to register (none: the host's placeholder).
    explicit HostFixture(std::function<void(ScriptHost &, Engine &)> controls = {})
    {
        QDir().mkpath(scriptsFolder());
        windows.add(&server);
        windows.add(&channel);
        ScriptHost::Environment env;
        env.Console = &console;
        env.Settings = &config;
        env.Windows = &windows;
        env.Client = &client;
        env.ScriptsFolder = scriptsFolder();
        env.DataFolder = dir.path();
        env.Ticks = [this] { return ticks; };
        env.WallMs = [] { return std::int64_t(0); };
        env.RegisterControls = std::move(controls);
        host = std::make_unique<ScriptHost>(std::move(env));
    }

    QString scriptsFolder() const { return dir.path() + QStringLiteral("/scripts"); }
    void writeScript(const QString &fileName, const QByteArray &text) const
    {
        QFile f(scriptsFolder() + u'/' + fileName);
        if (f.open(QIODevice::WriteOnly))
            f.write(text);
    }
    // Writes name.ps, loads and runs it; the console is emptied afterwards.
    bool load(const QByteArray &text, const QString &name = QStringLiteral("boot"))
    {
        writeScript(name + QStringLiteral(".ps"), text);
        const bool ok = host->LoadScript(name) && host->RunUserInit();
        console.lines.clear();
        return ok;
    }
    QStringList consoleText() const
    {
        QStringList out;
        for (const QByteArray &line : console.lines)
            out.append(QString::fromUtf8(line));
        return out;
    }
    // Writes name.ps, loads and runs it, and returns what it wrote to the console: the load's
    // lines when it did not load, else the run's lines without the user-init report. The client's
    // calls hold the run's calls only.
    QStringList run(const QByteArray &program, const QString &name)
    {
        writeScript(name + QStringLiteral(".ps"), program);
        console.lines.clear();
        client.calls.clear();
        if (!host->LoadScript(name))
            return consoleText();
        console.lines.clear();
        client.calls.clear();
        host->RunUserInit();
        QStringList lines = consoleText();
        lines.removeAll(QStringLiteral("script user init execution completed.."));
        return lines;
    }
    QString handle(const ChildWindow &w) const { return QString::number(w.Handle()); }
};

} // namespace kivo::script::test
