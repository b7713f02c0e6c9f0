#include "session/support/fakesession.h"

#include "conversation/core/tchatwin.h"
#include "conversation/core/tquerywin.h"
#include "textview/core/linebuffer.h"

#include <QCoreApplication>

namespace kivo::test {

using kivo::session::TservWin;

// The nick must stay "me" for connect() and join() to fit, since their server lines address that
// name literally.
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
    // Members are destroyed in reverse order, which would free m_ownedTransports before the
    // window. Its transport handle still uses the fake while it is destroyed, so the window has to
    // go first.
    server.reset();
    // Objects handed to deleteLater() are deleted now, while the settings, host and clock they may
    // refer to still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TservWin::Environment FakeSession::environment()
{
    TservWin::Environment env;
    env.Settings = &settings;
    env.Roles = &roles;
    env.Host = &host;
    env.Windows = &windows;
    env.Console = &console;
    env.Scripts = &scripts;
    env.Checks.ignores = &ignores;
    env.Clock = clock;
    env.ServersIni = serversIni;
    env.DataFolder = dataFolder;
    env.Transports = [this](bool) {
        auto t = std::make_unique<FakeIrcTransport>();
        t->manualAccept = manualAccept;
        transports.push_back(t.get());
        return t;
    };
    return env;
}

TservWin &FakeSession::create(const QString &hostName)
{
    // The new window is constructed before the assignment destroys the old one. Transports,
    // recorded events and read positions carry over.
    server = std::make_unique<TservWin>(environment(), hostName);
    return *server;
}

void FakeSession::connect()
{
    if (!server)
        create();
    server->ConnectClick();
    recv(":irc.example.net 001 me :Welcome to the Example IRC Network me");
    // Drops the registration traffic, so the next takeSent() or newServerLines() starts after the
    // welcome.
    takeSent();
    newServerLines();
}

void FakeSession::join(const QByteArray &channelName, const QByteArray &names)
{
    // A session without a connected window is registered first, so a test may begin with join().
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
    // Zero-interval timers started by the line fire here; a timer with a longer interval waits for
    // clock->advance().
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
    // Lines are grouped by transport, oldest transport first, and not merged by the time they were
    // written.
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
    return server->HeadlessBox().Buffer().Lines();
}

Tchatwin *FakeSession::channel(const QByteArray &name) const
{
    return server ? server->FindChannelWindow(name) : nullptr;
}

TQueryWin *FakeSession::query(const QByteArray &nick) const
{
    if (!server)
        return nullptr;
    for (TQueryWin *q : server->QueryWindows()) {
        // Only letter case is ignored: "Bob" finds "bob", but "a[" does not find "a{".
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
    // A key seen for the first time starts at 0. With 5 lines read and 8 now present, the last 3
    // are returned and 8 is stored; if the window then has only 2 lines, reading restarts at 0 and
    // returns both.
    qsizetype &read = m_read[key];
    if (read > lines.size())
        read = 0; // the window is a new one
    const QByteArrayList fresh = lines.mid(read);
    read = lines.size();
    return fresh;
}

// Reads the buffers directly and leaves the unread positions alone, so printing it does not change
// what the new...Lines() calls return next.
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
        for (TQueryWin *q : server->QueryWindows()) {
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
