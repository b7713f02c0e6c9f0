#include "app/core/dccsession.h"

#include "app/core/dccchats.h"
#include "app/core/scriptruntime.h"
#include "app/core/tmainform.h"
#include "conversation/core/serverlink.h"
#include "conversation/core/windowservices.h"
#include "features/core/ignorelist.h"
#include "irc/tidirc.h"
#include "server/core/tservwin.h"

#include <QDateTime>

namespace kivo {

// A server window as DCC sees it.
class DccSession::Link : public dcc::DccLink
{
public:
    explicit Link(ServerLink &server) : m_server(server) {}
    void SendPrivmsg(const QByteArray &nick, const QByteArray &text) override
    {
        m_server.engine().SendPrivmsg(nick, text);
    }
    void AddViewLine(const QByteArray &line) override
    {
        if (auto *window = dynamic_cast<server::TservWin *>(&m_server))
            window->AddLine(line);
        else if (ConsoleSink *console = m_server.Console())
            console->WriteLine(line);
    }
    QByteArray CurrentNick() override { return m_server.OwnNick(); }
    void Beep() override { m_server.services().beep(); }
    // The nick's user@host as this connection knows it; empty when it does not.
    QByteArray AddressOf(const QByteArray &nick)
    {
        const irc::TIdIRCUser *user = m_server.engine().Users().Find(nick);
        return user ? user->Address : QByteArray();
    }

private:
    ServerLink &m_server;
};

// The view's questions when it has set them; else every question is answered no.
class DccSession::Questions : public dcc::DccPrompts
{
public:
    explicit Questions(DccSession &session) : m_session(session) {}
    void AskYesNo(const QString &title, const QString &text, bool warning,
                  std::function<void(bool)> answer) override
    {
        if (m_session.m_prompts)
            m_session.m_prompts->AskYesNo(title, text, warning, std::move(answer));
        else
            answer(false);
    }
    void AskYesNoCancel(const QString &title, const QString &text,
                        std::function<void(Answer)> answer) override
    {
        if (m_session.m_prompts)
            m_session.m_prompts->AskYesNoCancel(title, text, std::move(answer));
        else
            answer(Answer::Cancel);
    }
    void ShowMessage(const QString &title, const QString &text) override
    {
        if (m_session.m_prompts)
            m_session.m_prompts->ShowMessage(title, text);
    }

private:
    DccSession &m_session;
};

namespace {

script::Variant toScript(const QVariant &value)
{
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
        return script::Variant(std::int64_t(value.toLongLong()));
    return script::Variant(value.toString().toStdString());
}

} // namespace

DccSession::DccSession(TMainForm &form, ScriptRuntime &scripts, IgnoreList &ignores)
    : m_form(form), m_scripts(scripts), m_ignores(ignores), m_questions(std::make_unique<Questions>(*this)),
      m_chats(std::make_unique<DccChats>(form))
{
    dcc::DccEnvironment env;
    env.Settings = &form.Settings();
    env.Policy = &form.Store().currentPolicy();
    env.Console = &form.Console();
    env.Scripts = &scripts.Host();
    env.Prompts = m_questions.get();
    env.SaveSettings = [&form] { form.Store().SaveSettings(); };
    env.AddDccMessage = [&form](const QString &time, const QByteArray &nick, const QByteArray &message) {
        form.InfoPanel().AddDccMessage(time, nick, message);
    };
    env.AddCompletedDownload = [&form](const QString &time, const QByteArray &nick, const QString &path) {
        form.InfoPanel().AddCompletedDownload(time, nick, path);
    };
    env.IsIgnored = [&ignores](const QByteArray &nick) { return ignores.IsIgnored(nick, QByteArrayView()); };
    env.OwnNick = [this] { return CurrentNick ? CurrentNick() : QByteArray(); };
    env.RaiseEvent = [&scripts](const QString &name, const QVariantList &arguments) {
        std::vector<script::Variant> values;
        for (const QVariant &v : arguments)
            values.push_back(toScript(v));
        scripts.Host().RaiseScriptEventValues(name, values);
    };
    // Chats: an accepted offer connects with the server window's current nick; a peer that
    // connected for this client's offer gets the nick of the most recently activated server
    // window, and its send-monitor row goes when the chat ends.
    env.OpenChat = [this](dcc::DccLink &link, const QByteArray &nick, const QString &host, quint16 port) {
        m_chats->Open(link.CurrentNick(), nick, host, port);
    };
    env.AttachChat = [this, &form](const QByteArray &nick, int fd, int row) {
        const QByteArray own = CurrentNick ? CurrentNick() : QByteArray();
        m_chats->Attach(own, nick, fd, [this, &form, row] {
            form.Console().WriteLine(QByteArrayLiteral("[DCC Chat]: Session ended.."));
            m_dcc->FreeSendRow(row);
        });
    };
    m_dcc = std::make_unique<dcc::DccSystem>(env);
    // The DCC server listens on every interface, as peers connect from anywhere;
    // KIVO_DCC_LISTEN keeps it on one address (tests, sandboxes).
    if (const QString listen = qEnvironmentVariable("KIVO_DCC_LISTEN"); !listen.isEmpty())
        m_dcc->ListenAddress = QHostAddress(listen);
    form.TransferWindow().Attach(m_dcc.get());

    ApplicationServices &hooks = form.Services;
    // Start-up: the DCC server on dcc_port unless DCC is off (a failure is ignored) and the
    // DCC timers.
    m_startServer = hooks.StartServices.Add([this, &form] {
        m_dcc->Start();
        if (!form.Settings().dcc_disabled)
            m_dcc->StartServer(form.Settings().dcc_port);
    });
    m_stopTimers = hooks.StopSubsystemTimers.Add([this] {
        m_dcc->OfferTimer.stop();
        m_dcc->UpdaterTimer.stop();
        m_dcc->KbpsTick.stop();
        m_form.TransferWindow().Timer1.stop();
    });
    hooks.CurrentTransferRates = [this] {
        TransferRates rates;
        {
            QMutexLocker lock(&m_dcc->State().Lock);
            for (const auto &slot : m_dcc->State().Slots) {
                if (slot && slot->Active)
                    rates.incoming << slot->Speed;
            }
        }
        rates.outgoing = m_dcc->TotalSendSpeed();
        return rates;
    };
    form.Store().setApplyStep(SettingsStore::ApplyStep::DccServer, [this] { m_dcc->ApplyServerSettings(); });
    form.Store().setApplyStep(SettingsStore::ApplyStep::DccEnabled, [this] { m_dcc->ApplyEnabledSetting(); });
}

DccSession::~DccSession()
{
    m_form.Services.StartServices.Remove(m_startServer);
    m_form.Services.CurrentTransferRates = nullptr;
    m_form.Services.StopSubsystemTimers.Remove(m_stopTimers);
    m_form.Store().setApplyStep(SettingsStore::ApplyStep::DccServer, {});
    m_form.Store().setApplyStep(SettingsStore::ApplyStep::DccEnabled, {});
    // The chats end first: their ends free rows of the DCC system.
    m_chats.reset();
    m_form.TransferWindow().Attach(nullptr);
    m_dcc.reset();
}

DccSession::Link &DccSession::linkFor(ServerLink &server)
{
    auto it = m_links.find(&server);
    if (it == m_links.end())
        it = m_links.insert(&server, std::make_shared<Link>(server));
    return *it.value();
}

void DccSession::ServerClosing(ChildWindow &window)
{
    for (auto it = m_links.begin(); it != m_links.end(); ++it) {
        if (&it.key()->childWindow() == &window) {
            m_dcc->LinkGone(*it.value());
            m_links.erase(it);
            return;
        }
    }
}

void DccSession::dccCommand(ServerLink &server, const QByteArray &arguments)
{
    Link &link = linkFor(server);
    const QList<QByteArray> words = arguments.trimmed().split(' ');
    const QByteArray nick = words.size() > 1 ? words.at(1) : QByteArray();
    m_dcc->DCCCommand(link, arguments, link.AddressOf(nick));
}

void DccSession::RequestReceived(ServerLink &server, const DccRequest &request)
{
    m_dcc->RequestReceived(linkFor(server), request);
}

bool DccSession::OfferPending()
{
    return m_dcc->DccOfferPending();
}

bool DccSession::OfferFile(ServerLink &server, const QByteArray &nick, const QString &path)
{
    Link &link = linkFor(server);
    return m_dcc->OfferFile(link, nick, path, link.AddressOf(nick)) == dcc::DccSystem::OfferResult::Sent;
}

void DccSession::OfferChat(ServerLink &server, const QByteArray &nick)
{
    Link &link = linkFor(server);
    m_dcc->OfferChat(link, nick, link.AddressOf(nick));
}

DccSession::SendResult DccSession::SendDCC(ServerLink &server, const QByteArray &nick, const QString &path)
{
    Link &link = linkFor(server);
    switch (m_dcc->OfferFile(link, nick, path, link.AddressOf(nick))) {
    case dcc::DccSystem::OfferResult::Sent:
        return SendResult::Sent;
    case dcc::DccSystem::OfferResult::Pending:
        return SendResult::Pending;
    case dcc::DccSystem::OfferResult::Refused:
        m_form.Console().WriteLine(u"[SendDCC]: " + m_dcc->Refusal());
        return SendResult::Refused;
    default:
        return SendResult::InvalidFile;
    }
}

} // namespace kivo
