#include "server/support/fakesession.h"

#include "conversation/core/tchatwin.h"
#include "conversation/core/tquerywin.h"
#include "textview/core/linebuffer.h"

#include <QCoreApplication>

namespace kivo::test {

using kivo::server::TservWin;

namespace {

// The engine owns its transport and frees it with the window; the test keeps the fake server
// side for as long as the session lives (its transcript belongs in every failure message), so
// the engine gets this stand-in that forwards to the fake.
class TransportHandle : public kivo::irc::IrcTransport
{
public:
    explicit TransportHandle(FakeIrcTransport &fake) : m_fake(fake)
    {
        m_fake.onConnected = [this] {
            if (onConnected)
                onConnected();
        };
        m_fake.onConnectFailed = [this](const QString &e) {
            if (onConnectFailed)
                onConnectFailed(e);
        };
        m_fake.onData = [this](QByteArrayView b) {
            if (onData)
                onData(b);
        };
        m_fake.onClosed = [this](const QString &e) {
            if (onClosed)
                onClosed(e);
        };
        m_fake.onSslErrors = [this](const QSslCertificate &peer, const QList<QSslError> &errors,
                                    SslAnswer answer) {
            if (onSslErrors)
                onSslErrors(peer, errors, std::move(answer));
            else
                answer(false);
        };
    }
    ~TransportHandle() override
    {
        m_fake.close();
        m_fake.onConnected = nullptr;
        m_fake.onConnectFailed = nullptr;
        m_fake.onData = nullptr;
        m_fake.onClosed = nullptr;
        m_fake.onSslErrors = nullptr;
    }
    void open(const QString &host, quint16 port, const QString &bind) override
    {
        m_fake.open(host, port, bind);
    }
    void close() override { m_fake.close(); }
    bool isConnected() const override { return m_fake.isConnected(); }
    void write(QByteArrayView data) override { m_fake.write(data); }
    QString localAddress() const override { return m_fake.localAddress(); }
    void setClientCertificate(const QSslCertificate &certificate, const QSslKey &key) override
    {
        m_fake.setClientCertificate(certificate, key);
    }

private:
    FakeIrcTransport &m_fake;
};

} // namespace

FakeSession::FakeSession()
{
    settings.nick = QStringLiteral("me");
    settings.altnick = QStringLiteral("me_");
    settings.email = QStringLiteral("user");
    settings.fullname = QStringLiteral("Kivo tester");
    settings.beep_on_msg = true;
}

FakeSession::~FakeSession()
{
    server.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TservWin::Environment FakeSession::environment()
{
    TservWin::Environment env;
    env.Settings = &settings;
    env.Roles = &roles;
    env.Services = &host;
    env.Prompts = &host;
    env.Windows = &windows;
    env.Console = &console;
    env.Scripts = &scripts;
    env.Checks.ignores = &ignores;
    env.Checks.logs = logs;
    env.Checks.keptText = keptText;
    env.Display = display;
    env.Clock = clock;
    env.Random = [this](int bound) { return random(bound); };
    env.ServersIni = serversIni;
    env.ServerEntryFor = serverEntryFor;
    env.DataFolder = dataFolder;
    env.Transports = [this](bool useSsl) -> std::unique_ptr<kivo::irc::IrcTransport> {
        m_ownedTransports.push_back(std::make_unique<FakeIrcTransport>());
        FakeIrcTransport *t = m_ownedTransports.back().get();
        t->ssl = useSsl;
        t->manualAccept = manualAccept;
        transports.push_back(t);
        return std::make_unique<TransportHandle>(*t);
    };
    return env;
}

TservWin &FakeSession::create(const QString &hostName)
{
    server = std::make_unique<TservWin>(environment(), hostName);
    return *server;
}

void FakeSession::connect()
{
    if (!server)
        create();
    server->Connection().ConnectClick();
    recv(":irc.example.net 001 me :Welcome to the Example IRC Network me");
    takeSent();
    newServerLines();
}

void FakeSession::join(const QByteArray &channelName, const QByteArray &names)
{
    if (!server || !server->IRC.Connected())
        connect();
    recv(":me!user@host.example JOIN " + channelName);
    recv(":irc.example.net 353 me = " + channelName + " :" + names);
    recv(":irc.example.net 366 me " + channelName + " :End of /NAMES list.");
    takeSent();
    newChannelLines(channelName);
    newServerLines();
}

void FakeSession::recv(const QByteArray &line)
{
    if (FakeIrcTransport *t = transport())
        t->feed(line);
    clock->runDue();
}

void FakeSession::peerClose()
{
    if (FakeIrcTransport *t = transport())
        t->peerClose();
    clock->runDue();
}

QByteArrayList FakeSession::sent() const
{
    QByteArrayList all;
    for (FakeIrcTransport *t : transports)
        all += t->sent();
    return all;
}

QByteArrayList FakeSession::takeSent()
{
    QByteArrayList all;
    for (FakeIrcTransport *t : transports)
        all += t->takeSent();
    m_sentLog += all;
    return all;
}

QByteArrayList FakeSession::serverLines() const
{
    if (!server)
        return {};
    return server->MainIRC().headlessBox().Buffer().Lines();
}

Tchatwin *FakeSession::channel(const QByteArray &name) const
{
    return server ? server->FindChannelWindow(name) : nullptr;
}

TQueryWin *FakeSession::query(const QByteArray &nick) const
{
    if (!server)
        return nullptr;
    for (TQueryWin *q : server->queryWindows()) {
        if (q->Nick.compare(nick, Qt::CaseInsensitive) == 0)
            return q;
    }
    return nullptr;
}

QByteArrayList FakeSession::channelLines(const QByteArray &name) const
{
    Tchatwin *w = channel(name);
    return w ? w->Lines().Lines() : QByteArrayList();
}

QByteArrayList FakeSession::queryLines(const QByteArray &nick) const
{
    TQueryWin *w = query(nick);
    return w ? w->Lines().Lines() : QByteArrayList();
}

QByteArrayList FakeSession::unread(const QByteArray &key, const QByteArrayList &lines)
{
    qsizetype &read = m_read[key];
    if (read > lines.size())
        read = 0; // the window is a new one
    const QByteArrayList fresh = lines.mid(read);
    read = lines.size();
    return fresh;
}

QByteArray FakeSession::dump() const
{
    QByteArray out = "---- conversation ----\n";
    for (FakeIrcTransport *t : transports)
        out += t->dump();
    out += "---- server view ----\n";
    for (const QByteArray &l : serverLines())
        out += "  " + l + '\n';
    if (server) {
        for (Tchatwin *w : server->ChannelWindows()) {
            out += "---- " + w->ChannelName + " ----\n";
            for (const QByteArray &l : w->Lines().Lines())
                out += "  " + l + '\n';
        }
        for (TQueryWin *q : server->queryWindows()) {
            out += "---- query " + q->Nick + " ----\n";
            for (const QByteArray &l : q->Lines().Lines())
                out += "  " + l + '\n';
        }
    }
    out += "---- host ----\n";
    for (const QByteArray &e : host.events)
        out += "  " + e + '\n';
    out += "---- scripts ----\n";
    for (const QString &e : scripts.events)
        out += "  " + e.toUtf8() + '\n';
    out += "---- console ----\n";
    for (const QByteArray &l : console.lines)
        out += "  " + l + '\n';
    out += "---- " + clock->describe() + '\n';
    return out;
}

} // namespace kivo::test
