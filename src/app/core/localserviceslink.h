#pragma once

#include "services/core/localservices.h"

#include <memory>

namespace kivo {

class ServerConnections;
class TMainForm;

// The main window's local services (remote console, ident server, firewall proxy) and the IRC
// connections through the proxy, wired into the main window: "/RCON" starts and stops the
// remote console over the console and its interpreter, the start-up's services step and
// ApplySettings switch the ident server (and the start-up the firewall proxy), and the server
// windows get their connections from the services. Made after the main window's behaviour
// and the connections, before TMainForm::Create; destroyed before them.
class LocalServicesLink
{
public:
    LocalServicesLink(TMainForm &form, ServerConnections &sessions,
                      services::LocalServices::Addresses addresses);
    // The addresses from the start options (the ident server on every interface unless
    // identListen says otherwise).
    LocalServicesLink(TMainForm &form, ServerConnections &sessions);
    ~LocalServicesLink();
    LocalServicesLink(const LocalServicesLink &) = delete;
    LocalServicesLink &operator=(const LocalServicesLink &) = delete;

    services::LocalServices &Services() { return *m_services; }

private:
    TMainForm &m_form;
    ServerConnections &m_sessions;
    std::unique_ptr<services::LocalServices> m_services;
    int m_startStep = 0;
};

} // namespace kivo
