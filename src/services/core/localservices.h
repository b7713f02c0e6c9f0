#pragma once

#include "services/core/firewallproxy.h"
#include "services/core/identserver.h"
#include "services/core/remoteconsole.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace kivo {
struct settings;
namespace irc {
class IrcSocketTransport;
class IrcTransport;
struct ProxyEndpoint;
} // namespace irc
} // namespace kivo

namespace kivo::services {

// The local services of the main window (remote console, ident server, firewall proxy) and
// the IRC connections through the proxy, over the settings record and the console.
//
// MakeIrcTransport is the server windows' transport factory: with proxy_irc on, connections
// go through the configured proxy (the first such connection says on the console that DCC
// still shows this computer's own address); the ident server answers for the direct
// connections it made. User-interface thread only.
class LocalServices : public QObject
{
    Q_OBJECT
public:
    // Where the services listen; tests move them to loopback and free ports.
    struct Addresses
    {
        QHostAddress ident = QHostAddress::Any;
        int identPort = -1; // negative: IDENTD_port
        quint16 proxyPort = FirewallProxy::kDefaultPort;
    };

    LocalServices(settings &record, RemoteConsole::Console console, Addresses addresses,
                  QObject *parent = nullptr);
    LocalServices(settings &record, RemoteConsole::Console console, QObject *parent = nullptr)
        : LocalServices(record, std::move(console), Addresses{}, parent)
    {}
    ~LocalServices() override;

    RemoteConsole &Rcon() { return m_rcon; }
    IdentServer &Ident() { return m_ident; }
    FirewallProxy &Proxy() { return m_proxy; }

    // "/RCON ENABLE" and "/RCON DISABLE".
    bool EnableRcon(QStringList &notes) { return m_rcon.Start(notes); }
    void DisableRcon() { m_rcon.Stop(); }

    // Start-up and ApplySettings: the ident server on (listening on IDENTD_port, restarted
    // when the port changed) or off. A failure writes the ident failure lines and the line
    // naming the setting. True when it is as asked.
    bool SetIdentServer(bool active);
    // Start-up: the firewall proxy on or off, failures reported.
    bool SetProxyServer(bool active);

    // A transport for a server window's connection (proxy_irc read when it opens).
    std::unique_ptr<irc::IrcTransport> MakeIrcTransport(bool useSsl);
    // The proxy the settings name for IRC connections, nothing while proxy_irc is off.
    std::optional<irc::ProxyEndpoint> IrcProxy() const;
    // Whether a live direct IRC connection goes from local `clientPort` to peer:`serverPort`.
    bool OwnsConnection(const QHostAddress &peer, quint16 serverPort, quint16 clientPort) const;

private:
    void writeLine(const QString &line) const;

    settings &m_record;
    RemoteConsole::Console m_console;
    Addresses m_addresses;
    RemoteConsole m_rcon;
    IdentServer m_ident;
    FirewallProxy m_proxy;
    QList<QPointer<irc::IrcSocketTransport>> m_transports;
    int identPort() const;
    int m_identPort = -1; // the port listened on, -1 while off
    bool m_dccNoticeShown = false;
};

} // namespace kivo::services
