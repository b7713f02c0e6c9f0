#include "server/core/ircurl.h"

#include "base/delimitedtext.h"

namespace kivo::server {

namespace {

// What a channel name cannot hold (a quoted URL part could carry it): control characters,
// blanks, commas and colons. The JOIN line made from the URL stays one command.
bool isChannelText(const QString &name)
{
    for (QChar c : name) {
        if (c.unicode() < 0x20 || c == u' ' || c == u',' || c == u':' || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

// The channel types of RFC 2811; a server's CHANTYPES is not known before connecting.
bool hasChannelType(const QString &name)
{
    return !name.isEmpty() && QStringView(u"#&+!").contains(name.front());
}

} // namespace

QString IrcUrl::joinCommand() const
{
    if (channels.isEmpty())
        return {};
    return QStringLiteral("JOIN ") + channels.join(u',');
}

IrcUrl parseIrcUrl(const QString &url)
{
    IrcUrl result;
    if (url.left(6).toUpper() != u"IRC://")
        return result;
    result.status = IrcUrl::Status::Incomplete;

    static const QString defaultPort = QStringLiteral("6667");
    const QStringList parts = splitDelimited(QStringView(url).mid(6), u':');
    QString host;
    QString port;
    QString remainder;
    if (parts.size() >= 2) {
        host = parts[0];
        remainder = parts[1];
    } else {
        port = defaultPort;
        remainder = parts.value(0);
    }
    QStringList pieces = splitDelimited(remainder, u'/');
    if (pieces.isEmpty())
        pieces.append(QString());
    QString channels;
    if (port == defaultPort)
        host = pieces[0];
    else
        port = pieces[0];
    if (pieces.size() >= 2)
        channels = pieces[1];
    if (host.isEmpty() || port.isEmpty())
        return result;

    result.host = host;
    if (port.startsWith(u'+')) {
        result.ssl = true;
        port.remove(0, 1);
    }
    result.portText = port;
    for (const QString &name : channels.split(u',', Qt::SkipEmptyParts)) {
        if (isChannelText(name))
            result.channels.append(hasChannelType(name) ? name : QStringLiteral("#") + name);
    }

    bool ok = false;
    const uint number = port.toUInt(&ok);
    if (!ok || number == 0 || number > 65535) {
        result.status = IrcUrl::Status::BadPort;
        return result;
    }
    result.port = static_cast<quint16>(number);
    result.status = IrcUrl::Status::Ok;
    return result;
}

QString sessionEntry(const QString &host, quint16 port, bool ssl, const QStringList &channelNames)
{
    return host + (ssl ? QStringLiteral(":+") : QStringLiteral(":")) + QString::number(port) + u'/' +
           channelNames.join(u',');
}

} // namespace kivo::server
