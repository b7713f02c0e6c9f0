#include "app/core/scriptruntime.h"

#include "app/core/dccsession.h"
#include "app/core/tmainform.h"
#include "conversation/core/tchatwin.h"
#include "conversation/core/tquerywin.h"
#include "irc/nickfold.h"
#include "script/host/esimodules.h"
#include "script/host/scripthttp.h"
#include "server/core/tservwin.h"
#include "textview/core/textdecoding.h"

namespace kivo {

using server::TservWin;

ScriptRuntime::ScriptRuntime(TMainForm &form) : m_form(form)
{
    script::ScriptHost::Environment env;
    env.Console = &form.Console();
    env.Settings = &form.Settings();
    env.Windows = &form.Windows();
    env.Client = this;
    env.ScriptsFolder = form.Folders().scripts;
    env.DataFolder = form.Folders().data;
    env.ProgramFolder = form.Folders().program;
    env.RegisterControls = form.Layout.RegisterScriptControls;
    m_host = std::make_unique<script::ScriptHost>(std::move(env));

    ConsoleInterpreter &interpreter = form.Interpreter();
    interpreter.setScriptCalls(m_host.get());
    m_host->ProcDebug = interpreter.ProcDebug();
    interpreter.OnProcDebugChanged = [this](bool on) { m_host->ProcDebug = on; };
    // The script commands are this session's, all of them, as long as it lives.
    ScriptCommands &commands = form.Scripts;
    commands.StartScriptHost = [this] {
        m_host->Modules().SetChosenLibraries(ChosenLibraries());
        m_host->InitModules(); // the plug-in modules' routines are there for the boot script
        // A boot script is the user's choice: without one (every new data folder) the start is
        // quiet, with no "error: no such file".
        if (m_host->ScriptExists(QStringLiteral("boot")) &&
            (m_host->LoadScript(QStringLiteral("boot")) || m_host->LoadWaits()))
            m_host->RunUserInit(); // (once the remote includes have arrived, when it waits for them)
    };
    commands.LoadScript = [this](const QString &name) { return m_host->LoadScript(name); };
    commands.RunUserInit = [this] { return m_host->RunUserInit(); };
    commands.SaveEncipheredSource = [this](const QString &file) {
        return m_host->SaveEncipheredSource(file);
    };
    commands.ComputeCrc32 = [this](const QString &path) { m_host->ComputeCrc32(path); };
    commands.CompileScriptFile = [this](const QString &file) { return CompileScriptFile(file); };
    commands.PreScriptVisible = [this] { return m_host->PreScript().Visible(); };
    commands.CallScriptText = [this](const QString &name, const QStringList &arguments) {
        return CallScriptText(name, arguments);
    };
    m_stopTimers = form.Services.StopSubsystemTimers.Add([this] { m_host->Heartbeat().stop(); });
    // GetKivoState: activating a server window makes it the remembered one; the channel and
    // its window stay those of the last channel window activated (ChannelActivated).
    form.Windows().onActivated = [this](ChildWindow *window) {
        if (window->WindowKind() == ChildWindow::Kind::Server)
            m_state.ServerWindow = window->Handle();
    };
}

ScriptRuntime::~ScriptRuntime()
{
    m_form.Interpreter().setScriptCalls(nullptr);
    m_form.Interpreter().OnProcDebugChanged = nullptr;
    m_form.Windows().onActivated = nullptr;
    m_form.Scripts = {};
    m_form.Services.StopSubsystemTimers.Remove(m_stopTimers);
}

QStringList ScriptRuntime::ChosenLibraries() const
{
    return m_form.Store().kept().scriptLibraries;
}

void ScriptRuntime::SetChosenLibraries(const QStringList &libraries)
{
    if (!m_form.Store().saveScriptLibraries(libraries))
        m_form.Console().WriteLine(QStringLiteral("Unable to store the chosen script libraries in Kivo.ini"));
    m_host->Modules().SetChosenLibraries(libraries);
}

std::optional<QString> ScriptRuntime::CallScriptText(const QString &name, const QStringList &arguments)
{
    std::vector<script::Variant> values;
    values.reserve(size_t(arguments.size()));
    for (const QString &argument : arguments)
        values.emplace_back(m_host->ToScriptBytes(argument).toStdString());
    script::Variant result;
    if (!m_host->Call(name, values, &result))
        return std::nullopt;
    return m_host->FromScriptBytes(QByteArray::fromStdString(result.toString()));
}

std::vector<script::CompilerMessageRow> ScriptRuntime::CompileScriptFile(const QString &file)
{
    // The host loads a script by its name without the extension.
    if (!file.endsWith(QStringLiteral(".ps"), Qt::CaseInsensitive))
        return {{file, 0, 0, QStringLiteral("Only .ps script files can be compiled")}};
    m_lastMessages.clear();
    m_host->LoadScript(file.chopped(3));
    return m_lastMessages;
}

void ScriptRuntime::ChannelActivated(ChildWindow &server, ChildWindow &channel)
{
    auto *chat = dynamic_cast<Tchatwin *>(&channel);
    if (!chat)
        return;
    m_state = {server.Handle(), chat->ChannelName, channel.Handle()};
}

void ScriptRuntime::QueueSend(ChildWindow &server, SendKind kind, const QByteArray &target,
                              const QByteArray &text)
{
    if (auto *window = dynamic_cast<TservWin *>(&server))
        window->QueueSend(kind, target, text);
}

void ScriptRuntime::ShowOwnText(ChildWindow &server, SendKind kind, const QByteArray &target,
                                const QByteArray &text)
{
    auto *window = dynamic_cast<TservWin *>(&server);
    if (!window)
        return;
    const QByteArray nick = window->OwnNick();
    if (Tchatwin *chat = window->FindChannelWindow(target)) {
        if (kind == SendKind::Action)
            chat->AddActionLine(nick, text);
        else
            chat->AddMessageLine(nick, text);
        return;
    }
    for (TQueryWin *query : window->queryWindows()) {
        if (irc::nickfold::equals(query->Nick, target)) {
            if (kind == SendKind::Action)
                query->AddActionLine(nick, text);
            else
                query->AddMessageLine(nick, text);
            return;
        }
    }
}

void ScriptRuntime::ExecuteServerCommand(ChildWindow &server, const QString &command)
{
    if (auto *window = dynamic_cast<TservWin *>(&server))
        window->ExecuteCommand(EncodeDisplayText(command, window->Settings().parseutf8));
}

QByteArray ScriptRuntime::OwnNick(ChildWindow &server)
{
    auto *window = dynamic_cast<TservWin *>(&server);
    return window ? window->OwnNick() : QByteArray();
}

QByteArray ScriptRuntime::ServerParam(ChildWindow &server, const QByteArray &name)
{
    auto *window = dynamic_cast<TservWin *>(&server);
    return window ? window->ScriptServerParam(name) : QByteArray();
}

bool ScriptRuntime::WriteText(ChildWindow &window, const QByteArray &line)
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

script::ActiveState ScriptRuntime::CurrentState()
{
    script::ActiveState state = m_state;
    // A window that closed since is reported as none.
    if (!m_form.Windows().findHandle(state.ServerWindow))
        state.ServerWindow = 0;
    if (!m_form.Windows().findHandle(state.ChannelWindow))
        state.ChannelWindow = 0;
    return state;
}

void ScriptRuntime::SetWindowCaption(ChildWindow &window, const QString &caption)
{
    // Windows whose caption follows their state (server, channel, query) replace it at their
    // next own update.
    window.SetCaption(caption);
    emit m_form.windowCaptionChanged(&window);
}

QByteArray ScriptRuntime::SelectedNick(ChildWindow &channel)
{
    auto *chat = dynamic_cast<Tchatwin *>(&channel);
    return chat ? chat->SelectedNickEntry() : QByteArray();
}

QByteArray ScriptRuntime::HoverNick(ChildWindow &channel)
{
    auto *chat = dynamic_cast<Tchatwin *>(&channel);
    return chat ? chat->HoverNickEntry() : QByteArray();
}

QObject *ScriptRuntime::WindowWidget(ChildWindow &window)
{
    return m_form.Layout.ChildWindowWidget ? m_form.Layout.ChildWindowWidget(&window) : nullptr;
}

CommandResult ScriptRuntime::ExecuteConsoleCommand(const QString &line)
{
    return m_form.ExecuteConsoleCommand(line);
}

void ScriptRuntime::SetStatusText(int panel, const QString &text)
{
    if (panel >= 0 && panel < TMainForm::statusPanelCount)
        m_form.SetStatusText(TMainForm::StatusPanel(panel), text);
}

QString ScriptRuntime::StatusText(int panel)
{
    if (panel < 0 || panel >= TMainForm::statusPanelCount)
        return {};
    return m_form.StatusText(TMainForm::StatusPanel(panel));
}

void ScriptRuntime::HideCompilerMessages()
{
    m_form.Console().HideCompilerMessages();
}

void ScriptRuntime::ShowCompilerMessages(const std::vector<script::CompilerMessageRow> &rows)
{
    TCon &console = m_form.Console();
    console.ShowCompilerMessages();
    m_lastMessages = rows;
    for (const script::CompilerMessageRow &row : rows)
        console.CompilerMessages().addMessage({row.FileName, row.Row, row.Column, row.Message});
}

void ScriptRuntime::ShowMessage(const QString &text)
{
    if (m_form.Prompts.ShowMessage)
        m_form.Prompts.ShowMessage(TMainForm::ApplicationTitle(), text, MessageIcon::Information);
}

bool ScriptRuntime::AskYesNo(const QString &title, const QString &text)
{
    // Headless (no question can be asked) the answer is no.
    return m_form.Prompts.AskYesNo && m_form.Prompts.AskYesNo(title, text);
}

std::optional<QString> ScriptRuntime::InputQuery(const QString &caption, const QString &prompt,
                                                 const QString &value)
{
    // Headless the dialog counts as cancelled.
    if (!m_form.Prompts.InputQuery)
        return std::nullopt;
    return m_form.Prompts.InputQuery(caption, prompt, value);
}

QString ScriptRuntime::SelectFolder(const QString &caption)
{
    return m_form.Prompts.SelectFolder ? m_form.Prompts.SelectFolder(caption) : QString();
}

void ScriptRuntime::CancelHint()
{
    if (m_form.Layout.CancelHint)
        m_form.Layout.CancelHint();
}

void ScriptRuntime::SetHintWait(int msec)
{
    if (m_form.Layout.SetHintWait)
        m_form.Layout.SetHintWait(msec);
}

void ScriptRuntime::SetHintHideWait(int msec)
{
    if (m_form.Layout.SetHintHideWait)
        m_form.Layout.SetHintHideWait(msec);
}

bool ScriptRuntime::ConfirmObjectConversion(std::uint32_t address, const QString &typeName, bool *makeDefault)
{
    // Headless (no question can be asked) the answer is no.
    return m_form.Prompts.ConfirmObjectConversion &&
           m_form.Prompts.ConfirmObjectConversion(address, typeName, makeDefault);
}

void ScriptRuntime::FetchHttp(const QString &url, FetchDone done)
{
    // A remote include: fetched as the main window's own HTTP client does, without waiting.
    script::HttpRequest request;
    request.Url = url;
    request.UserAgent = "Mozilla/3.0 (compatible; Indy Library)";
    request.TimeoutMs = 3000;
    request.DeadlineMs = RemoteIncludeDeadlineMs;
    request.MaxBodyBytes = RemoteIncludeMaxBytes;
    script::ScriptHttp::Start(request, [done = std::move(done)](std::optional<script::HttpResponse> response,
                                                                const QString &error) {
        if (response)
            done(std::move(response->Body), QString());
        else
            done(std::nullopt, error);
    });
}

std::optional<script::HttpResponse> ScriptRuntime::Http(const script::HttpRequest &request, QString *error)
{
    return script::ScriptHttp::Run(request, error);
}

// ---- DCC ----

script::ScriptClient::DccOffer ScriptRuntime::SendDCC(ChildWindow &server, const QByteArray &nick,
                                                      const QString &path)
{
    auto *window = dynamic_cast<server::TservWin *>(&server);
    if (!m_dcc || !window)
        return DccOffer::NotAvailable;
    switch (m_dcc->SendDCC(*window, nick, path)) {
    case DccSession::SendResult::Sent:
        return DccOffer::Sent;
    case DccSession::SendResult::Pending:
        return DccOffer::Pending;
    case DccSession::SendResult::InvalidFile:
        return DccOffer::InvalidFile;
    case DccSession::SendResult::Refused:
        break;
    }
    return DccOffer::Refused;
}

bool ScriptRuntime::DCCPending()
{
    return m_dcc && m_dcc->OfferPending();
}

int ScriptRuntime::GetNrOfDCCs()
{
    return m_dcc ? m_dcc->System().GetNrOfDCCs() : 0;
}

QString ScriptRuntime::GetDCCList()
{
    return m_dcc ? m_dcc->System().GetDCCList() : QString();
}

void ScriptRuntime::StopDCC(int id, QString &error)
{
    if (!m_dcc) {
        ScriptClient::StopDCC(id, error);
        return;
    }
    error = m_dcc->System().StopDCC(id);
}

qint64 ScriptRuntime::GetDCCSpeed(int id, QString &error)
{
    if (!m_dcc)
        return ScriptClient::GetDCCSpeed(id, error);
    return m_dcc->System().GetDCCSpeed(id, error);
}

} // namespace kivo
