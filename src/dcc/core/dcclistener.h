#pragma once

#include <QTcpServer>

#include <functional>

namespace kivo::dcc {

// The DCC server's listening socket: hands each accepted connection over as a plain
// descriptor with the peer's IPv4 address (host order), so transfers run on worker threads
// without a QTcpSocket of the user-interface thread. User-interface thread only.
class DccListener : public QTcpServer
{
public:
    std::function<void(int fd, quint32 peer)> Incoming;

protected:
    void incomingConnection(qintptr fd) override;
};

} // namespace kivo::dcc
