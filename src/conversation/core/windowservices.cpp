#include "conversation/core/windowservices.h"

#include "base/consolesink.h"
#include "conversation/core/chanmodesmodel.h"
#include "conversation/core/serverlink.h"
#include "conversation/core/tchatwin.h"

#include <QHostAddress>
#include <QHostInfo>

namespace kivo {

namespace {
void sayDccNotAvailable(ServerLink &server)
{
    if (ConsoleSink *console = server.Console())
        console->WriteLine(QByteArray(WindowServices::kDccNotAvailable));
}
} // namespace

WindowServices::~WindowServices() = default;

void WindowServices::dccCommand(ServerLink &server, const QByteArray &)
{
    sayDccNotAvailable(server);
}

void WindowServices::dccRequestReceived(ServerLink &server, const DccRequest &)
{
    sayDccNotAvailable(server);
}

bool WindowServices::OfferFile(ServerLink &server, const QByteArray &, const QString &)
{
    sayDccNotAvailable(server);
    return false;
}

void WindowServices::OfferChat(ServerLink &server, const QByteArray &)
{
    sayDccNotAvailable(server);
}

void WindowServices::modeListEntry(Tchatwin &channel, char list, const QByteArray &mask)
{
    if (channel.ModeEditor)
        channel.ModeEditor->AddListEntry(list, mask);
}

void WindowServices::modeListEnd(Tchatwin &channel, char list)
{
    if (channel.ModeEditor)
        channel.ModeEditor->EndList(list);
}

void WindowServices::resolveHost(const QString &host, std::function<void(const ResolveResult &)> done)
{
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

void WindowServices::resolveAddress(const QString &address, std::function<void(const QString &name)> done)
{
    QHostAddress parsed;
    if (!parsed.setAddress(address) || parsed.protocol() != QAbstractSocket::IPv4Protocol) {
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

} // namespace kivo
