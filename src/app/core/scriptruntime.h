#pragma once

#include "script/host/scriptclient.h"
#include "script/host/scripthost.h"

#include <memory>
#include <optional>

namespace kivo {

class DccSession;
class TMainForm;

namespace server {
class ServerWindows;
}

// The script host of the application and the client it talks to: the main window (console,
// status bar, compiler-message list, questions) and the server windows of the sessions. It hands
// the host to the console interpreter (the script words, unknown words as script calls, procedure
// debugging) and binds the start-up step that compiles and runs the boot script. Owned by the
// sessions; the server windows it reaches are looked up at each call.
// User-interface thread only.
class ScriptRuntime : public script::ScriptClient
{
public:
    ScriptRuntime(TMainForm &form);
    ~ScriptRuntime() override;
    ScriptRuntime(const ScriptRuntime &) = delete;
    ScriptRuntime &operator=(const ScriptRuntime &) = delete;

    script::ScriptHost &Host() { return *m_host; }
    // The server windows whose connections the API's calls go to (set once they exist).
    void SetServers(server::ServerWindows *servers) { m_servers = servers; }
    // The DCC of the sessions (the DCC rows of the API), while it exists.
    void SetDcc(DccSession *dcc) { m_dcc = dcc; }
    // A channel window was activated (GetKivoState).
    void ChannelActivated(ChildWindow &server, ChildWindow &channel);
    // The libraries (absolute paths) scripts may load besides those of the program folder: kept
    // in Kivo.ini and handed to the host at start and at every change.
    QStringList ChosenLibraries() const;
    void SetChosenLibraries(const QStringList &libraries);
    // Loads and compiles a .ps file as the script; the compiler messages it gave.
    std::vector<script::CompilerMessageRow> CompileScriptFile(const QString &file);
    // A call whose text result is used, on this thread; nothing when it failed.
    std::optional<QString> CallScriptText(const QString &name, const QStringList &arguments);

    // ---- ScriptClient ----
    void QueueSend(ChildWindow &server, SendKind kind, const QByteArray &target,
                   const QByteArray &text) override;
    void ShowOwnText(ChildWindow &server, SendKind kind, const QByteArray &target,
                     const QByteArray &text) override;
    void ExecuteServerCommand(ChildWindow &server, const QString &command) override;
    QByteArray OwnNick(ChildWindow &server) override;
    QByteArray ServerParam(ChildWindow &server, const QByteArray &name) override;
    bool WriteText(ChildWindow &window, const QByteArray &line) override;
    script::ActiveState CurrentState() override;
    void SetWindowCaption(ChildWindow &window, const QString &caption) override;
    QByteArray SelectedNick(ChildWindow &channel) override;
    QByteArray HoverNick(ChildWindow &channel) override;
    QObject *WindowWidget(ChildWindow &window) override;
    CommandResult ExecuteConsoleCommand(const QString &line) override;
    void SetStatusText(int panel, const QString &text) override;
    QString StatusText(int panel) override;
    void HideCompilerMessages() override;
    void ShowCompilerMessages(const std::vector<script::CompilerMessageRow> &rows) override;
    void ShowMessage(const QString &text) override;
    bool AskYesNo(const QString &title, const QString &text) override;
    std::optional<QString> InputQuery(const QString &caption, const QString &prompt,
                                      const QString &value) override;
    QString SelectFolder(const QString &caption) override;
    void CancelHint() override;
    void SetHintWait(int msec) override;
    void SetHintHideWait(int msec) override;
    bool ConfirmObjectConversion(std::uint32_t address, const QString &typeName, bool *makeDefault) override;
    void FetchHttp(const QString &url, FetchDone done) override;
    std::optional<script::HttpResponse> Http(const script::HttpRequest &request, QString *error) override;
    DccOffer SendDCC(ChildWindow &server, const QByteArray &nick, const QString &path) override;
    bool DCCPending() override;
    int GetNrOfDCCs() override;
    QString GetDCCList() override;
    void StopDCC(int id, QString &error) override;
    qint64 GetDCCSpeed(int id, QString &error) override;

private:
    TMainForm &m_form;
    server::ServerWindows *m_servers = nullptr;
    DccSession *m_dcc = nullptr;
    std::unique_ptr<script::ScriptHost> m_host;
    script::ActiveState m_state;
    std::vector<script::CompilerMessageRow> m_lastMessages; // of the last compile
    int m_stopTimers = 0; // this session's entry in the main window's StopSubsystemTimers
};

} // namespace kivo
