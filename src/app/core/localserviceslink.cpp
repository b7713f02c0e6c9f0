#include "app/core/localserviceslink.h"

#include "app/core/serverconnections.h"
#include "app/core/tmainform.h"
#include "conversation/core/tchatwin.h"

namespace kivo {

namespace {

services::LocalServices::Addresses addressesFrom(const StartOptions &options)
{
    services::LocalServices::Addresses a;
    const QString listen = options.identListen.trimmed();
    if (listen.isEmpty())
        return a;
    // "address" or "address:port" (port 0: one the system chooses).
    const qsizetype colon = listen.lastIndexOf(u':');
    const bool hasPort = colon > 0 && listen.count(u':') == 1;
    a.ident = QHostAddress(hasPort ? listen.left(colon) : listen);
    bool ok = false;
    const int port = hasPort ? listen.mid(colon + 1).toInt(&ok) : -1;
    if (ok && port >= 0 && port <= 65535)
        a.identPort = port;
    return a;
}

} // namespace

LocalServicesLink::LocalServicesLink(TMainForm &form, ServerConnections &sessions)
    : LocalServicesLink(form, sessions, addressesFrom(form.Options()))
{}

LocalServicesLink::LocalServicesLink(TMainForm &form, ServerConnections &sessions,
                                     services::LocalServices::Addresses addresses)
    : m_form(form), m_sessions(sessions)
{
    TCon &console = form.Console();
    services::RemoteConsole::Console access;
    access.Execute = [&form](const QString &line) { form.ExecuteConsoleCommand(line); };
    access.LinesAdded = [&console] { return console.LinesAdded(); };
    access.LastLines = [&console](qint64 count) {
        const QStringList &lines = console.Lines();
        return count <= 0 ? QStringList() : lines.mid(std::max<qint64>(0, lines.size() - count));
    };
    access.WriteLine = [&console](const QString &line) { console.WriteLine(line); };
    m_services = std::make_unique<services::LocalServices>(form.Settings(), std::move(access), addresses);

    services::LocalServices &s = *m_services;
    ConsoleInterpreter &interpreter = form.Interpreter();
    interpreter.OnRconEnable = [&s](QStringList &notes) { return s.EnableRcon(notes); };
    interpreter.OnRconDisable = [&s] { s.DisableRcon(); };
    interpreter.RconPort = [&form] { return form.Settings().RCON_port; };
    m_startStep = form.Services.StartServices.Add([&s, &form] {
        s.SetIdentServer(form.Settings().IDENTD_enable);
        s.SetProxyServer(form.Settings().proxy_enabled);
    });
    form.Store().setApplyStep(SettingsStore::ApplyStep::Ident,
                              [&s, &form] { s.SetIdentServer(form.Settings().IDENTD_enable); });
    sessions.servers().Environment().Transports = [&s](bool useSsl) { return s.MakeIrcTransport(useSsl); };
}

LocalServicesLink::~LocalServicesLink()
{
    ConsoleInterpreter &interpreter = m_form.Interpreter();
    interpreter.OnRconEnable = nullptr;
    interpreter.OnRconDisable = nullptr;
    interpreter.RconPort = nullptr;
    m_form.Services.StartServices.Remove(m_startStep);
    m_form.Store().setApplyStep(SettingsStore::ApplyStep::Ident, nullptr);
    m_sessions.servers().Environment().Transports = nullptr;
}

} // namespace kivo
