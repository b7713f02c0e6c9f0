#pragma once

#include "base/commandresult.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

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
    // A link from outside (an irc:// argument, from a web page or another program): what
    // urlConnect does, but first it asks (ServerPrompts::askLink, without waiting) when the link
    // goes to a host and port the user has not used or joins channels the user has not used
    // there; without an answer of yes nothing happens. Without prompts (headless) the answer
    // is no.
    void linkConnect(const QString &url);

    // What the user has used of a server: whether host and port are theirs (the server list,
    // favorites, the stored session), and the channels (lower case) they used there.
    struct UsedServer
    {
        bool server = false;
        QStringList channels;
    };
    // Set by the application; unset: nothing counts as used (besides the open windows).
    std::function<UsedServer(const QString &host, quint16 port)> UsedBefore;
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
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true); // answers given later check it
};

// Registers the six words with a console command table: `addRow(word, action)`, the action
// taking the argument text.
using AddConsoleRow = std::function<void(QString word, std::function<CommandResult(const QString &args)>)>;
void registerSessionCommands(const AddConsoleRow &addRow, ConnectionCommands &commands);

} // namespace kivo::server
