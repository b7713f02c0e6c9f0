// Logging and kept channel text through the server window, without a socket: which lines
// reach which log file under which settings, the files' names, that logged lines are with the
// system before the client answers, and the kept text across closing and joining again.
#include "server/support/servertest.h"

#include "conversation/core/tchatwin.h"
#include "conversation/core/tquerywin.h"
#include "features/core/kepttextfiles.h"
#include "features/core/logfiles.h"
#include "textview/core/linebuffer.h"

#include "support/text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace kivo;
using namespace kivo::test;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

using kivo::test::fileBytes;

// A view's lines as its log holds them: every line it added (the first, empty line is the
// view's start, not an added line), each with CR LF.
QByteArray asLogged(const QByteArrayList &viewLines)
{
    QByteArray out;
    for (const QByteArray &line : viewLines.mid(1))
        out += line + "\r\n";
    return out;
}

// One data folder with its log folder, log files and kept text, shared by the sessions a
// test makes.
struct Folder
{
    Folder() : logs(&console), kept(dir.path()) {}
    QString logFolder() const { return dir.path() + QStringLiteral("/logfiles"); }
    QString logFile(const char *name) const { return logFolder() + u'/' + QString::fromUtf8(name); }

    // Settings as Kivo.ini would give them, for the session and its views.
    void setUp(FakeSession &s, bool enable, bool channel, bool server, bool stamps = false)
    {
        s.dataFolder = dir.path();
        s.settings.LOGGING_Enable = enable;
        s.settings.LOGGING_Channel = channel;
        s.settings.LOGGING_Server = server;
        s.settings.LOGGING_Path = logFolder();
        ConversationSettings &c = s.display.conversation;
        c.loggingEnable = enable;
        c.loggingChannel = channel;
        c.loggingServer = server;
        c.loggingPath = logFolder();
        c.add_time_before_messages = stamps;
        c.add_time_before_servermessages = stamps;
        s.logs = &logs;
        s.keptText = &kept;
    }

    QTemporaryDir dir;
    RecordingConsole console;
    LogFiles logs;
    KeptTextFiles kept;
};

// The folder outlives the session: windows may still log while they close.
class Logging : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (HasFailure())
            std::cout << session.dump().toStdString();
    }
    Folder folder;
    FakeSession session;
};

auto endsWith(const char *tail)
{
    return ::testing::Truly([tail](const QByteArray &line) { return line.endsWith(tail); });
}

struct LogRow
{
    const char *name;
    bool enable, channel, server, stamps;
    bool serverLogged, channelLogged, queryLogged;
};

class LoggedLines : public ::testing::TestWithParam<LogRow>
{
};

TEST_P(LoggedLines, ReachTheirFilesAsShown)
{
    const LogRow &row = GetParam();
    Folder folder;
    FakeSession session;
    folder.setUp(session, row.enable, row.channel, row.server, row.stamps);
    session.join("#chat", "me bob");
    RECV(":bob!b@host.example PRIVMSG #chat :\00304hello\003 channel");
    RECV(":bob!b@host.example PRIVMSG me :hello query");
    RECV(":bob!b@host.example NOTICE me :a notice");
    ASSERT_NE(session.query("bob"), nullptr);

    const struct
    {
        const char *file;
        bool logged;
        QByteArrayList lines;
    } files[] = {
        {"irc.example.net.log", row.serverLogged, session.serverLines()},
        {"#chat.log", row.channelLogged, session.channelLines("#chat")},
        {"bob.log", row.queryLogged, session.queryLines("bob")},
    };
    for (const auto &f : files) {
        if (f.logged)
            EXPECT_EQ(fileBytes(folder.logFile(f.file)), asLogged(f.lines)) << f.file;
        else
            EXPECT_FALSE(QFile::exists(folder.logFile(f.file))) << f.file;
    }
    EXPECT_THAT(folder.console.lines, IsEmpty());
    if (HasFailure())
        std::cout << session.dump().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Settings, LoggedLines,
    ::testing::Values(LogRow{"LoggingOff", false, true, true, false, false, false, false},
                      LogRow{"EnableAlone", true, false, false, false, false, false, false},
                      LogRow{"ChannelsAndQueries", true, true, false, false, false, true, true},
                      LogRow{"ServerOnly", true, false, true, false, true, false, false},
                      LogRow{"Everything", true, true, true, false, true, true, true},
                      LogRow{"TimeStampsAsShown", true, true, true, true, true, true, true}),
    [](const auto &info) { return std::string(info.param.name); });

struct NameRow
{
    const char *name;
    const char *host;
    const char *channel;
    const char *nick;
    const char *serverFile, *channelFile, *queryFile;
};

class LogFileNames : public ::testing::TestWithParam<NameRow>
{
};

TEST_P(LogFileNames, AreMadeFromHostChannelAndNickAndStayInTheFolder)
{
    const NameRow &row = GetParam();
    Folder folder;
    FakeSession session;
    folder.setUp(session, true, true, true);
    session.create(QString::fromUtf8(row.host));
    session.join(row.channel, QByteArray("me ") + row.nick);
    session.recv(QByteArray(":") + row.nick + "!n@host.example PRIVMSG " + row.channel + " :to all");
    session.recv(QByteArray(":") + row.nick + "!n@host.example PRIVMSG me :to me");
    folder.logs.Flush();

    QStringList expected{QString::fromUtf8(row.serverFile), QString::fromUtf8(row.channelFile),
                         QString::fromUtf8(row.queryFile)};
    expected.sort();
    QStringList files = QDir(folder.logFolder()).entryList(QDir::Files | QDir::Hidden);
    files.sort();
    EXPECT_EQ(files, expected) << session.dump().toStdString();
    // Nothing beside the log folder.
    EXPECT_EQ(QDir(folder.dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
              QStringList{QStringLiteral("logfiles")});
}

INSTANTIATE_TEST_SUITE_P(Names, LogFileNames,
                         ::testing::Values(NameRow{"Plain", "irc.example.net", "#chat", "bob",
                                                   "irc.example.net.log", "#chat.log", "bob.log"},
                                           NameRow{"ClimbingChannel", "irc.example.net", "#../../up", "bob",
                                                   "irc.example.net.log", "#.._.._up.log", "bob.log"},
                                           NameRow{"ClimbingNick", "irc.example.net", "#chat", "../../evil",
                                                   "irc.example.net.log", "#chat.log", ".._.._evil.log"},
                                           NameRow{"AbsoluteHost", "/tmp/host", "#chat", "bob",
                                                   "_tmp_host.log", "#chat.log", "bob.log"},
                                           NameRow{"DotDotHost", "..", "#chat", "bob", "...log", "#chat.log",
                                                   "bob.log"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Logging, TwoConnectionsInTheSameChannelShareItsFile)
{
    folder.setUp(session, true, true, false);
    FakeSession other;
    folder.setUp(other, true, true, false);
    session.join("#chat", "me bob");
    other.create(QStringLiteral("irc.other.net"));
    other.join("#chat", "me carl");
    RECV(":bob!b@h PRIVMSG #chat :from the first");
    other.recv(":carl!c@h PRIVMSG #chat :from the second");
    const QByteArray log = fileBytes(folder.logFile("#chat.log"));
    EXPECT_NE(log.indexOf("from the first"), -1) << log.constData();
    EXPECT_GT(log.indexOf("from the second"), log.indexOf("from the first")) << log.constData();
}

// The server side of the connection, seen at the moment each line is written to it.
class SnoopTransport : public kivo::irc::IrcTransport
{
public:
    SnoopTransport(std::unique_ptr<kivo::irc::IrcTransport> inner,
                   std::function<void(QByteArrayView)> onWrite)
        : m_inner(std::move(inner)), m_onWrite(std::move(onWrite))
    {
        m_inner->onConnected = [this] { onConnected(); };
        m_inner->onConnectFailed = [this](const QString &e) { onConnectFailed(e); };
        m_inner->onData = [this](QByteArrayView b) { onData(b); };
        m_inner->onClosed = [this](const QString &e) { onClosed(e); };
    }
    void open(const QString &host, quint16 port, const QString &bind) override
    {
        m_inner->open(host, port, bind);
    }
    void close() override { m_inner->close(); }
    bool isConnected() const override { return m_inner->isConnected(); }
    void write(QByteArrayView data) override
    {
        m_onWrite(data);
        m_inner->write(data);
    }
    QString localAddress() const override { return m_inner->localAddress(); }

private:
    std::unique_ptr<kivo::irc::IrcTransport> m_inner;
    std::function<void(QByteArrayView)> m_onWrite;
};

TEST_F(Logging, EveryLoggedLineIsInItsFileWhenThePongLeaves)
{
    folder.setUp(session, true, true, true);
    QByteArray logAtPong;
    qsizetype pendingAtPong = -1;
    auto env = session.environment();
    env.Transports = [inner = env.Transports, &logAtPong, &pendingAtPong, this](bool ssl) {
        return std::make_unique<SnoopTransport>(inner(ssl),
                                                [&logAtPong, &pendingAtPong, this](QByteArrayView d) {
                                                    if (d.startsWith("PONG")) {
                                                        logAtPong = fileBytes(folder.logFile("#flood.log"));
                                                        pendingAtPong = folder.logs.PendingBytes();
                                                    }
                                                });
    };
    session.server = std::make_unique<kivo::server::TservWin>(env, QStringLiteral("irc.example.net"));
    session.join("#flood", "me bob");
    folder.logs.Flush();
    const QByteArray before = fileBytes(folder.logFile("#flood.log"));

    // One chunk: a flood, then the PING, as a server writes them.
    QByteArray burst;
    const int lines = 2000;
    for (int i = 0; i < lines; ++i)
        burst += ":bob!b@h PRIVMSG #flood :line " + QByteArray::number(i) + "\r\n";
    burst += "PING :done\r\n";
    session.transport()->feedRaw(burst);
    CHECK_SENT("PONG :done");

    EXPECT_EQ(pendingAtPong, 0);
    const QByteArray flood = logAtPong.mid(before.size());
    EXPECT_EQ(flood.count("\r\n"), lines);
    EXPECT_NE(flood.indexOf("line 0\r\n"), -1);
    EXPECT_NE(flood.indexOf("line 1999\r\n"), -1);
    // The view keeps only its newest lines: they are the log's last ones.
    EXPECT_TRUE(logAtPong.endsWith(asLogged(session.channelLines("#flood"))));
}

TEST_F(Logging, AReceivedChunkIsWrittenBeforeTheEventLoopRunsAgain)
{
    folder.setUp(session, true, true, false);
    session.join("#chat", "me bob");
    folder.logs.Flush();
    session.transport()->feedRaw(":bob!b@h PRIVMSG #chat :one\r\n:bob!b@h PRIVMSG #chat :two\r\n");
    EXPECT_EQ(folder.logs.PendingBytes(), 0);
    EXPECT_EQ(fileBytes(folder.logFile("#chat.log")), asLogged(session.channelLines("#chat")));
}

TEST_F(Logging, ALogThatCannotBeWrittenIsReportedOnceOnTheConsole)
{
    folder.setUp(session, true, true, false);
    ASSERT_TRUE(QDir().mkpath(folder.logFile("#chat.log"))); // a folder in the file's place
    session.join("#chat", "me bob");
    for (int i = 0; i < 10; ++i)
        RECV(":bob!b@h PRIVMSG #chat :line " + QByteArray::number(i));
    ASSERT_EQ(folder.console.lines.size(), 1) << folder.console.lines.join('\n').constData();
    EXPECT_THAT(folder.console.lines[0].toStdString(), ::testing::HasSubstr("[LOG]: unable to write"));
    EXPECT_THAT(folder.console.lines[0].toStdString(), ::testing::HasSubstr("#chat.log"));
    // The window shows every line all the same.
    EXPECT_THAT(session.channelLines("#chat"), Contains(endsWith("line 9")));
}

struct KeptRow
{
    const char *name;
    bool keep;
    const char *rejoinHost; // the host of the connection that joins again
    const char *renamedTo;  // the server's own name network detection gives the first window
    bool textBack;
    bool stateloadLine;
};

class KeptText : public ::testing::TestWithParam<KeptRow>
{
};

TEST_P(KeptText, AcrossClosingAndJoiningAgain)
{
    const KeptRow &row = GetParam();
    Folder folder;
    FakeSession first;
    folder.setUp(first, false, false, false);
    first.settings.keepwindowstate = row.keep;
    first.connect();
    if (*row.renamedTo) {
        first.recv(":" + QByteArray(row.renamedTo) + " 005 me NETWORK=Example :are supported by this server");
        first.clock->advance(2500);
        ASSERT_EQ(first.win().IRC.Host, QString::fromUtf8(row.renamedTo));
    }
    first.join("#chat", "me bob");
    first.recv(":bob!b@h PRIVMSG #chat :remember me");
    first.recv(":me!user@host.example PART #chat");
    ASSERT_EQ(first.channel("#chat"), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    FakeSession again;
    folder.setUp(again, false, false, false);
    again.settings.keepwindowstate = row.keep;
    again.create(QString::fromUtf8(row.rejoinHost));
    again.join("#chat", "me bob");
    const QByteArrayList lines = again.channelLines("#chat");
    const auto remembered = Contains(endsWith("remember me"));
    if (row.textBack)
        EXPECT_THAT(lines, remembered) << again.dump().toStdString();
    else
        EXPECT_THAT(lines, Not(remembered)) << again.dump().toStdString();
    const auto stateload = Contains(QByteArray("[stateload]: no state available.."));
    if (row.stateloadLine)
        EXPECT_THAT(again.console.lines, stateload);
    else
        EXPECT_THAT(again.console.lines, Not(stateload));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeptText,
    ::testing::Values(KeptRow{"SameServerShowsTheText", true, "irc.example.net", "", true, false},
                      KeptRow{"OtherServerFindsNone", true, "irc.other.net", "", false, true},
                      KeptRow{"OffKeepsNothing", false, "irc.example.net", "", false, false},
                      // Saved after detection named the server, found again under the host
                      // typed before any detection.
                      KeptRow{"ServersOwnNameDoesNotMoveTheText", true, "irc.example.net", "zinc.example.net",
                              true, false},
                      KeptRow{"HostLetterCaseDoesNotMoveTheText", true, "IRC.Example.NET", "", true, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Logging, KeptTextStaysBelowStateDataWhateverTheNames)
{
    folder.setUp(session, false, false, false);
    session.settings.keepwindowstate = true;
    session.create(QStringLiteral("../.."));
    session.join("#../../x", "me");
    session.recv(":me!user@host.example PART #../../x");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(QFile::exists(folder.dir.path() + QStringLiteral("/StateData/.._../#.._.._x")));
    EXPECT_EQ(QDir(folder.dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
              QStringList{QStringLiteral("StateData")});
}

// What a session with logging and kept text leaves in the data folder is its owner's alone:
// folders 0700, files 0600, whatever the umask lets through.
TEST_F(Logging, LogsAndKeptTextAreTheOwnersAlone)
{
    const mode_t before = ::umask(022);
    folder.setUp(session, true, true, true);
    session.settings.keepwindowstate = true;
    session.join("#chat", "me bob");
    RECV(":bob!b@host.example PRIVMSG #chat :hello");
    RECV(":bob!b@host.example PRIVMSG me :hello query");
    RECV(":me!user@host.example PART #chat");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    folder.logs.Flush();
    ::umask(before);

    const auto mode = [](const QString &path) {
        struct stat st
        {
        };
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    };
    const QString root = folder.dir.path();
    EXPECT_EQ(mode(folder.logFolder()), 0700);
    const QStringList logs = QDir(folder.logFolder()).entryList(QDir::Files);
    EXPECT_EQ(logs.size(), 3);
    for (const QString &name : logs)
        EXPECT_EQ(mode(folder.logFolder() + u'/' + name), 0600) << name.toStdString();
    EXPECT_EQ(mode(root + QStringLiteral("/StateData")), 0700);
    EXPECT_EQ(mode(root + QStringLiteral("/StateData/irc.example.net")), 0700);
    EXPECT_EQ(mode(root + QStringLiteral("/StateData/irc.example.net/#chat")), 0600);
}

} // namespace
