#include "dcc/core/dcclistener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kivo::dcc {

void DccListener::incomingConnection(qintptr fd)
{
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    if (::getpeername(int(fd), reinterpret_cast<sockaddr *>(&peer), &len) != 0 ||
        peer.sin_family != AF_INET || !Incoming) {
        ::close(int(fd));
        return;
    }
    Incoming(int(fd), ntohl(peer.sin_addr.s_addr));
}

} // namespace kivo::dcc
