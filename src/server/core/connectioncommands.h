#pragma once

#include "base/commandresult.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <functional>

namespace kivo {
class ChildWindow;
class Tchatwin;
} // namespace kivo

namespace kivo::server {

class ServerWindows;
class TservWin;

// The console words of server windows and channels: SERVER, SSLSERVER, URLCONNECT,
// LISTCHANNELS, LINKCHANNEL and SAY, and the console's link to one channel window.
//
// Each word answers whether it took the line (Handled) or lets the console interpreter offer
// the word to the script as a function call (PassOn).
class ConnectionCommands
{
public:
    explicit ConnectionCommands(ServerWindows &servers);

    CommandResult server(const QString &args);
    CommandResult sslServer(const QString &args);
    CommandResult urlConnect(const QString &url);
    CommandResult listChannels(const QString &args);
    CommandResult linkChannel(const QString &args);
    CommandResult say(const QString &args);

    // The channel window linked to the console, or null (a closed window is no longer linked).
    Tchatwin *linkedChannel() const { return m_linked.data(); }
    // Every line a conversation view adds: written to the console when its window is linked.
    void LinkedEcho(ChildWindow &window, const QByteArray &plainText);

    // "[" + host + "][" + channel + "]", as LISTCHANNELS shows and LINKCHANNEL takes it.
    static QString channelLabel(Tchatwin &channel);

private:
    CommandResult spawn(const QString &args, bool ssl);
    QByteArray encode(const QString &text) const;
    void write(const QString &text);
    void writeBytes(const QByteArray &text);

    ServerWindows &m_servers;
    QPointer<Tchatwin> m_linked;
};

// Registers the six words with a console command table: `addRow(word, action)`, the action
// taking the argument text.
using AddConsoleRow = std::function<void(QString word, std::function<CommandResult(const QString &args)>)>;
void registerSessionCommands(const AddConsoleRow &addRow, ConnectionCommands &commands);

} // namespace kivo::server
