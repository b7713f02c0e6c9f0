// What a proxy answers the client's handshake (the first byte picks SOCKS 4, SOCKS 5 with or
// without a login, or HTTP; the rest arrives in pieces of the second byte's size), and an
// ident query line. No input fails, a handshake never grows past its bounds, and an ident
// reply is one short line.
#include "irc/proxyhandshake.h"
#include "services/core/identserver.h"
#include "settings/settings.h"

#include <QHostAddress>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    using kivo::irc::ProxyEndpoint;
    using kivo::irc::ProxyHandshake;
    ProxyEndpoint proxy;
    proxy.type = ProxyEndpoint::Type(data[0] % 3);
    if (data[0] & 4) {
        proxy.user = QStringLiteral("alice");
        proxy.password = QStringLiteral("pw");
    }
    const qsizetype piece = qsizetype(data[1] % 64) + 1;
    const QByteArrayView rest(reinterpret_cast<const char *>(data) + 2, qsizetype(size) - 2);
    ProxyHandshake handshake(
        proxy, (data[0] & 8) ? QStringLiteral("10.0.0.1") : QStringLiteral("irc.example"), 6667);
    handshake.start();
    for (qsizetype at = 0; at < rest.size() && handshake.state() == ProxyHandshake::State::Running;
         at += piece) {
        const ProxyHandshake::Step step = handshake.feed(rest.sliced(at, std::min(piece, rest.size() - at)));
        if (step.send.size() > 600 || step.rest.size() > rest.size())
            std::abort();
        if (step.state == ProxyHandshake::State::Failed && step.error.isEmpty())
            std::abort();
    }

    kivo::settings record;
    kivo::services::IdentServer ident(record);
    ident.Owns = [](const QHostAddress &, quint16 serverPort, quint16) { return serverPort == 6667; };
    const QByteArray reply = ident.Reply(rest.toByteArray(), QHostAddress(QHostAddress::LocalHost));
    if (reply.contains('\n') || reply.contains('\r') || reply.size() > 1200)
        std::abort();
    return 0;
}
