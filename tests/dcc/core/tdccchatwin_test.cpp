// The DCC chat window over loopback, with the test as the peer: the lines it shows for what
// the peer sends (line ends, the line cap, a partial line at the end), what it sends, both
// directions of setting up, a failed connect, and the chat's log file.
#include "dcc/core/tdccchatwin.h"

#include "base/consolesink.h"
#include "settings/settings.h"
#include "textview/core/linebuffer.h"

#include "support/qtprinters.h"
#include "support/text.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kivo::dcc {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

class RecordingConsole : public ConsoleSink
{
public:
    QByteArrayList lines;
    void WriteLine(const QByteArray &text) override { lines << text; }
};

// cOwnNick, cOwnMsg, cOthNick and cMsg as numbers that tell the roles apart.
ColorRoles testColours()
{
    ColorRoles roles = defaultColorRoles();
    roles[cOwnNick] = 12;
    roles[cOwnMsg] = 2;
    roles[cOthNick] = 4;
    roles[cMsg] = 1;
    return roles;
}

QByteArray other(const QByteArray &text)
{
    return "\0034<bob>\0031 " + text;
}

QByteArray own(const QByteArray &text)
{
    return "\00312<me>\0032 " + text;
}

// A plain listening socket on loopback (the DCC server's side, or a peer that accepts
// nothing); `port` receives its port.
int rawListener(quint16 &port, int backlog)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(listener, backlog) != 0)
        return -1;
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);
    port = ntohs(address.sin_port);
    return listener;
}

const QByteArray kEnded = "DCC Chat session ended.. remote side disconnected.";

class ChatFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_logs.isValid());
        record.parseutf8 = true;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    }

    std::unique_ptr<TDCCChatWin> makeWindow()
    {
        TDCCChatWin::Environment env;
        env.Settings = &record;
        env.Console = &console;
        env.Colors = testColours;
        env.Display = [this] {
            DisplaySettings d;
            d.conversation.loggingEnable = record.LOGGING_Enable;
            d.conversation.loggingPath = m_logs.path();
            return d;
        };
        env.ConnectTimeoutMs = connectTimeoutMs;
        auto window = std::make_unique<TDCCChatWin>(env);
        window->OwnNick = "me";
        window->rndropti->stop();
        window->OnClose = [this] { ++closed; };
        window->OnSessionEnded = [this] { ++ended; };
        return window;
    }

    // An outgoing chat to the test's listening socket; `peer` is the test's side.
    void connectWindow()
    {
        window = makeWindow();
        window->ConnectTo("bob", QStringLiteral("127.0.0.1"), server.serverPort());
        KIVO_TRY_VERIFY(server.hasPendingConnections());
        peer.reset(server.nextPendingConnection());
        KIVO_TRY_VERIFY(window->Connected());
    }

    // The window's lines after the header lines, without the empty first line.
    static QByteArrayList shown(const TDCCChatWin &window, int header)
    {
        QByteArrayList lines = window.Lines().Lines();
        return lines.mid(1 + header);
    }

    settings record;
    RecordingConsole console;
    QTcpServer server;
    std::unique_ptr<QTcpSocket> peer;
    std::unique_ptr<TDCCChatWin> window;
    int connectTimeoutMs = 5000;
    int closed = 0;
    int ended = 0;

private:
    QTemporaryDir m_logs;

protected:
    QString logFolder() const { return m_logs.path(); }
};

struct LinesCase
{
    const char *name;
    QByteArrayList chunks; // written one after the other by the peer, which then closes
    QByteArrayList shown;  // the window's chat lines, then the end line
};

class ChatLines : public ChatFixture, public ::testing::WithParamInterface<LinesCase>
{
};

TEST_P(ChatLines, ShowsWhatThePeerSent)
{
    const LinesCase &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(connectWindow());
    for (const QByteArray &chunk : c.chunks) {
        peer->write(chunk);
        peer->flush();
        // Written chunk by chunk, so a line may arrive split across reads.
        KIVO_TRY_VERIFY(peer->bytesToWrite() == 0);
    }
    peer->disconnectFromHost();
    KIVO_TRY_COMPARE(window->Lines().Lines().constLast(), kEnded);
    QByteArrayList expected = c.shown;
    expected << kEnded;
    EXPECT_EQ(shown(*window, 5), expected);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(closed, 0) << "the window stays open when the peer leaves";
}

const QByteArray kLong(100 * 1024, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, ChatLines,
    ::testing::Values(
        LinesCase{"CrLf", {"hello\r\n"}, {other("hello")}},
        LinesCase{"LfOnly", {"hello\n"}, {other("hello")}},
        LinesCase{"SplitAcrossReads", {"hel", "lo\r", "\nthere\n"}, {other("hello"), other("there")}},
        LinesCase{"Utf8AndWindows1252KeepTheirBytes",
                  {"gr\xc3\xbc\xc3\x9f\r\n", "gr\xfc\xdf\r\n"},
                  {other("gr\xc3\xbc\xc3\x9f"), other("gr\xfc\xdf")}},
        LinesCase{"EmptyLine", {"\r\n"}, {other("")}},
        LinesCase{"OnlyTheLastCrIsDropped", {"a\r\r\n"}, {other("a\r")}},
        LinesCase{"PartialLineAtTheEnd", {"one\nhalf a li"}, {other("one"), other("half a li")}},
        LinesCase{"LongLineCutAtTheCapAndTheSessionGoesOn",
                  {kLong + "\r\n", "after\r\n"},
                  {other(QByteArray(TDCCChatWin::MaxLineBytes, 'x')), other("after")}},
        LinesCase{"LineOfExactlyTheCap",
                  {QByteArray(TDCCChatWin::MaxLineBytes, 'y') + "\n", "next\n"},
                  {other(QByteArray(TDCCChatWin::MaxLineBytes, 'y')), other("next")}},
        LinesCase{"CutNeverSplitsAUtf8Sequence",
                  {QByteArray(TDCCChatWin::MaxLineBytes - 1, 'z') + "\xc3\xbc tail\n"},
                  {other(QByteArray(TDCCChatWin::MaxLineBytes - 1, 'z'))}},
        LinesCase{"LongPartialLineAtTheEnd", {kLong}, {other(QByteArray(TDCCChatWin::MaxLineBytes, 'x'))}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ChatFixture, OutgoingChatShowsThePartsLines)
{
    ASSERT_NO_FATAL_FAILURE(connectWindow());
    EXPECT_EQ(window->Caption(), u"DCC Chat with bob");
    EXPECT_EQ(window->NodeText(), u"DCC Chat: bob");
    EXPECT_EQ(window->WindowKind(), ChildWindow::Kind::DccChat);
    const QByteArrayList expected = {
        "", "Chatting with bob", "-", "Connecting to 127.0.0.1", "Connected.. DCC chat session started.",
        "-"};
    EXPECT_EQ(window->Lines().Lines(), expected);
}

TEST_F(ChatFixture, OwnLinesAreShownThenSentEachLineAlone)
{
    ASSERT_NO_FATAL_FAILURE(connectWindow());
    window->CMDInp = kivo::test::s("h\u00e9llo");
    window->enterPressed();
    EXPECT_TRUE(window->CMDInp.isEmpty());
    window->CMDInp = QStringLiteral("one\r\ntwo\n");
    window->enterPressed();
    window->CMDInp.clear();
    window->enterPressed(); // an empty input sends nothing
    EXPECT_EQ(shown(*window, 5), (QByteArrayList{own("h\xc3\xa9llo"), own("one"), own("two")}));
    QByteArray got;
    KIVO_TRY_VERIFY((got += peer->readAll()).size() >= 17);
    EXPECT_EQ(got, QByteArray("h\xc3\xa9llo\r\none\r\ntwo\r\n"));
}

TEST_F(ChatFixture, TypingAfterThePeerLeftIsOnlyShown)
{
    ASSERT_NO_FATAL_FAILURE(connectWindow());
    peer->disconnectFromHost();
    KIVO_TRY_COMPARE(ended, 1);
    window->CMDInp = QStringLiteral("anyone?");
    window->enterPressed();
    EXPECT_EQ(shown(*window, 5), (QByteArrayList{kEnded, own("anyone?")}));
}

TEST_F(ChatFixture, ClosingTheWindowClosesTheConnection)
{
    ASSERT_NO_FATAL_FAILURE(connectWindow());
    window->CMDInp = QStringLiteral("bye");
    window->enterPressed();
    window->RequestClose();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(ended, 1);
    QByteArray got;
    KIVO_TRY_VERIFY((got += peer->readAll(), peer->state() == QAbstractSocket::UnconnectedState));
    EXPECT_EQ(got, "bye\r\n");
    EXPECT_TRUE(console.lines.isEmpty()) << console.lines.join('\n').toStdString();
}

TEST_F(ChatFixture, RefusedConnectClosesTheWindowWithTheConsoleLine)
{
    const quint16 port = server.serverPort();
    server.close();
    window = makeWindow();
    window->ConnectTo("bob", QStringLiteral("127.0.0.1"), port);
    KIVO_TRY_COMPARE(closed, 1);
    EXPECT_EQ(console.lines, QByteArrayList{"[DCC Chat]: cannot initiate DCC chat session"});
}

TEST_F(ChatFixture, ConnectThatNeverAnswersTimesOut)
{
    // A listening socket that accepts nothing, with its queue filled by a first connection,
    // drops the next connection's SYN: that connect waits until the window gives up.
    quint16 port = 0;
    const int listener = rawListener(port, 0);
    ASSERT_GE(listener, 0);
    QTcpSocket first;
    first.connectToHost(QHostAddress::LocalHost, port);
    KIVO_TRY_VERIFY(first.state() == QAbstractSocket::ConnectedState);

    connectTimeoutMs = 300;
    window = makeWindow();
    window->ConnectTo("bob", QStringLiteral("127.0.0.1"), port);
    KIVO_TRY_COMPARE(closed, 1);
    EXPECT_EQ(console.lines, QByteArrayList{"[DCC Chat]: cannot initiate DCC chat session"});
    ::close(listener);
}

TEST_F(ChatFixture, AttachedChatShowsTheLinesThatWereWaiting)
{
    // The DCC server's side of a connection, as a plain descriptor.
    quint16 port = 0;
    const int listener = rawListener(port, 1);
    ASSERT_GE(listener, 0);
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, port);
    KIVO_TRY_VERIFY(client.state() == QAbstractSocket::ConnectedState);
    const int fd = ::accept(listener, nullptr, nullptr);
    ::close(listener);
    ASSERT_GE(fd, 0);
    client.write("early\r\n");
    client.flush();

    window = makeWindow();
    ASSERT_TRUE(window->Attach("bob", fd));
    EXPECT_EQ(window->Caption(), u"DCC Chat with bob");
    KIVO_TRY_COMPARE(window->Lines().Lines().constLast(), other("early"));
    EXPECT_EQ(window->Lines().Lines(), (QByteArrayList{"", "Chatting with bob", "-", other("early")}));
    window->CMDInp = QStringLiteral("hi bob");
    window->enterPressed();
    QByteArray got;
    KIVO_TRY_VERIFY((got += client.readAll()).size() >= 8);
    EXPECT_EQ(got, "hi bob\r\n");
    client.disconnectFromHost();
    KIVO_TRY_COMPARE(ended, 1);
    EXPECT_EQ(window->Lines().Lines().constLast(), kEnded);
}

TEST_F(ChatFixture, ChatIsLoggedWhenDccChatsAreLogged)
{
    record.LOGGING_Enable = true;
    record.LOGGING_DCCChats = true;
    ASSERT_NO_FATAL_FAILURE(connectWindow());
    peer->write("logged line\r\n");
    KIVO_TRY_COMPARE(window->Lines().Lines().constLast(), other("logged line"));
    const QByteArray log = kivo::test::fileBytes(logFolder() + u"/dccchat-bob.log");
    EXPECT_THAT(log.toStdString(), HasSubstr(other("logged line").toStdString()));
    EXPECT_THAT(log.toStdString(), HasSubstr("Chatting with bob"));
}

TEST_F(ChatFixture, ChatIsNotLoggedWhenDccChatsAreNot)
{
    record.LOGGING_Enable = true;
    record.LOGGING_Channel = true;
    ASSERT_NO_FATAL_FAILURE(connectWindow());
    peer->write("not logged\r\n");
    KIVO_TRY_COMPARE(window->Lines().Lines().constLast(), other("not logged"));
    EXPECT_FALSE(QFile::exists(logFolder() + u"/dccchat-bob.log"));
}

} // namespace
} // namespace kivo::dcc
