#pragma once

#include <QString>
#include <QStringList>

namespace kivo::server {

// An irc: URL as the URL connect reads it:
//   "irc://" host [":" ["+"] port] ["/" channel ["," channel ...]]
// The scheme is compared without case; a channel name that begins with a channel type
// ("#", "&", "+" or "!") is taken whole, any other gets a leading "#" (so "chat" is "#chat",
// as sessions stored by older versions, which dropped the first character, still read), and
// a name holding a control character, blank, comma or colon is left out.
// The host and port are read as delimited list text (":" and "/" separate, so do blanks),
// exactly as stored sessions are written back.
struct IrcUrl
{
    enum class Status {
        Ok,
        NotIrc,     // the scheme is not irc://
        Incomplete, // empty host or port: the command ends without a message
        BadPort,    // the port is not a number from 1 to 65535
    };

    Status status = Status::NotIrc;
    QString host;
    QString portText; // as written, without the "+"
    quint16 port = 0;
    bool ssl = false;
    QStringList channels; // every name with its channel type

    // "JOIN " + the channels joined by commas; empty without channels.
    QString joinCommand() const;
};

IrcUrl parseIrcUrl(const QString &url);

// One stored session entry: host ":" ["+"] port "/" channels, every channel name whole
// ("##linux" and "&local" come back as themselves).
QString sessionEntry(const QString &host, quint16 port, bool ssl, const QStringList &channelNames);

} // namespace kivo::server
