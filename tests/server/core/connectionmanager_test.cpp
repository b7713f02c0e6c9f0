// The connection manager on its own: an engine on a fake transport, a clock moved by hand and
// a window that records what it is asked. No server window around it.
#include "server/core/connectionmanager.h"

#include "irc/support/fakeirctransport.h"
#include "irc/tidirc.h"
#include "server/support/manualclock.h"
#include "settings/settings.h"
#include "support/qtprinters.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iostream>

using namespace kivo;
using namespace kivo::test;
using kivo::server::ConnectionManager;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

// Every request of the manager as a printable line: "line <text>", "console <text>", "up",
// "down", "toolbar <connect><disconnect>", "rejoin", "ended", "closed", "renamed <host>",
// "ask <new|update> <network> <server>".
class RecordingWindow : public kivo::server::ConnectionWindow
{
public:
    QByteArrayList calls;
    bool ssl = false;
    kivo::server::NetworkFacts facts;
    const ConnectionManager *manager = nullptr;
    const irc::TIdIRC *engine = nullptr;

    void writeLine(const QByteArray &line) override { calls << "line " + line; }
    void writeConsole(const QByteArray &line) override { calls << "console " + line; }
    bool useSsl() const override { return ssl; }
    void lineUp() override { calls << "up"; }
    void lineDown() override { calls << "down"; }
    void toolbarChanged() override
    {
        calls << "toolbar " + QByteArray(manager->ConnectEnabled() ? "1" : "0") +
                     (manager->DisconnectEnabled() ? "1" : "0");
    }
    void rejoinChannels() override { calls << "rejoin"; }
    void connectionEnded() override { calls << "ended"; }
    void closeFinished() override { calls << "closed"; }
    kivo::server::NetworkFacts networkFacts() const override { return facts; }
    void hostRenamed() override { calls << "renamed " + engine->Host.toUtf8(); }
    void askNetworkUpdate(const kivo::server::NetworkUpdateQuestion &q,
                          kivo::server::ServerPrompts::NetworkUpdateAnswer answer) override
    {
        calls << "ask " + QByteArray(q.isNew ? "new " : "update ") + q.network + ' ' + q.serverHost;
        answer(false);
    }

    QByteArrayList take() { return std::exchange(calls, {}); }
};

const QByteArray kRestoring = "line [CONNECTION]: Attempting to restore connection with host irc.example.net";
QByteArray upping(int n)
{
    return "line [CONNECTION]: Upping line with irc.example.net.. attempt " + QByteArray::number(n) + " of 5";
}
const QByteArray kGiveUp = "line [CONNECTION]: Line failure.. no response from server. server is probably "
                           "down or internet connection has failed.";

class ConnectionManagerTest : public ::testing::Test
{
protected:
    ConnectionManagerTest()
    {
        engine.Host = QStringLiteral("irc.example.net");
        engine.SetNick("me");
        engine.AltNick = "me_";
        settings.dcc_autodetectip = false; // no USERHOST a second after each welcome
        manager = std::make_unique<ConnectionManager>(
            engine, *clock, settings, window,
            [this](bool) {
                auto transport = std::make_unique<FakeIrcTransport>();
                transport->manualAccept = manualAccept;
                fake = transport.get();
                ++transportsMade;
                return transport;
            },
            QStringLiteral("irc.example.net"), QString(), [](int) { return 0; });
        window.manager = manager.get();
        window.engine = &engine;
        engine.OnConnect = [this](irc::TIdIRC *) { manager->engineConnected(); };
        engine.OnSocketError = [this](irc::TIdIRC *, const QString &e) {
            manager->engineConnectFailed(e.toUtf8());
        };
        engine.OnDisconnected = [this](irc::TIdIRC *) { manager->engineDisconnected(); };
        engine.OnSend = [this](irc::TIdIRC *, const QByteArray &line) { manager->lineSent(line); };
    }

    void TearDown() override
    {
        if (HasFailure()) {
            std::cout << "---- window ----\n" << window.calls.join('\n').toStdString() << '\n';
            if (fake)
                std::cout << "---- conversation ----\n" << fake->dump().toStdString();
            std::cout << "---- timers ----\n" << clock->describe().toStdString() << '\n';
        }
    }

    // Connect, and the welcome as the window passes it on.
    void connectOnline()
    {
        manager->ConnectClick();
        fake->feed(":irc.example.net 001 me :Welcome");
        manager->welcomeReceived();
        clock->runDue();
        fake->takeSent();
        window.take();
    }
    // The server drops the line; further connects wait for accept() or refuse().
    void loseLine()
    {
        manualAccept = true;
        fake->manualAccept = true;
        fake->peerClose();
        clock->runDue();
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    kivo::settings settings;
    irc::TIdIRC engine;
    RecordingWindow window;
    FakeIrcTransport *fake = nullptr; // owned by the engine
    int transportsMade = 0;
    bool manualAccept = false;
    std::unique_ptr<ConnectionManager> manager; // last: goes first
};

TEST_F(ConnectionManagerTest, ConnectBringsTheLineUpAndTheToolbarAlong)
{
    EXPECT_TRUE(manager->ConnectEnabled());
    EXPECT_FALSE(manager->DisconnectEnabled());
    manager->ConnectClick();
    EXPECT_THAT(window.take(), ElementsAre("line Initializing IRC protocol engine..",
                                           "line Version: " + QByteArray(qVersion()),
                                           "line Connected to server irc.example.net", "toolbar 01", "up"));
    EXPECT_THAT(fake->takeSent(), Contains(QByteArray("NICK me")));
    EXPECT_EQ(engine.ConnectTimeout, ConnectionManager::kConnectTimeoutMs);
}

TEST_F(ConnectionManagerTest, ALostLineIsRestoredOneAttemptAfterAnotherWithGrowingGapsThenGivenUp)
{
    connectOnline();
    loseLine();
    EXPECT_THAT(window.take(), ElementsAre("down", "line Disconnected from server.", kRestoring, upping(1)));
    EXPECT_EQ(fake->openCount, 2);
    clock->advance(10000); // the attempt is still under way
    EXPECT_EQ(fake->openCount, 2);
    for (int n = 2; n <= ConnectionManager::kRestoreAttempts; ++n) {
        fake->refuse(QStringLiteral("refused"));
        EXPECT_EQ(manager->PendingRetryGapMs(), ConnectionManager::RetryGapMs(n));
        clock->advance(ConnectionManager::RetryGapMs(n) - 1);
        EXPECT_THAT(window.take(), IsEmpty()) << n;
        clock->advance(1);
        EXPECT_THAT(window.take(), ElementsAre(upping(n))) << n;
    }
    fake->refuse(QStringLiteral("refused"));
    clock->runDue();
    EXPECT_THAT(window.take(), ElementsAre(kGiveUp, "toolbar 10"));
    clock->advance(300000);
    EXPECT_EQ(fake->openCount, 6);
    EXPECT_EQ(transportsMade, 1);
}

// How the line ended decides between closing up and restoring.
struct EndCase
{
    const char *name;
    std::function<void(ConnectionManager &, FakeIrcTransport &)> before;
    bool restores;
};

class HowTheLineEnded : public ConnectionManagerTest, public ::testing::WithParamInterface<EndCase>
{
};

TEST_P(HowTheLineEnded, DecidesBetweenRestoringAndClosingUp)
{
    connectOnline();
    GetParam().before(*manager, *fake);
    window.take();
    fake->peerClose();
    clock->runDue();
    const QByteArrayList calls = window.take();
    if (GetParam().restores) {
        EXPECT_THAT(calls, Contains(kRestoring));
        EXPECT_EQ(fake->openCount, 2);
    } else {
        EXPECT_THAT(calls, ElementsAre("down", "line Disconnected from server.", "toolbar 10", "ended"));
        clock->advance(300000);
        EXPECT_EQ(fake->openCount, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HowTheLineEnded,
    ::testing::Values(
        EndCase{"Unannounced", [](ConnectionManager &, FakeIrcTransport &) {}, true},
        EndCase{"OwnQuitSeen", [](ConnectionManager &m, FakeIrcTransport &) { m.setQuitSeen(); }, false},
        EndCase{"QuitTyped", [](ConnectionManager &m, FakeIrcTransport &) { m.lineSent("quit :bye"); },
                false},
        EndCase{"DisconnectPressed", [](ConnectionManager &m, FakeIrcTransport &) { m.DisconnectClick(); },
                false},
        EndCase{"QuitOfAnEarlierLine",
                [](ConnectionManager &m, FakeIrcTransport &f) {
                    m.lineSent("QUIT :old");
                    m.engineConnected(); // a new connection
                    (void)f;
                },
                true}),
    [](const ::testing::TestParamInfo<EndCase> &info) { return std::string(info.param.name); });

TEST_F(ConnectionManagerTest, PingCheckDownsADeadLineOnTheSecondUnansweredTick)
{
    connectOnline();
    clock->advance(120000);
    EXPECT_THAT(fake->takeSent(), ElementsAre("PING PINGOUTCHECK"));
    EXPECT_TRUE(manager->PingPending());
    manager->pingAnswered();
    clock->advance(120000);
    EXPECT_TRUE(manager->PingPending());
    manualAccept = true;
    fake->manualAccept = true;
    window.take();
    clock->advance(120000);
    EXPECT_THAT(window.take(),
                ElementsAre("line [CONNECTION]: Ping timeout detected. Connection flag still raised. forcing "
                            "reconnect.",
                            "line [CONNECTION]: Downing line.. attempt 1 of 5",
                            "line [CONNECTION]: Line is down..", kRestoring, upping(1)));
    fake->accept();
    EXPECT_FALSE(manager->PingPending());
}

TEST_F(ConnectionManagerTest, QueuedLinesLeaveEveryHalfSecondAndAreFlushedOnceWhenTheLineIsDown)
{
    connectOnline();
    manager->QueueSend(kivo::SendKind::Action, "#c", "one");
    manager->QueueSend(kivo::SendKind::Message, "bob", "two");
    manager->QueueSend(kivo::SendKind::Raw, {}, "MODE #c +m");
    manager->QueueSend(kivo::SendKind::Raw, {}, "MODE #c -m");
    clock->advance(500 - clock->now() % 500); // the next tick
    EXPECT_THAT(fake->takeSent(), ElementsAre("PRIVMSG #c :\001ACTION one\001"));
    clock->advance(499);
    EXPECT_THAT(fake->takeSent(), IsEmpty());
    clock->advance(1);
    EXPECT_THAT(fake->takeSent(), ElementsAre("PRIVMSG bob :two"));
    EXPECT_EQ(manager->OutputQueue().size(), 2);
    manager->DisconnectClick();
    fake->peerClose();
    clock->advance(2000);
    EXPECT_TRUE(manager->OutputQueue().isEmpty());
    EXPECT_EQ(window.calls.count("line ** outputbuffer full, link disconnected. flushed outputbuffer"), 1);
}

TEST_F(ConnectionManagerTest, TheWelcomeRejoinsAndTheConnectCommandFollowsASecondLater)
{
    settings.dcc_autodetectip = true;
    manager->setConnectCommand("JOIN #chat");
    manager->ConnectClick();
    fake->takeSent();
    window.take();
    manager->welcomeReceived();
    EXPECT_THAT(window.take(), ElementsAre("rejoin"));
    clock->advance(999);
    EXPECT_THAT(fake->takeSent(), IsEmpty());
    clock->advance(1);
    EXPECT_THAT(fake->takeSent(), ElementsAre("JOIN #chat", "USERHOST me"));
    EXPECT_TRUE(manager->ConnectCommand().isEmpty());
}

TEST_F(ConnectionManagerTest, LivenessPollNoticesALineLostWithoutAnEvent)
{
    connectOnline();
    manualAccept = true;
    fake->manualAccept = true;
    fake->close(); // gone, and nobody said so
    clock->advance(8000 - clock->now() % 8000 - 1);
    EXPECT_THAT(window.calls, IsEmpty());
    clock->advance(1);
    EXPECT_THAT(window.take(),
                ElementsAre("toolbar 10", "down", "line Disconnected from server.", kRestoring, upping(1)));
}

TEST_F(ConnectionManagerTest, CloseSendsQuitAndWaitsBoundedForTheServer)
{
    connectOnline();
    manager->Close("Bye");
    EXPECT_THAT(fake->takeSent(), ElementsAre("QUIT :Bye"));
    EXPECT_TRUE(manager->IsClosing());
    clock->advance(ConnectionManager::kCloseWaitMs - 1);
    EXPECT_THAT(window.calls, Not(Contains(QByteArray("closed"))));
    clock->advance(1);
    EXPECT_EQ(window.calls.count("closed"), 1);
    EXPECT_FALSE(engine.Connected());
    EXPECT_TRUE(manager->ConnectEnabled());
    clock->advance(300000); // every timer stopped: no restore, no ping
    EXPECT_EQ(window.calls.count("closed"), 1);
    EXPECT_THAT(window.calls, Not(Contains(kRestoring)));
    EXPECT_THAT(fake->sent(), IsEmpty());
}

TEST_F(ConnectionManagerTest, CloseWhileDisconnectedIsImmediate)
{
    manager->Close("Bye");
    EXPECT_THAT(window.take(), ElementsAre("closed"));
}

TEST_F(ConnectionManagerTest, NetworkDetectionRenamesTheHostTwoAndAHalfSecondsAfterTheLast005)
{
    connectOnline();
    window.facts = {"hub.example.net", "Example", "Example IRC"};
    manager->serverParamsReceived();
    clock->advance(1000);
    manager->serverParamsReceived();
    clock->advance(2499);
    EXPECT_THAT(window.calls, IsEmpty());
    clock->advance(1);
    EXPECT_THAT(window.take(), ElementsAre("renamed hub.example.net"));
    EXPECT_TRUE(manager->KnowsHost(QStringLiteral("IRC.example.net")));
    EXPECT_TRUE(manager->KnowsHost(QStringLiteral("hub.example.net")));
    EXPECT_FALSE(manager->KnowsHost(QStringLiteral("other.example")));
}

} // namespace
