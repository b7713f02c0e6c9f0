#include "services/core/localservices.h"

#include "irc/ircsockettransport.h"
#include "irc/proxyhandshake.h"
#include "services/core/listenfailure.h"
#include "settings/settings.h"

namespace kivo::services {

LocalServices::LocalServices(settings &record, RemoteConsole::Console console, Addresses addresses,
                             QObject *parent)
    : QObject(parent), m_record(record), m_console(console), m_addresses(addresses),
      m_rcon(record, std::move(console)), m_ident(record),
      m_proxy(record, [this](const QString &line) { writeLine(line); })
{
    m_ident.Owns = [this](const QHostAddress &peer, quint16 serverPort, quint16 clientPort) {
        return OwnsConnection(peer, serverPort, clientPort);
    };
}

LocalServices::~LocalServices() = default;

void LocalServices::writeLine(const QString &line) const
{
    if (m_console.WriteLine)
        m_console.WriteLine(line);
}

bool LocalServices::SetIdentServer(bool active)
{
    if (!active) {
        m_ident.Stop();
        m_identPort = -1;
        return true;
    }
    const int port = identPort();
    if (m_ident.IsActive() && m_identPort == port)
        return true;
    if (m_ident.Start(m_addresses.ident, port)) {
        m_identPort = port;
        return true;
    }
    m_identPort = -1;
    writeLine(QStringLiteral(
        "[IDENTD]: Unable to start ident services. probably handled by a different application"));
    writeLine(QStringLiteral("[IDENTD]: It is recommended to disable this service.."));
    writeLine(listenFailureHint(QStringLiteral("[IDENTD]"), port, m_ident.Error(),
                                QStringLiteral("[IDENTD] port"), QStringLiteral("I&dentd")));
    return false;
}

int LocalServices::identPort() const
{
    return m_addresses.identPort >= 0 ? m_addresses.identPort : m_record.IDENTD_port;
}

bool LocalServices::SetProxyServer(bool active)
{
    if (!active) {
        m_proxy.Stop();
        return true;
    }
    if (m_proxy.IsActive())
        return true;
    if (m_proxy.Start(m_addresses.proxyPort))
        return true;
    writeLine(QStringLiteral("[firewall exception]: cannot listen on port ") +
              QString::number(m_addresses.proxyPort) + QStringLiteral(" of 127.0.0.1"));
    return false;
}

std::optional<irc::ProxyEndpoint> LocalServices::IrcProxy() const
{
    if (!m_record.proxy_irc)
        return std::nullopt;
    return proxyFromSettings(m_record);
}

// The proxy is looked up when the connection opens, so a changed setting applies to the next
// connection of every window.
namespace {
class ProxiedSocketTransport : public irc::IrcSocketTransport
{
public:
    ProxiedSocketTransport(bool useTls, std::function<std::optional<irc::ProxyEndpoint>()> proxy,
                           std::function<void()> opened)
        : IrcSocketTransport(useTls), m_proxy(std::move(proxy)), m_opened(std::move(opened))
    {}
    void open(const QString &host, quint16 port, const QString &bindAddress) override
    {
        const std::optional<irc::ProxyEndpoint> proxy = m_proxy();
        setProxy(proxy);
        if (proxy && m_opened)
            m_opened();
        IrcSocketTransport::open(host, port, bindAddress);
    }

private:
    std::function<std::optional<irc::ProxyEndpoint>()> m_proxy;
    std::function<void()> m_opened;
};
} // namespace

std::unique_ptr<irc::IrcTransport> LocalServices::MakeIrcTransport(bool useSsl)
{
    auto transport = std::make_unique<ProxiedSocketTransport>(
        useSsl, [this] { return IrcProxy(); },
        [this] {
            if (m_dccNoticeShown || m_record.dcc_disabled)
                return;
            m_dccNoticeShown = true;
            writeLine(QStringLiteral("[firewall]: IRC connections go through the proxy, DCC does not: a DCC "
                                     "offer gives its peer this computer's own address (set \"Disable DCC "
                                     "services permanently.\" on the DCC page to keep it to yourself)."));
        });
    m_transports.removeIf([](const QPointer<irc::IrcSocketTransport> &t) { return t.isNull(); });
    m_transports.append(transport.get());
    return transport;
}

bool LocalServices::OwnsConnection(const QHostAddress &peer, quint16 serverPort, quint16 clientPort) const
{
    for (const QPointer<irc::IrcSocketTransport> &t : m_transports) {
        if (!t || !t->isConnected() || t->isProxied())
            continue;
        if (t->localPort() == clientPort && t->peerPort() == serverPort &&
            t->peerAddress().isEqual(peer, QHostAddress::TolerantConversion))
            return true;
    }
    return false;
}

} // namespace kivo::services
