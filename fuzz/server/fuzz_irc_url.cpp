// Text from outside that sessions and the URL connect read: irc: URLs (from the system's URL
// handler, favorites, a stored session), and the server's own words about itself (reply 005
// pairs, the welcome's network name).
//
// Checks: a URL read as valid has a host, a port from 1 to 65535 and channel names that
// start with a channel type ("#", "&", "+", "!") and hold no control character, blank, comma
// or colon; its JOIN command is one line; and a session entry written for a plain host reads
// back as the same connection with the same channels.
#include "server/core/ircurl.h"
#include "server/core/serverparams.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace kivo::server;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool plainHost(const QString &host)
{
    if (host.isEmpty())
        return false;
    for (QChar c : host) {
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != u'.' && c != u'-')
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > 4096)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString text = QString::fromUtf8(bytes);

    for (const QString &url : {text, QStringLiteral("irc://") + text}) {
        const IrcUrl parsed = parseIrcUrl(url);
        if (parsed.status != IrcUrl::Status::Ok)
            continue;
        check(!parsed.host.isEmpty());
        check(parsed.port >= 1);
        const QString join = parsed.joinCommand();
        check(!join.contains(u'\r') && !join.contains(u'\n') && !join.contains(QChar(0)));
        bool plainChannels = true;
        for (const QString &channel : parsed.channels) {
            check(!channel.isEmpty() && QStringView(u"#&+!").contains(channel.front()));
            for (QChar c : channel)
                check(c.unicode() >= 0x20 && c != u' ' && c != u',' && c != u':');
            plainChannels = plainChannels && !channel.contains(u'"') && !channel.contains(u'/');
        }
        if (plainHost(parsed.host) && plainChannels) {
            const QString entry = sessionEntry(parsed.host, parsed.port, parsed.ssl, parsed.channels);
            const IrcUrl again = parseIrcUrl(QStringLiteral("irc://") + entry);
            check(again.status == IrcUrl::Status::Ok);
            check(again.host == parsed.host && again.port == parsed.port && again.ssl == parsed.ssl);
            check(again.channels == parsed.channels);
        }
    }

    ServerParamList params;
    PrefixRanks ranks;
    ReadServerParams(bytes, params, ranks);
    for (const char letter : ranks.modes)
        (void)ranks.SymbolFor(letter);
    bool found = false;
    const QByteArray network = NetworkNameFromWelcome(bytes, &found);
    check(found || network.isEmpty());
    return 0;
}
