#include "session/core/sessioncommands.h"

#include "app/settings/settings.h"
#include "base/consolesink.h"
#include "base/delimitedtext.h"
#include "conversation/core/tchatwin.h"
#include "session/core/ircurl.h"
#include "session/core/serverwindows.h"
#include "textview/core/textdecoding.h"

namespace kivo::session {

namespace {
constexpr const char kExampleHost[] = "irc.example.net";
}

SessionCommands::SessionCommands(ServerWindows &servers) : m_servers(servers) {}

QByteArray SessionCommands::encode(const QString &text) const
{
    const settings *s = m_servers.Environment().Settings;
    return EncodeDisplayText(text, s && s->parseutf8);
}

void SessionCommands::write(const QString &text)
{
    writeBytes(encode(text));
}

void SessionCommands::writeBytes(const QByteArray &text)
{
    // Without a console the line is dropped, so the commands also work in a process that has none.
    if (ConsoleSink *console = m_servers.Environment().Console)
        console->WriteLine(text);
}

// ---- opening server windows ----

CommandResult SessionCommands::Server(const QString &args)
{
    return spawn(args, false);
}

CommandResult SessionCommands::SslServer(const QString &args)
{
    return spawn(args, true);
}

CommandResult SessionCommands::spawn(const QString &args, bool ssl)
{
    if (args.isEmpty())
        return CommandResult::Handled;
    const QString word = ssl ? QStringLiteral("SSLSERVER") : QStringLiteral("SERVER");
    write((ssl ? QStringLiteral("Spawning SSL server window for ")
               : QStringLiteral("Spawning server window for ")) +
          args);
    const QStringList items = splitDelimited(args, u':');
    TservWin &window = m_servers.Spawn(items.value(0));
    if (items.size() > 1) {
        bool ok = false;
        const uint port = items[1].toUInt(&ok);
        if (!ok || port == 0 || port > 65535) {
            m_servers.Discard(window);
            write(QStringLiteral("Invalid format given."));
            write(QStringLiteral("syntax: /") + word + QStringLiteral(" hostname:port"));
            write(QStringLiteral("example: /") + word + u' ' + QLatin1String(kExampleHost) +
                  QStringLiteral(":6667"));
            return CommandResult::Handled;
        }
        window.IRC.Port = static_cast<quint16>(port);
    }
    window.UseSsl = ssl;
    m_servers.Show(window);
    window.Connection().ConnectClick();
    return CommandResult::PassOn;
}

CommandResult SessionCommands::UrlConnect(const QString &url)
{
    write(QStringLiteral("URL-connect: ") + url);
    const IrcUrl parsed = parseIrcUrl(url);
    if (parsed.status == IrcUrl::Status::NotIrc) {
        write(QStringLiteral("invalid URL.. Kivo can only accept IRC:// protocols."));
        return CommandResult::Handled;
    }
    if (parsed.status == IrcUrl::Status::Incomplete)
        return CommandResult::PassOn;
    if (parsed.ssl)
        write(QStringLiteral("using SSL connectivity"));

    for (TservWin *existing : m_servers.Windows()) {
        if (existing->Connection().KnowsHost(parsed.host)) {
            if (!parsed.channels.isEmpty())
                existing->IRC.SendLine(encode(parsed.joinCommand()));
            return CommandResult::Handled;
        }
    }

    write(QStringLiteral("Spawning server window for ") + parsed.host + u':' + parsed.portText);
    TservWin &window = m_servers.Spawn(parsed.host);
    if (parsed.status == IrcUrl::Status::BadPort) {
        m_servers.Discard(window);
        write(QStringLiteral("Invalid URL detected.."));
        write(QStringLiteral("syntax: /URLCONNECT IRC://hostname:(+)port/channel,<channel>"));
        write(QStringLiteral("example: /URLCONNECT IRC://") + QLatin1String(kExampleHost) +
              QStringLiteral(":+6697/ssl"));
        return CommandResult::Handled;
    }
    window.IRC.Port = parsed.port;
    window.Connection().setConnectCommand(encode(parsed.joinCommand()));
    window.UseSsl = parsed.ssl;
    m_servers.Show(window);
    window.Connection().ConnectClick();
    return CommandResult::PassOn;
}

// ---- channels and the console link ----

QString SessionCommands::ChannelLabel(Tchatwin &channel)
{
    // The channel name is kept as bytes and has to be decoded for display, while the host is
    // already text. The result looks like "[irc.example.net][#ssl]".
    return u'[' + channel.ServerWindow().ServerHost() + QStringLiteral("][") +
           channel.DecodeText(channel.ChannelName) + u']';
}

namespace {

// Channel windows in the main window's child order (per server window without a registry).
std::vector<Tchatwin *> channelWindows(ServerWindows &servers)
{
    std::vector<Tchatwin *> list;
    // The registry holds windows of several kinds, so the kind is checked before the cast, and a
    // window that fails the cast is skipped.
    if (WindowRegistry *registry = servers.Environment().Windows) {
        for (ChildWindow *w : registry->Windows()) {
            if (w->WindowKind() == ChildWindow::Kind::Channel) {
                if (auto *channel = dynamic_cast<Tchatwin *>(w))
                    list.push_back(channel);
            }
        }
        return list;
    }
    for (TservWin *server : servers.Windows()) {
        for (Tchatwin *channel : server->ChannelWindows())
            list.push_back(channel);
    }
    return list;
}

} // namespace

CommandResult SessionCommands::ListChannels(const QString &)
{
    write(QStringLiteral("Listing open channels (conversations)"));
    for (Tchatwin *channel : channelWindows(m_servers)) {
        writeBytes('[' + encode(channel->ServerWindow().ServerHost()) + "][" + channel->ChannelName + "] - " +
                   channel->Topic);
    }
    return CommandResult::PassOn;
}

CommandResult SessionCommands::LinkChannel(const QString &args)
{
    const QStringList words = splitDelimited(args, u',');
    if (words.isEmpty()) {
        write(QStringLiteral("CHANNEL LINK: Link destroyed.. nil-linked."));
        m_linked.clear();
        return CommandResult::Handled;
    }
    if (words.size() != 1)
        return CommandResult::PassOn;
    const QString wanted = words[0].toLower();
    for (Tchatwin *channel : channelWindows(m_servers)) {
        const QString label = ChannelLabel(*channel);
        if (label.toLower() == wanted) {
            write(QStringLiteral("Window ") + label + QStringLiteral(" selected.."));
            m_linked = channel;
            return CommandResult::Handled;
        }
    }
    return CommandResult::PassOn;
}

CommandResult SessionCommands::Say(const QString &args)
{
    if (Tchatwin *channel = m_linked.data()) {
        channel->CMDInp.SetText(args);
        channel->EnterPressed();
    }
    return CommandResult::PassOn;
}

void SessionCommands::LinkedEcho(ChildWindow &window, const QByteArray &plainText)
{
    // Both sides are compared as ChildWindow pointers, the type the caller passes.
    if (m_linked && static_cast<ChildWindow *>(m_linked.data()) == &window)
        writeBytes(plainText);
}

void registerSessionCommands(const AddConsoleRow &addRow, SessionCommands &commands)
{
    // The rows keep this plain pointer, so commands must outlive the table they are added to.
    SessionCommands *c = &commands;
    addRow(QStringLiteral("URLCONNECT"), [c](const QString &args) { return c->UrlConnect(args); });
    addRow(QStringLiteral("SERVER"), [c](const QString &args) { return c->Server(args); });
    addRow(QStringLiteral("SSLSERVER"), [c](const QString &args) { return c->SslServer(args); });
    addRow(QStringLiteral("LISTCHANNELS"), [c](const QString &args) { return c->ListChannels(args); });
    addRow(QStringLiteral("LINKCHANNEL"), [c](const QString &args) { return c->LinkChannel(args); });
    addRow(QStringLiteral("SAY"), [c](const QString &args) { return c->Say(args); });
}

} // namespace kivo::session
