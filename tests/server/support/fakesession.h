#pragma once

#include "base/childwindow.h"
#include "base/colorroles.h"
#include "irc/support/fakeirctransport.h"
#include "server/core/tservwin.h"
#include "server/support/manualclock.h"
#include "server/support/recordinghost.h"
#include "settings/settings.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>

#include <memory>
#include <vector>

namespace kivo {
class Tchatwin;
class TQueryWin;
} // namespace kivo

namespace kivo::test {

// A server window without a socket: the test plays the server. recv() hands the window a
// line as the server would send it, sent() is what the client wrote, and serverLines() /
// channelLines() / queryLines() what each window shows. Timers move only with clock.advance().
// dump() prints all of it, for failure messages.
//
// The window is made by create() (settings can be changed before); connect() also
// registers it as "me" on irc.example.net.
class FakeSession
{
public:
    FakeSession();
    ~FakeSession();

    kivo::settings settings;
    ColorRoles roles = defaultColorRoles();
    WindowRegistry windows;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    RecordingHost host;
    RecordingConsole console;
    RecordingScripts scripts;
    ListedIgnores ignores;
    ConversationLog *logs = nullptr;   // the log files (none: views write their own)
    KeptTextStore *keptText = nullptr; // the kept channel text (none: nothing is kept)
    DisplaySettings display;           // what the views take (logging, time stamps)
    QString serversIni;                // network detection's servers.ini (empty: none)
    // The serverbook entry whose login a connection uses (unset: none).
    std::function<std::optional<kivo::ServerEntry>(const QString &host, quint16 port)> serverEntryFor;
    QString dataFolder;
    bool manualAccept = false; // connections come up only with transport()->accept()
    // The jitter of restore gaps (default: none, so the gaps are exact).
    kivo::server::RandomSource random = [](int) { return 0; };

    std::unique_ptr<kivo::server::TservWin> server;
    kivo::server::TservWin &win() { return *server; }

    // The environment create() uses (for making more windows alike).
    kivo::server::TservWin::Environment environment();
    kivo::server::TservWin &create(const QString &host = QStringLiteral("irc.example.net"));
    // create() when needed, Connect, and the welcome as "me".
    void connect();
    // create() + connect() + join `channel` with a names reply.
    void join(const QByteArray &channel, const QByteArray &names = "me");

    // The server side of every transport a window made, oldest first; transport() is the
    // newest. They stay as long as the session does.
    std::vector<FakeIrcTransport *> transports;
    FakeIrcTransport *transport() const { return transports.empty() ? nullptr : transports.back(); }

    // One line from the server (CR LF added), then whatever falls due at once.
    void recv(const QByteArray &line);
    // The server closes the connection.
    void peerClose();

    QByteArrayList sent() const;
    QByteArrayList takeSent();

    QByteArrayList serverLines() const;
    QByteArrayList channelLines(const QByteArray &channel) const;
    QByteArrayList queryLines(const QByteArray &nick) const;
    kivo::Tchatwin *channel(const QByteArray &name) const;
    kivo::TQueryWin *query(const QByteArray &nick) const;

    // The lines a window added since the last call for that window (server view: "").
    QByteArrayList newServerLines() { return unread(QByteArray(), serverLines()); }
    QByteArrayList newChannelLines(const QByteArray &channel)
    {
        return unread(channel, channelLines(channel));
    }

    // "\003" + the palette index of a role.
    QByteArray c(ColorRole role) const { return "\003" + QByteArray::number(roles[role]); }

    QByteArray dump() const;

private:
    QByteArrayList unread(const QByteArray &key, const QByteArrayList &lines);
    std::vector<std::unique_ptr<FakeIrcTransport>> m_ownedTransports;
    QByteArrayList m_sentLog;
    QHash<QByteArray, qsizetype> m_read;
};

} // namespace kivo::test
