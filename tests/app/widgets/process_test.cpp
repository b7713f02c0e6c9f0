// Two real processes: a running instance and a later start handing it its arguments.
#include "app/core/instancename.h"

#include "support/fakedesktop.h"
#include "support/ngircdserver.h"
#include "support/qtprinters.h"
#include "support/rawircclient.h"
#include "support/tempdatadir.h"
#include "support/wait.h"

#include <QFile>
#include <QProcess>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kivo {
namespace {

using ::testing::HasSubstr;

// The built program, with the test's environment (temporary data folder, made-up desktop,
// offscreen platform).
class KivoProcess
{
public:
    explicit KivoProcess(const QStringList &arguments, const QStringList &extraEnvironment = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The ident server of a started program stays on loopback.
        environment.insert(QStringLiteral("KIVO_IDENT_LISTEN"), QStringLiteral("127.0.0.1:0"));
        for (const QString &entry : extraEnvironment)
            environment.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
        m_process.setProcessEnvironment(environment);
        m_process.start(QStringLiteral(KIVO_BINARY), arguments);
    }
    ~KivoProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    QProcess &process() { return m_process; }
    // Everything written to standard output so far.
    QString output()
    {
        m_output += QString::fromUtf8(m_process.readAllStandardOutput());
        return m_output;
    }
    bool waitForOutput(const QString &text)
    {
        return test::waitUntil([&] { return output().contains(text); }, 60000);
    }
    // Waits for the end; the exit code, or -1 when it crashed or did not end.
    int finish()
    {
        if (!test::waitUntil([&] { return m_process.state() == QProcess::NotRunning; }, 60000))
            return -1;
        output();
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    QString errors() { return QString::fromUtf8(m_process.readAllStandardError()); }

private:
    QProcess m_process;
    QString m_output;
};

class ProcessTest : public ::testing::Test
{
protected:
    // Must give the same name the program works out for its data folder, as startRunningInstance()
    // looks for this very file.
    QString socketName() const { return instanceSocketName(data.path() + QStringLiteral("/Kivo")); }
    // A headless instance that runs until its standard input closes, listening once started.
    std::unique_ptr<KivoProcess> startRunningInstance()
    {
        auto running = std::make_unique<KivoProcess>(QStringList{QStringLiteral("--headless")});
        // The socket file is the sign that the instance is listening; a second start made earlier
        // could find nobody to take its arguments. EXPECT is used because ASSERT cannot return
        // from a function that has a result.
        EXPECT_TRUE(test::waitUntil([&] { return QFile::exists(socketName()); }, 60000))
            << running->errors().toStdString();
        return running;
    }
    int stopRunningInstance(KivoProcess &running)
    {
        // End of input is what ends a headless instance, so its exit code can be checked without
        // killing it.
        running.process().closeWriteChannel();
        return running.finish();
    }

    // Fixture members outlive the locals of a test body, so the processes are gone before the data
    // folder and the desktop are taken down.
    test::TempDataDir data;
    test::FakeDesktop desktop;
};

TEST_F(ProcessTest, ASecondStartHandsItsArgumentsOverInOrderAndExits)
{
    auto running = startRunningInstance();
    KivoProcess second({QStringLiteral("/OPTION NICKANAME alice"), QStringLiteral("/OPTION FULLNAME bob")});
    EXPECT_EQ(second.finish(), 0) << second.errors().toStdString();
    // Both ran before the second start ended.
    const QString out = running->output();
    // indexOf() gives -1 for a missing line. The check for nick rules that out, and name being
    // greater than nick then proves both presence and order.
    const qsizetype nick =
        out.indexOf(QStringLiteral("/OPTION SET: [NICKANAME] = johndoe ==>> [NICKANAME] = alice"));
    const qsizetype name =
        out.indexOf(QStringLiteral("/OPTION SET: [FULLNAME] = John Doe ==>> [FULLNAME] = bob"));
    EXPECT_GE(nick, 0) << out.toStdString();
    EXPECT_GT(name, nick) << out.toStdString();
    EXPECT_FALSE(second.output().contains(QStringLiteral("shown"))); // it never made a window
    EXPECT_EQ(stopRunningInstance(*running), 0);
}

TEST_F(ProcessTest, AnArgumentLongerThan256BytesArrivesCut)
{
    auto running = startRunningInstance();
    // The command part "/OPTION FULLNAME " takes 17 bytes, and 17 + 283 = 300.
    const QString argument = QStringLiteral("/OPTION FULLNAME ") + QString(283, u'x'); // 300 bytes
    KivoProcess second({argument});
    EXPECT_EQ(second.finish(), 0);
    // Of the 256 bytes that arrive, 17 are the command, which leaves 239 letters. The closing
    // newline makes the match exact, since a longer name would have another x there.
    const QString expected = QStringLiteral("==>> [FULLNAME] = ") + QString(256 - 17, u'x') + u'\n';
    EXPECT_TRUE(running->output().contains(expected)) << running->output().toStdString();
    EXPECT_EQ(stopRunningInstance(*running), 0);
    // Read after the instance has ended, so the file has its final contents. The stored name is
    // cut to the same 239 letters.
    EXPECT_THAT(data.readFile(QStringLiteral("Kivo.ini")).toStdString(),
                HasSubstr("fullname=" + std::string(239, 'x') + "\n"));
}

TEST_F(ProcessTest, ASecondStartWithoutArgumentsRunsItsOwnMainWindow)
{
    auto running = startRunningInstance();
    // With no arguments to hand over, the second start opens a window. The variable makes it quit
    // by itself, which finish() needs to get an exit code.
    KivoProcess second({}, {QStringLiteral("KIVO_QUIT_AFTER_SHOW=1")});
    EXPECT_EQ(second.finish(), 0) << second.errors().toStdString();
    EXPECT_THAT(second.output().toStdString(), HasSubstr("shown"));
    // The running instance still has the name.
    KivoProcess third({QStringLiteral("/OPTION NICKANAME carol")});
    // The third start exits with 0 and its option appears in the first instance's output, so the
    // second one did not take over the socket.
    EXPECT_EQ(third.finish(), 0);
    EXPECT_TRUE(running->waitForOutput(QStringLiteral("[NICKANAME] = carol")));
    EXPECT_EQ(stopRunningInstance(*running), 0);
}

TEST_F(ProcessTest, HeadlessRunsEachInputLineAsAConsoleCommand)
{
    KivoProcess headless({QStringLiteral("--headless")});
    headless.process().write("/OPTION NICKANAME alice\n/HELP\n");
    // QProcess closes the channel only after the pending data is written, so both commands arrive
    // before the end of input.
    headless.process().closeWriteChannel();
    EXPECT_EQ(headless.finish(), 0) << headless.errors().toStdString();
    const QString out = headless.output();
    // In order; applying the option re-opens the audio device, whose lines come between.
    const qsizetype option =
        out.indexOf(QStringLiteral("/OPTION SET: [NICKANAME] = johndoe ==>> [NICKANAME] = alice\n"));
    const qsizetype help =
        out.indexOf(QStringLiteral("Kivo x86-32 console help\n\nCOMMAND         Function\n"));
    EXPECT_GE(option, 0) << out.toStdString();
    EXPECT_GT(help, option) << out.toStdString();
    EXPECT_THAT(
        out.toStdString(),
        HasSubstr("/FREESTREAMS    Uninitailizes all BASS streams. even the ones who are playing.\n"));
    EXPECT_THAT(data.readFile(QStringLiteral("Kivo.ini")).toStdString(), HasSubstr("nick=alice\n"));
}

TEST_F(ProcessTest, AnIrcLinkGivenToASecondStartConnectsAndJoinsInTheRunningOne)
{
    if (!test::NgircdServer::isAvailable())
        GTEST_SKIP() << "ngircd is not installed";
    test::NgircdServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    // The server and its channel are one of the user's favorites: a link from outside to them is
    // followed without a question (a headless instance answers every question no).
    data.writeFile(QStringLiteral("Kivo.ini"), "[favorites]\ncount=1\ni1=Test,127.0.0.1:" +
                                                   QByteArray::number(server.port()) + "/kivo\n");
    auto running = startRunningInstance();
    // As the desktop starts the link handler: the link as an argument of its own.
    KivoProcess second(
        {QStringLiteral("irc://127.0.0.1:") + QString::number(server.port()) + QStringLiteral("/kivo")});
    EXPECT_EQ(second.finish(), 0) << second.errors().toStdString();
    EXPECT_TRUE(running->waitForOutput(QStringLiteral("[#kivo] * You are communicating in channel #kivo")))
        << running->output().toStdString();
    EXPECT_EQ(stopRunningInstance(*running), 0) << running->errors().toStdString();
}

// A link from outside to a server the user has not used is not followed without a yes, and a
// headless instance has nobody to ask.
TEST_F(ProcessTest, AnIrcLinkToAServerNotUsedBeforeIsNotFollowedWithoutAYes)
{
    auto running = startRunningInstance();
    KivoProcess second({QStringLiteral("irc://irc.elsewhere.invalid:6697/join-me")});
    EXPECT_EQ(second.finish(), 0) << second.errors().toStdString();
    EXPECT_TRUE(running->waitForOutput(QStringLiteral(
        "Link not followed (there is nobody to ask): irc://irc.elsewhere.invalid:6697/join-me")))
        << running->output().toStdString();
    EXPECT_EQ(stopRunningInstance(*running), 0) << running->errors().toStdString();
    EXPECT_THAT(running->output().toStdString(), ::testing::Not(HasSubstr("Spawning server window")));
}

// A brand-new user's headless start: an empty data folder beside the built program (which
// ships servers.ini). Nothing is said about migrated settings or a missing boot script, and a
// peer's lines show as text: UTF-8 as UTF-8, a line in Windows-1252 as Windows-1252.
TEST_F(ProcessTest, AFirstHeadlessStartIsQuietAndShowsEveryPeersText)
{
    if (!test::NgircdServer::isAvailable())
        GTEST_SKIP() << "ngircd is not installed";
    test::NgircdServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    test::RawIrcClient peer(server.port());
    ASSERT_TRUE(peer.registerAs("peer", "#kivo"));
    KivoProcess headless({QStringLiteral("--headless")});
    headless.process().write("/URLCONNECT irc://127.0.0.1:" + QByteArray::number(server.port()) + "/kivo\n");
    ASSERT_TRUE(peer.waitFor(":johndoe!", 60000)) << headless.output().toStdString();
    peer.send("PRIVMSG #kivo :utf8 caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80");
    peer.send("PRIVMSG #kivo :cp1252 na\xefve \x93quoted\x94 \x80");
    peer.send("PRIVMSG #kivo :hello johndoe");
    EXPECT_TRUE(headless.waitForOutput(QStringLiteral("hello johndoe"))) << headless.output().toStdString();
    headless.process().closeWriteChannel();
    EXPECT_EQ(headless.finish(), 0);
    const QString out = headless.output();
    const QString errors = headless.errors();
    EXPECT_THAT(out.toStdString(), HasSubstr("utf8 caf\u00e9 \u20ac \U0001F600"));
    EXPECT_THAT(out.toStdString(),
                HasSubstr(QStringLiteral("cp1252 na\u00efve \u201cquoted\u201d \u20ac").toStdString()));
    EXPECT_FALSE(out.contains(QChar::ReplacementCharacter)) << out.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("migrated"))) << errors.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("error"), Qt::CaseInsensitive)) << out.toStdString();
    EXPECT_TRUE(QFile::exists(data.path() + QStringLiteral("/Kivo/servers.ini")));
    EXPECT_THAT(data.readFile(QStringLiteral("Kivo.ini")).toStdString(), HasSubstr("h1=johndoe,2,5"));
}

} // namespace
} // namespace kivo
