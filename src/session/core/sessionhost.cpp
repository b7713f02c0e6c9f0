/*
 * Default name resolution for the server windows, done with the system resolver through QHostInfo.
 * Both lookups hand their result to a callback run from the event loop of the calling thread.
 */
#include "session/core/sessionhost.h"

#include <QHostAddress>
#include <QHostInfo>

namespace kivo::session {

SessionHost::~SessionHost() = default;

void SessionHost::ResolveHost(const QString &host, std::function<void(const ResolveResult &)> done)
{
    // No context object is given, so done runs even if whoever asked is gone by then; the callback
    // has to guard what it captures.
    QHostInfo::lookupHost(host, [done = std::move(done)](const QHostInfo &info) {
        ResolveResult result;
        for (const QHostAddress &a : info.addresses()) {
            if (a.protocol() == QAbstractSocket::IPv4Protocol)
                result.address = a.toString();
        }
        result.failed = info.error() != QHostInfo::NoError || result.address.isEmpty();
        done(result);
    });
}

void SessionHost::ResolveAddress(const QString &address, std::function<void(const QString &name)> done)
{
    QHostAddress parsed;
    if (!parsed.setAddress(address) || parsed.protocol() != QAbstractSocket::IPv4Protocol) {
        // Text that is not an IPv4 address is answered at once, before this call returns, and with
        // an empty name.
        done(QString());
        return;
    }
    QHostInfo::lookupHost(
        parsed.toString(), [done = std::move(done), text = parsed.toString()](const QHostInfo &info) {
            // A lookup that found no name gives the address back: that is no name.
            const QString name = info.error() == QHostInfo::NoError ? info.hostName() : QString();
            done(name == text ? QString() : name);
        });
}

} // namespace kivo::session
