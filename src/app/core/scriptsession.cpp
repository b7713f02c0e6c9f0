#include "app/core/scriptsession.h"

#include "app/core/tmainform.h"
#include "conversation/core/tchatwin.h"
#include "conversation/core/tquerywin.h"
#include "irc/nickfold.h"
#include "session/core/tservwin.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace kivo {

using session::TservWin;

ScriptSession::ScriptSession(TMainForm &form) : m_form(form)
{
    script::ScriptHost::Environment env;
    env.Console = &form.Console();
    env.Settings = &form.Settings();
    env.Windows = &form.Windows();
    env.Client = this;
    env.ScriptsFolder = form.Folders().scripts;
    env.DataFolder = form.Folders().data;
    env.ProgramFolder = form.Folders().program;
    env.RegisterControls = form.Hooks.RegisterScriptControls;
    m_host = std::make_unique<script::ScriptHost>(std::move(env));

    ConsoleInterpreter &interpreter = form.Interpreter();
    interpreter.setScriptCalls(m_host.get());
    m_host->ProcDebug = interpreter.ProcDebug();
    interpreter.OnProcDebugChanged = [this](bool on) { m_host->ProcDebug = on; };
    form.Hooks.StartScriptHost = [this] {
        m_host->InitModules(); // the plug-in modules' routines are there for the boot script
        if (m_host->LoadScript(QStringLiteral("boot")))
            m_host->RunUserInit();
    };
    form.Hooks.StopSubsystemTimers = [this] { m_host->Heartbeat().stop(); };
}

ScriptSession::~ScriptSession()
{
    m_form.Interpreter().setScriptCalls(nullptr);
    m_form.Interpreter().OnProcDebugChanged = nullptr;
    m_form.Hooks.StartScriptHost = nullptr;
    m_form.Hooks.StopSubsystemTimers = nullptr;
}

// Records server handle, channel name and channel handle together for CurrentState. A window that
// is not a Tchatwin leaves the previous record in place.
void ScriptSession::ChannelActivated(ChildWindow &server, ChildWindow &channel)
{
    auto *chat = dynamic_cast<Tchatwin *>(&channel);
    if (!chat)
        return;
    m_state = {server.Handle(), chat->ChannelName, channel.Handle()};
}

void ScriptSession::QueueSend(ChildWindow &server, int kind, const QByteArray &target, const QByteArray &text)
{
    if (auto *window = dynamic_cast<TservWin *>(&server))
        window->QueueSend(kind, target, text);
}

// Looks for a channel window first, then for a query whose nick matches the target. With neither
// open the text is not shown, and no window is created for it. A kind other than SendAction is
// shown as an ordinary message.
void ScriptSession::ShowOwnText(ChildWindow &server, int kind, const QByteArray &target,
                                const QByteArray &text)
{
    auto *window = dynamic_cast<TservWin *>(&server);
    if (!window)
        return;
    const QByteArray nick = window->OwnNick();
    if (Tchatwin *chat = window->FindChannelWindow(target)) {
        if (kind == SendAction)
            chat->AddActionLine(nick, text);
        else
            chat->AddMessageLine(nick, text);
        return;
    }
    for (TQueryWin *query : window->QueryWindows()) {
        // Nicks are compared by the folding rules of nickfold, not byte by byte.
        if (irc::nickfold::equals(query->Nick, target)) {
            if (kind == SendAction)
                query->AddActionLine(nick, text);
            else
                query->AddMessageLine(nick, text);
            return;
        }
    }
}

void ScriptSession::ExecuteServerCommand(ChildWindow &server, const QString &command)
{
    if (auto *window = dynamic_cast<TservWin *>(&server))
        window->ExecuteCommand(command, false);
}

QByteArray ScriptSession::OwnNick(ChildWindow &server)
{
    auto *window = dynamic_cast<TservWin *>(&server);
    return window ? window->OwnNick() : QByteArray();
}

QByteArray ScriptSession::ServerParam(ChildWindow &server, const QByteArray &name)
{
    auto *window = dynamic_cast<TservWin *>(&server);
    return window ? window->GetServerParam(name) : QByteArray();
}

// The result tells whether the window could take the line: true for server and conversation
// windows, false for other kinds.
bool ScriptSession::WriteText(ChildWindow &window, const QByteArray &line)
{
    if (auto *server = dynamic_cast<TservWin *>(&window)) {
        server->AddLine(line);
        return true;
    }
    if (auto *conversation = dynamic_cast<ConversationWindow *>(&window)) {
        conversation->AddLine(line);
        return true;
    }
    return false;
}

script::ActiveState ScriptSession::CurrentState()
{
    // Works on a copy, so the record survives a visit to another server. With server 5 and channel
    // 9 recorded, activating server window 7 yields 7, an empty name and 0; activating 5 again
    // yields channel 9 once more. An active window of another kind leaves the recorded pair as the
    // answer.
    script::ActiveState state = m_state;
    ChildWindow *active = m_form.Windows().Active();
    if (active && active->WindowKind() == ChildWindow::Kind::Server && active->Handle() != state.ServerWindow)
        state = {active->Handle(), QByteArray(), 0};
    // A window that closed since is reported as none.
    if (!m_form.Windows().FindHandle(state.ServerWindow))
        state.ServerWindow = 0;
    if (!m_form.Windows().FindHandle(state.ChannelWindow))
        state.ChannelWindow = 0;
    return state;
}

void ScriptSession::SetWindowCaption(ChildWindow &window, const QString &caption)
{
    // Channel and query windows; a server window's caption follows its connection.
    if (auto *conversation = dynamic_cast<ConversationWindow *>(&window))
        conversation->SetCaption(caption);
}

bool ScriptSession::ExecuteConsoleCommand(const QString &line)
{
    return m_form.ExecuteConsoleCommand(line);
}

void ScriptSession::SetStatusText(int panel, const QString &text)
{
    // The number comes from outside the enum, so its range is checked before the cast; a panel out
    // of range is ignored here and reads as empty text in StatusText.
    if (panel >= 0 && panel < TMainForm::statusPanelCount)
        m_form.SetStatusText(TMainForm::StatusPanel(panel), text);
}

QString ScriptSession::StatusText(int panel)
{
    if (panel < 0 || panel >= TMainForm::statusPanelCount)
        return {};
    return m_form.StatusText(TMainForm::StatusPanel(panel));
}

void ScriptSession::HideCompilerMessages()
{
    m_form.Console().HideCompilerMessages();
}

void ScriptSession::ShowCompilerMessages(const std::vector<script::CompilerMessageRow> &rows)
{
    TCon &console = m_form.Console();
    console.ShowCompilerMessages();
    for (const script::CompilerMessageRow &row : rows)
        console.CompilerMessages().addMessage({row.FileName, row.Row, row.Column, row.Message});
}

void ScriptSession::ShowMessage(const QString &text)
{
    if (m_form.Hooks.ShowMessage)
        m_form.Hooks.ShowMessage(TMainForm::ApplicationTitle(), text, MessageIcon::Information);
}

bool ScriptSession::AskYesNo(const QString &title, const QString &text)
{
    // Headless (no question can be asked) the answer is no.
    return m_form.Hooks.AskYesNo && m_form.Hooks.AskYesNo(title, text);
}

std::optional<QByteArray> ScriptSession::FetchHttp(const QString &url, QString *error)
{
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(3000);
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    std::optional<QByteArray> body;
    if (reply->error() == QNetworkReply::NoError)
        body = reply->readAll();
    else if (error)
        *error = reply->errorString();
    delete reply;
    return body;
}

} // namespace kivo
