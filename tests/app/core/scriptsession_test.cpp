// The script host in the composed application against a real ngircd: the boot script runs at
// the first showing, a channel message reaches its onMessage, and its SendMsg answer reaches
// the channel; a handler that fails leaves the connection going.
#include "app/core/scriptsession.h"

#include "app/core/serversessions.h"
#include "conversation/core/tchatwin.h"
#include "mainformfixture.h"
#include "support/ngircdserver.h"
#include "support/wait.h"

#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace kivo {
namespace {

// A plain client in #test that records what the server tells it.
class ChannelPeer
{
public:
    explicit ChannelPeer(quint16 port)
    {
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] {
            m_buffer += m_socket.readAll();
            qsizetype end;
            while ((end = m_buffer.indexOf('\n')) >= 0) {
                const QByteArray line = m_buffer.left(end).trimmed();
                m_buffer.remove(0, end + 1);
                lines << line;
                if (line.startsWith("PING "))
                    send("PONG " + line.mid(5));
            }
        });
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        send("NICK peer");
        send("USER p 0 * :p");
        send("JOIN #test");
    }
    void send(const QByteArray &line) { m_socket.write(line + "\r\n"); }
    bool waitFor(const QByteArray &part) const
    {
        return test::waitUntil(
            [&] {
                return std::any_of(lines.begin(), lines.end(),
                                   [&](const QByteArray &l) { return l.contains(part); });
            },
            10000);
    }
    QByteArrayList lines;

private:
    QTcpSocket m_socket;
    QByteArray m_buffer;
};

class ScriptSessionTest : public test::MainFormFixture
{
protected:
    // A skip or a failed assertion in SetUp keeps the test body from running, so the tests can
    // rely on a live server.
    void SetUp() override
    {
        if (!test::NgircdServer::isAvailable())
            GTEST_SKIP() << "ngircd is not installed";
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    }
    test::NgircdServer server;
};

TEST_F(ScriptSessionTest, TheBootScriptAnswersAChannelMessage)
{
    auto form = makeForm();
    ASSERT_TRUE(form->Create());
    form->Settings().nick = QStringLiteral("kivotest");
    form->Settings().silentupdate = true;
    QFile boot(form->Folders().scripts + QStringLiteral("/boot.ps"));
    ASSERT_TRUE(boot.open(QIODevice::WriteOnly));
    boot.write("procedure onMessage(ServWin: LongInt; Channel, User, Msg: string);\n"
               "var zero: Integer;\n"
               "begin\n"
               "  zero := 0;\n"
               "  if Msg = '!fail' then zero := 1 div zero;\n"
               "  if Msg = '!ping' then SendMsg(ServWin, Channel, 'pong ' + User);\n"
               "end;\n"
               "begin\n  writecon('boot script ran');\nend.\n");
    boot.close();

    ServerSessions sessions(*form);
    form->FirstShown();
    EXPECT_TRUE(form->Console().Lines().contains(QStringLiteral("boot script ran")))
        << form->Console().Text().toStdString();

    ChannelPeer peer(server.port());
    ASSERT_TRUE(peer.waitFor(" 366 "));
    form->ExecuteConsoleCommand(QStringLiteral("/URLCONNECT irc://127.0.0.1:") +
                                QString::number(server.port()) + QStringLiteral("/test"));
    ASSERT_TRUE(peer.waitFor(":kivotest!"));

    peer.send("PRIVMSG #test :!fail");
    KIVO_TRY_VERIFY(
        form->Console().Text().contains(QStringLiteral("[Execute Error]: KSI: onMessage failed: ")));
    peer.send("PRIVMSG #test :!ping");
    EXPECT_TRUE(peer.waitFor("PRIVMSG #test :pong peer")) << peer.lines.join('\n').toStdString();
    form->Shutdown();
}

// A web server on loopback that answers every request with the same body.
class TinyWebServer
{
public:
    explicit TinyWebServer(QByteArray body) : m_body(std::move(body))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            QTcpSocket *socket = m_server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                m_request += socket->readAll();
                if (!m_request.contains("\r\n\r\n"))
                    return;
                ++requests;
                m_request.clear();
                socket->write("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                              QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body);
                socket->disconnectFromHost();
            });
        });
    }
    QString url(const char *path) const
    {
        return QStringLiteral("http://127.0.0.1:") + QString::number(m_server.serverPort()) +
               QLatin1String(path);
    }
    int requests = 0;

private:
    QTcpServer m_server;
    QByteArray m_body;
    QByteArray m_request;
};

// A remote include is fetched over HTTP only after the user said yes; GetHTTP fetches text.
class ScriptSessionWebTest : public test::MainFormFixture
{
};

TEST_F(ScriptSessionWebTest, RemoteIncludeAfterConsentAndGetHttp)
{
    TinyWebServer web("procedure remote; begin writecon('remote code ran'); end;");
    auto form = makeForm();
    ASSERT_TRUE(form->Create());
    QStringList asked;
    bool answer = false;
    form->Hooks.AskYesNo = [&](const QString &, const QString &text) {
        asked << text;
        return answer;
    };
    QFile boot(form->Folders().scripts + QStringLiteral("/boot.ps"));
    ASSERT_TRUE(boot.open(QIODevice::WriteOnly));
    boot.write("{$I " + web.url("/lib.inc").toUtf8() + "}\nbegin remote; writecon(GetHTTP('" +
               web.url("/data").toUtf8() + "')); end.\n");
    boot.close();
    ServerSessions sessions(*form);

    form->FirstShown();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.front().contains(web.url("/lib.inc")));
    EXPECT_EQ(web.requests, 0);
    EXPECT_FALSE(form->Console().Lines().contains(QStringLiteral("remote code ran")));

    answer = true;
    form->ExecuteConsoleCommand(QStringLiteral("/RUNSCRIPT"));
    EXPECT_EQ(web.requests, 2) << form->Console().Text().toStdString();
    EXPECT_TRUE(form->Console().Lines().contains(QStringLiteral("remote code ran")));
    EXPECT_TRUE(form->Console().Lines().contains(
        QStringLiteral("procedure remote; begin writecon('remote code ran'); end;")));
    form->Shutdown();
}

} // namespace
} // namespace kivo
