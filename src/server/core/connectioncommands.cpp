#include "server/core/connectioncommands.h"

#include "base/consolesink.h"
#include "base/delimitedtext.h"
#include "conversation/core/tchatwin.h"
#include "server/core/ircurl.h"
#include "server/core/serverwindows.h"
#include "settings/settings.h"
#include "textview/core/textdecoding.h"

namespace kivo::server {

namespace {
constexpr const char kExampleHost[] = "irc.example.net";
}

ConnectionCommands::ConnectionCommands(ServerWindows &servers) : m_servers(servers) {}

QByteArray ConnectionCommands::encode(const QString &text) const
{
    const settings *s = m_servers.Environment().Settings;
    return EncodeDisplayText(text, s && s->parseutf8);
}

void ConnectionCommands::write(const QString &text)
{
    writeBytes(encode(text));
}

void ConnectionCommands::writeBytes(const QByteArray &text)
{
    if (ConsoleSink *console = m_servers.Environment().Console)
        console->WriteLine(text);
}

// ---- opening server windows ----

CommandResult ConnectionCommands::server(const QString &args)
{
    return spawn(args, false);
}

CommandResult ConnectionCommands::sslServer(const QString &args)
{
    return spawn(args, true);
}

CommandResult ConnectionCommands::spawn(const QString &args, bool ssl)
{
    if (args.isEmpty())
        return CommandResult::Handled;
    const QString word = ssl ? QStringLiteral("SSLSERVER") : QStringLiteral("SERVER");
    write((ssl ? QStringLiteral("Spawning SSL server window for ")
               : QStringLiteral("Spawning server window for ")) +
          args);
    const QStringList items = splitDelimited(args, u':');
    TservWin &window = m_servers.spawn(items.value(0));
    if (items.size() > 1) {
        bool ok = false;
        const uint port = items[1].toUInt(&ok);
        if (!ok || port == 0 || port > 65535) {
            m_servers.discard(window);
            write(QStringLiteral("Invalid format given."));
            write(QStringLiteral("syntax: /") + word + QStringLiteral(" hostname:port"));
            write(QStringLiteral("example: /") + word + u' ' + QLatin1String(kExampleHost) +
                  QStringLiteral(":6667"));
            return CommandResult::Handled;
        }
        window.IRC.Port = static_cast<quint16>(port);
    }
    window.UseSsl = ssl;
    m_servers.show(window);
    window.Connection().ConnectClick();
    return CommandResult::PassOn;
}

CommandResult ConnectionCommands::urlConnect(const QString &url)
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

    for (TservWin *existing : m_servers.windows()) {
        if (existing->Connection().KnowsHost(parsed.host)) {
            if (!parsed.channels.isEmpty())
                existing->IRC.SendLine(encode(parsed.joinCommand()));
            return CommandResult::Handled;
        }
    }

    write(QStringLiteral("Spawning server window for ") + parsed.host + u':' + parsed.portText);
    TservWin &window = m_servers.spawn(parsed.host);
    if (parsed.status == IrcUrl::Status::BadPort) {
        m_servers.discard(window);
        write(QStringLiteral("Invalid URL detected.."));
        write(QStringLiteral("syntax: /URLCONNECT IRC://hostname:(+)port/channel,<channel>"));
        write(QStringLiteral("example: /URLCONNECT IRC://") + QLatin1String(kExampleHost) +
              QStringLiteral(":+6697/ssl"));
        return CommandResult::Handled;
    }
    window.IRC.Port = parsed.port;
    window.Connection().setConnectCommand(encode(parsed.joinCommand()));
    window.UseSsl = parsed.ssl;
    m_servers.show(window);
    window.Connection().ConnectClick();
    return CommandResult::PassOn;
}

void ConnectionCommands::linkConnect(const QString &url)
{
    const IrcUrl parsed = parseIrcUrl(url);
    if (parsed.status != IrcUrl::Status::Ok) {
        urlConnect(url); // says what is wrong with it; nothing connects
        return;
    }
    TservWin *existing = nullptr;
    for (TservWin *w : m_servers.windows()) {
        if (w->Connection().KnowsHost(parsed.host)) {
            existing = w;
            break;
        }
    }
    const UsedServer used = UsedBefore ? UsedBefore(parsed.host, parsed.port) : UsedServer{};
    LinkQuestion question;
    question.link = url;
    question.host = parsed.host;
    question.port = parsed.port;
    question.ssl = parsed.ssl;
    question.newServer = !existing && !used.server;
    for (const QString &channel : parsed.channels) {
        const bool open = existing && existing->FindChannelWindow(encode(channel));
        if (!open && !used.channels.contains(channel.toLower()))
            question.channels.append(channel);
    }
    if (!question.newServer && question.channels.isEmpty()) {
        urlConnect(url);
        return;
    }
    ServerPrompts *prompts = m_servers.Environment().Prompts;
    if (!prompts) {
        write(QStringLiteral("Link not followed (there is nobody to ask): ") + url);
        return;
    }
    write(QStringLiteral("Link from outside: ") + url + QStringLiteral(" (waiting for your answer)"));
    std::weak_ptr<bool> alive = m_alive;
    prompts->askLink(question, [this, alive, url](bool follow) {
        if (alive.expired())
            return;
        if (follow)
            urlConnect(url);
        else
            write(QStringLiteral("Link not followed: ") + url);
    });
}

QString LinkQuestion::PromptText() const
{
    const QString crlf = QStringLiteral("\r\n");
    QString text = QStringLiteral("A link from outside Kivo (a web page or another program) asks to:") + crlf;
    if (newServer) {
        text += QStringLiteral("- connect to ") + host + u':' + QString::number(port) +
                (ssl ? QStringLiteral(" (SSL)") : QString()) +
                QStringLiteral(", a server you have not used") + crlf;
    }
    if (!channels.isEmpty())
        text += QStringLiteral("- join ") + channels.join(QStringLiteral(", ")) + crlf;
    text += crlf + QStringLiteral("Link: ") + link + crlf + crlf + QStringLiteral("Follow this link?");
    return text;
}

// ---- channels and the console link ----

QString ConnectionCommands::channelLabel(Tchatwin &channel)
{
    return u'[' + channel.ServerWindow().ServerHost() + QStringLiteral("][") +
           channel.decodeText(channel.ChannelName) + u']';
}

namespace {

// Channel windows in the main window's child order (per server window without a registry).
std::vector<Tchatwin *> channelWindows(ServerWindows &servers)
{
    std::vector<Tchatwin *> list;
    if (WindowRegistry *registry = servers.Environment().Windows) {
        for (ChildWindow *w : registry->windows()) {
            if (w->WindowKind() == ChildWindow::Kind::Channel) {
                if (auto *channel = dynamic_cast<Tchatwin *>(w))
                    list.push_back(channel);
            }
        }
        return list;
    }
    for (TservWin *server : servers.windows()) {
        for (Tchatwin *channel : server->ChannelWindows())
            list.push_back(channel);
    }
    return list;
}

} // namespace

CommandResult ConnectionCommands::listChannels(const QString &)
{
    write(QStringLiteral("Listing open channels (conversations)"));
    for (Tchatwin *channel : channelWindows(m_servers)) {
        writeBytes('[' + encode(channel->ServerWindow().ServerHost()) + "][" + channel->ChannelName + "] - " +
                   channel->Topic);
    }
    return CommandResult::PassOn;
}

CommandResult ConnectionCommands::linkChannel(const QString &args)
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
        const QString label = channelLabel(*channel);
        if (label.toLower() == wanted) {
            write(QStringLiteral("Window ") + label + QStringLiteral(" selected.."));
            m_linked = channel;
            return CommandResult::Handled;
        }
    }
    return CommandResult::PassOn;
}

CommandResult ConnectionCommands::say(const QString &args)
{
    if (Tchatwin *channel = m_linked.data()) {
        channel->CMDInp.SetText(args);
        channel->enterPressed();
    }
    return CommandResult::PassOn;
}

void ConnectionCommands::LinkedEcho(ChildWindow &window, const QByteArray &plainText)
{
    if (m_linked && static_cast<ChildWindow *>(m_linked.data()) == &window)
        writeBytes(plainText);
}

void registerSessionCommands(const AddConsoleRow &addRow, ConnectionCommands &commands)
{
    ConnectionCommands *c = &commands;
    addRow(QStringLiteral("URLCONNECT"), [c](const QString &args) { return c->urlConnect(args); });
    addRow(QStringLiteral("SERVER"), [c](const QString &args) { return c->server(args); });
    addRow(QStringLiteral("SSLSERVER"), [c](const QString &args) { return c->sslServer(args); });
    addRow(QStringLiteral("LISTCHANNELS"), [c](const QString &args) { return c->listChannels(args); });
    addRow(QStringLiteral("LINKCHANNEL"), [c](const QString &args) { return c->linkChannel(args); });
    addRow(QStringLiteral("SAY"), [c](const QString &args) { return c->say(args); });
}

} // namespace kivo::server
