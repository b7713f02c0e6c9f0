#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <functional>

namespace kivo {
class ChildWindow;
class Tchatwin;
} // namespace kivo

namespace kivo::session {

class ServerWindows;
class TservWin;

// The console words of server windows and channels: SERVER, SSLSERVER, URLCONNECT,
// LISTCHANNELS, LINKCHANNEL and SAY, and the console's link to one channel window.
//
// Each word answers whether the console interpreter stops there (true) or goes on to offer
// the word to the script as a function call (false), as the interpreter's table says.
class SessionCommands
{
public:
    explicit SessionCommands(ServerWindows &servers);

    bool Server(const QString &args);
    bool SslServer(const QString &args);
    bool UrlConnect(const QString &url);
    bool ListChannels(const QString &args);
    bool LinkChannel(const QString &args);
    bool Say(const QString &args);

    // The channel window linked to the console, or null (a closed window is no longer linked).
    Tchatwin *LinkedChannel() const { return m_linked.data(); }
    // Every line a conversation view adds: written to the console when its window is linked.
    void LinkedEcho(ChildWindow &window, const QByteArray &plainText);

    // "[" + host + "][" + channel + "]", as LISTCHANNELS shows and LINKCHANNEL takes it.
    static QString ChannelLabel(Tchatwin &channel);

private:
    bool spawn(const QString &args, bool ssl);
    void write(const QString &text);
    void writeBytes(const QByteArray &text);

    ServerWindows &m_servers;
    QPointer<Tchatwin> m_linked;
};

// Registers the six words with a console command table: `addRow(word, action)`, the action
// taking the argument text and answering whether the interpreter stops.
using AddConsoleRow = std::function<void(QString word, std::function<bool(const QString &args)>)>;
void registerSessionCommands(const AddConsoleRow &addRow, SessionCommands &commands);

} // namespace kivo::session
