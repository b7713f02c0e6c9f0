// The remote console against a telnet-style socket client on loopback: greeting, login with
// backspaces, commands and their console lines, the idle prompt, refusals, the failed-login
// limit and the time-outs.
#include "services/core/remoteconsole.h"

#include "settings/settings.h"
#include "support/wait.h"

#include <QTcpSocket>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

using kivo::services::RemoteConsole;
using ::testing::HasSubstr;
using ::testing::Not;

// A telnet-style client: raw bytes out, everything received kept.
struct Telnet
{
    QTcpSocket socket;
    QByteArray received;
    explicit Telnet(quint16 port)
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    void type(const QByteArray &bytes) { socket.write(bytes); }
    bool waitFor(const QByteArray &part, int timeoutMs = 10000)
    {
        return kivo::test::waitUntil([&] { return received.contains(part); }, timeoutMs);
    }
    bool waitClosed()
    {
        return kivo::test::waitUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; });
    }
    int count(const QByteArray &part) const { return int(received.count(part)); }
};

class RemoteConsoleTest : public ::testing::Test
{
protected:
    RemoteConsoleTest()
    {
        record.RCON_port = 0; // a port the system chooses
        record.rconUser = QStringLiteral("admin");
        record.rconPassword = QStringLiteral("s3cret");
        RemoteConsole::Console c;
        c.Execute = [this](const QString &line) {
            executed << line;
            if (line == u"/HELP") {
                write(QStringLiteral("help line one"));
                write(QStringLiteral("help line two"));
            } else if (line == u"/RCON DISABLE") {
                rcon->Stop();
                write(QStringLiteral("RCON: disabled."));
            } else if (line == u"/CLEARCON") {
                lines.clear();
                cleared = true;
            }
        };
        c.LinesAdded = [this] { return qint64(lines.size()); };
        c.LastLines = [this](qint64 n) { return lines.mid(std::max<qint64>(0, lines.size() - n)); };
        c.WriteLine = [this](const QString &line) { write(line); };
        rcon = std::make_unique<RemoteConsole>(record, c);
        rcon->Now = [this] { return now; };
    }
    void write(const QString &line) { lines << line; }
    void start()
    {
        QStringList notes;
        ASSERT_TRUE(rcon->Start(notes)) << notes.join(u'\n').toStdString();
        EXPECT_TRUE(notes.isEmpty());
    }
    // Logs in and waits for the first prompt.
    void login(Telnet &t)
    {
        ASSERT_TRUE(t.waitFor("RCON LOGIN: "));
        t.type("admin\r\ns3cret\r\n");
        ASSERT_TRUE(t.waitFor("<console>: "));
    }
    bool consoleHas(const QString &line) const { return lines.contains(line); }

    kivo::settings record;
    QStringList lines;
    QStringList executed;
    bool cleared = false;
    qint64 now = 1000000;
    std::unique_ptr<RemoteConsole> rcon;
};

TEST(RemoveBackspaces, EraseTheCharacterBefore)
{
    EXPECT_EQ(RemoteConsole::RemoveBackspaces("adm\bmin"), QByteArray("admin"));
    EXPECT_EQ(RemoteConsole::RemoveBackspaces("admin\b"), QByteArray("admi"));
    EXPECT_EQ(RemoteConsole::RemoveBackspaces("\badmin"), QByteArray("admin"));
    EXPECT_EQ(RemoteConsole::RemoveBackspaces("ab\b\b\bc"), QByteArray("c"));
    EXPECT_EQ(RemoteConsole::RemoveBackspaces(""), QByteArray());
}

TEST_F(RemoteConsoleTest, GreetsLogsInWithBackspacesAndRunsCommands)
{
    start();
    Telnet t(rcon->Port());
    ASSERT_TRUE(t.waitFor("RCON LOGIN: "));
    EXPECT_TRUE(t.received.startsWith("Kivo x86-32 remote console login\r\nSystem running binary version: "
                                      "1.8.0\r\n\r\nRCON LOGIN: "));
    // "adm", a backspace, "min"; the password with a typo erased.
    t.type("adm\bmin\r\n");
    ASSERT_TRUE(t.waitFor("RCON PASSWORD: "));
    t.type("s3cretx\b\n");
    ASSERT_TRUE(t.waitFor("<console>: "));
    EXPECT_THAT(t.received.toStdString(), HasSubstr("Welcome to the Kivo remote console.\r\n"));
    EXPECT_THAT(t.received.toStdString(), HasSubstr("use: /HELP for more information..\r\n\r\n<console>: "));
    EXPECT_TRUE(consoleHas(QStringLiteral("[remote console]: incoming connection.")));

    t.received.clear();
    t.type("/HELP\r\n");
    ASSERT_TRUE(t.waitFor("<console>: "));
    EXPECT_EQ(t.received, QByteArray("help line one\r\nhelp line two\r\n\r\n<console>: "));

    // An empty line runs nothing: only the empty line and the next prompt.
    t.received.clear();
    t.type("\r\n");
    ASSERT_TRUE(t.waitFor("<console>: "));
    EXPECT_EQ(t.received, QByteArray("\r\n<console>: "));
    EXPECT_EQ(executed, QStringList{QStringLiteral("/HELP")});

    // Cleared by the command: nothing of the console is sent.
    t.received.clear();
    t.type("/CLEARCON\n");
    ASSERT_TRUE(t.waitFor("<console>: "));
    EXPECT_TRUE(cleared);
    EXPECT_EQ(t.received, QByteArray("\r\n<console>: "));

    // The credentials are never written to the console.
    EXPECT_THAT(lines.join(u'\n').toStdString(), Not(HasSubstr("s3cret")));
}

TEST_F(RemoteConsoleTest, AnIdleSessionGetsAFreshPrompt)
{
    rcon->PromptTimeoutMs = 100;
    start();
    Telnet t(rcon->Port());
    login(t);
    ASSERT_TRUE(kivo::test::waitUntil([&] { return t.count("<console>: ") >= 3; }));
    EXPECT_THAT(t.received.toStdString(), HasSubstr("<console>: \r\n<console>: "));
    EXPECT_TRUE(executed.isEmpty());
}

TEST_F(RemoteConsoleTest, AWrongPasswordClosesTheConnection)
{
    start();
    Telnet t(rcon->Port());
    ASSERT_TRUE(t.waitFor("RCON LOGIN: "));
    t.type("admin\r\nS3cret\r\n");
    ASSERT_TRUE(t.waitFor("Authentication failure. disconnecting.\r\n"));
    ASSERT_TRUE(t.waitClosed());
    KIVO_TRY_VERIFY(consoleHas(QStringLiteral("[remote console]: session terminated.")));
    EXPECT_TRUE(consoleHas(QStringLiteral("[remote console]: incoming connection.")));
    EXPECT_TRUE(executed.isEmpty());
}

TEST_F(RemoteConsoleTest, ThreeFailedLoginsRefuseTheAddressForAMinute)
{
    start();
    for (int i = 0; i < 3; ++i) {
        Telnet t(rcon->Port());
        ASSERT_TRUE(t.waitFor("RCON LOGIN: "));
        t.type("admin\nwrong\n");
        ASSERT_TRUE(t.waitClosed());
        now += 10000;
    }
    KIVO_TRY_VERIFY(consoleHas(
        QStringLiteral("[remote console]: 3 failed logins from 127.0.0.1 within a minute: its connections "
                       "are refused for a minute.")));
    {
        Telnet refused(rcon->Port());
        ASSERT_TRUE(refused.waitClosed());
        EXPECT_FALSE(refused.received.contains("RCON LOGIN"));
        EXPECT_TRUE(consoleHas(QStringLiteral("[remote console]: refused a connection from 127.0.0.1 (failed "
                                              "logins).")));
    }
    // A minute later the right credentials work again.
    now += RemoteConsole::kFailureWindowMs;
    Telnet t(rcon->Port());
    login(t);
}

TEST_F(RemoteConsoleTest, FailuresSpreadOverMoreThanAMinuteDoNotBlock)
{
    start();
    for (int i = 0; i < 3; ++i) {
        Telnet t(rcon->Port());
        ASSERT_TRUE(t.waitFor("RCON LOGIN: "));
        t.type("admin\nwrong\n");
        ASSERT_TRUE(t.waitClosed());
        now += 31000;
    }
    Telnet t(rcon->Port());
    login(t);
}

TEST_F(RemoteConsoleTest, TheLoginTimesOut)
{
    rcon->LoginTimeoutMs = 150;
    start();
    Telnet t(rcon->Port());
    ASSERT_TRUE(t.waitFor("RCON LOGIN: "));
    t.type("admin\n"); // and no password
    ASSERT_TRUE(t.waitFor("Login timed out. disconnecting.\r\n"));
    ASSERT_TRUE(t.waitClosed());
}

TEST_F(RemoteConsoleTest, DialogWordsAreRefusedRemotely)
{
    start();
    Telnet t(rcon->Port());
    login(t);
    t.received.clear();
    t.type("/options\n");
    ASSERT_TRUE(t.waitFor("<console>: "));
    EXPECT_EQ(t.received, QByteArray("[remote console]: /OPTIONS opens a dialog on the local screen: not "
                                     "available from a remote session.\r\n\r\n<console>: "));
    EXPECT_TRUE(executed.isEmpty());
}

TEST_F(RemoteConsoleTest, DisableClosesOpenSessionsAndRefusesNewOnes)
{
    start();
    const quint16 port = rcon->Port();
    Telnet other(port);
    login(other);
    Telnet t(port);
    login(t);
    t.type("/RCON DISABLE\n");
    ASSERT_TRUE(t.waitClosed());
    ASSERT_TRUE(other.waitClosed());
    EXPECT_FALSE(rcon->IsActive());
    Telnet late(port);
    ASSERT_TRUE(late.waitClosed());
    EXPECT_TRUE(late.received.isEmpty());
}

TEST_F(RemoteConsoleTest, AListenTextThatIsNoAddressIsRefused)
{
    record.RCON_listen = QStringLiteral("not-an-address");
    QStringList notes;
    EXPECT_FALSE(rcon->Start(notes));
    ASSERT_EQ(notes.size(), 1);
    EXPECT_THAT(notes.front().toStdString(), HasSubstr("[RCON] listen"));
}

TEST_F(RemoteConsoleTest, AnUnreadSessionIsDroppedWhenItsOutputPilesUp)
{
    start();
    Telnet t(rcon->Port());
    login(t);
    // The client stops reading; a command that writes a lot ends the session.
    t.socket.setReadBufferSize(1);
    QObject::disconnect(&t.socket, &QTcpSocket::readyRead, nullptr, nullptr);
    const QString big(100000, u'x');
    for (int i = 0; i < 40; ++i)
        lines << big;
    t.type("/HELP\n");
    KIVO_TRY_VERIFY(consoleHas(QStringLiteral("[remote console]: session terminated.")));
}

} // namespace
