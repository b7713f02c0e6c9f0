// DCC chats against real peers: irssi and WeeChat on a local ngircd, both ways (the peer
// offers and the chat window connects; this client offers and the peer connects to the DCC
// server), inside a network namespace of this test process that holds only loopback (the peers
// listen on every interface). The peers send UTF-8 and Windows-1252 lines, with CR LF
// (WeeChat) and LF alone (irssi), and a 100 KiB line; the window shows each line as a chat
// line, the long one cut at the cap, and the session goes on; what the window sends reaches the
// peer; the peer closes and the window says so. A socket peer closes in the middle of a line.
//
// Skipped without root (no namespace) or without ngircd, irssi or weechat-headless.
#include "base/consolesink.h"
#include "dcc/core/dccsystem.h"
#include "dcc/core/tdccchatwin.h"
#include "settings/settings.h"
#include "textview/core/formatcodes.h"
#include "textview/core/linebuffer.h"

#include "support/ngircdserver.h"
#include "support/qtprinters.h"
#include "support/rawircclient.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include <sched.h>

namespace kivo::dcc {
namespace {

using ::testing::Contains;

class Console : public ConsoleSink
{
public:
    QByteArrayList lines;
    void WriteLine(const QByteArray &text) override { lines << text; }
};

// Every question answered yes (the chat offers).
class YesPrompts : public DccPrompts
{
public:
    void AskYesNo(const QString &, const QString &, bool, std::function<void(bool)> answer) override
    {
        answer(true);
    }
};

// This client's IRC side: a plain connection as "kivo".
class RawLink : public DccLink
{
public:
    explicit RawLink(test::RawIrcClient &irc) : m_irc(irc) {}
    void SendPrivmsg(const QByteArray &nick, const QByteArray &text) override
    {
        m_irc.send("PRIVMSG " + nick + " :" + text);
    }
    void AddViewLine(const QByteArray &) override {}
    QByteArray CurrentNick() override { return "kivo"; }

private:
    test::RawIrcClient &m_irc;
};

bool tool(const char *name)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
}

QByteArray fileText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void appendLine(const QString &path, const QByteArray &line)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write(line + '\n');
}

// A chat peer: how it offers, accepts, sends, closes, and what it has received.
class Peer
{
public:
    virtual ~Peer() = default;
    virtual QByteArray nick() const = 0;
    virtual void offerChat() = 0;
    virtual void acceptChat() = 0;
    // Text as the peer's user types it (UTF-8).
    virtual void say(const QByteArray &text) = 0;
    // Text the peer sends in Windows-1252 when it can; else as say() does. Returns the bytes
    // that go on the wire.
    virtual QByteArray sayInWindows1252(const QByteArray &utf8) = 0;
    virtual void closeChat() = 0;
    // The peer has its side of the chats so far connected (text typed before is dropped).
    virtual bool ready(int chats) const { return true; }
    virtual QByteArray received() const = 0;
};

class Irssi : public Peer
{
public:
    Irssi(const QString &folder, quint16 port) : m_folder(folder)
    {
        QDir().mkpath(folder + u"/home/scripts/autorun");
        QFile script(folder + u"/home/scripts/autorun/control.pl");
        script.open(QIODevice::WriteOnly);
        script.write(R"(use strict;
use Irssi;
my $file = $ENV{IRSSI_CONTROL};
my $pos = 0;
Irssi::signal_add('event 376', sub { open(my $r, '>', $ENV{IRSSI_READY}); close $r; });
Irssi::signal_add('dcc chat message', sub {
  my ($dcc, $msg) = @_;
  open(my $o, '>>', $ENV{IRSSI_RECEIVED}); print $o "$msg\n"; close $o;
});
Irssi::timeout_add(50, sub {
  open(my $fh, '<', $file) or return;
  seek($fh, $pos, 0);
  while (my $line = <$fh>) {
    chomp $line;
    $pos = tell($fh);
    my @servers = Irssi::servers();
    if (@servers) { $servers[0]->command($line); } else { Irssi::command($line); }
  }
  close $fh;
}, undef);
)");
        script.close();
        QFile config(folder + u"/home/config");
        config.open(QIODevice::WriteOnly);
        config.write(
            "settings = { core = { real_name = \"irssi\"; user_name = \"irssi\"; nick = \"irssi\"; }; };\n");
        config.close();
        appendLine(control(), {});
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("IRSSI_CONTROL"), control());
        env.insert(QStringLiteral("IRSSI_READY"), folder + u"/ready");
        env.insert(QStringLiteral("IRSSI_RECEIVED"), folder + u"/received");
        env.insert(QStringLiteral("TERM"), QStringLiteral("xterm"));
        m_process.setProcessEnvironment(env);
        m_process.setStandardOutputFile(folder + u"/out");
        m_process.start(
            QStringLiteral("script"),
            {QStringLiteral("-qfec"),
             QStringLiteral("irssi --home=%1/home -c 127.0.0.1 -p %2 -n irssi").arg(folder).arg(port),
             QStringLiteral("/dev/null")});
    }
    ~Irssi() override
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    bool registered() const { return QFile::exists(m_folder + u"/ready"); }

    QByteArray nick() const override { return "irssi"; }
    void offerChat() override { appendLine(control(), "/dcc chat kivo"); }
    void acceptChat() override { appendLine(control(), "/dcc chat kivo"); }
    void say(const QByteArray &text) override { appendLine(control(), "/msg =kivo " + text); }
    QByteArray sayInWindows1252(const QByteArray &utf8) override
    {
        appendLine(control(), "/set recode_out_default_charset CP1252");
        say(utf8);
        appendLine(control(), "/set -clear recode_out_default_charset");
        return QString::fromUtf8(utf8).toLatin1();
    }
    void closeChat() override { appendLine(control(), "/dcc close chat kivo"); }
    QByteArray received() const override { return fileText(m_folder + u"/received"); }

private:
    QString control() const { return m_folder + u"/control"; }
    QString m_folder;
    QProcess m_process;
};

class WeeChat : public Peer
{
public:
    WeeChat(const QString &folder, quint16 port) : m_folder(folder)
    {
        QDir().mkpath(folder);
        const QString commands =
            QStringLiteral("/set xfer.file.auto_accept_chats on;/set xfer.network.own_ip 127.0.0.1;"
                           "/set logger.file.flush_delay 0;/set fifo.file.path %1/fifo;"
                           "/server add local 127.0.0.1/%2 -notls -nicks=wee;/connect local")
                .arg(folder)
                .arg(port);
        m_process.setStandardOutputFile(folder + u"/out");
        m_process.start(QStringLiteral("weechat-headless"),
                        {QStringLiteral("--dir"), folder, QStringLiteral("-r"), commands});
    }
    ~WeeChat() override
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    QByteArray nick() const override { return "wee"; }
    void offerChat() override { fifo("irc.server.local */dcc chat kivo"); }
    void acceptChat() override {} // auto_accept_chats
    bool ready(int chats) const override { return received().count("xfer: connected to kivo") >= chats; }
    void say(const QByteArray &text) override { fifo(chatBuffer() + " *" + text); }
    // WeeChat 3.8 sends chats in UTF-8 whatever its charset options say.
    QByteArray sayInWindows1252(const QByteArray &utf8) override
    {
        say(utf8);
        return utf8;
    }
    void closeChat() override { fifo(chatBuffer() + " */close"); }
    QByteArray received() const override
    {
        return fileText(m_folder + u"/logs/xfer.irc_dcc.local.kivo.weechatlog");
    }

private:
    static QByteArray chatBuffer() { return "xfer.irc_dcc.local.kivo"; }
    void fifo(const QByteArray &line) const
    {
        QFile f(m_folder + u"/fifo");
        if (f.open(QIODevice::WriteOnly))
            f.write(line + '\n');
    }
    QString m_folder;
    QProcess m_process;
};

class DccChatPeers : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // This process alone gets a network namespace with loopback only; every socket and
        // child process from here on lives in it.
        s_inNamespace =
            ::unshare(CLONE_NEWNET) == 0 &&
            QProcess::execute(QStringLiteral("ip"), {QStringLiteral("link"), QStringLiteral("set"),
                                                     QStringLiteral("lo"), QStringLiteral("up")}) == 0;
    }

    void SetUp() override
    {
        if (!s_inNamespace)
            GTEST_SKIP() << "no network namespace (needs root)";
        if (!test::NgircdServer::isAvailable() || !tool("irssi") || !tool("weechat-headless") ||
            !tool("script"))
            GTEST_SKIP() << "ngircd, irssi, weechat-headless or script missing";
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        irc = std::make_unique<test::RawIrcClient>(server.port());
        ASSERT_TRUE(irc->registerAs("kivo"));
        link = std::make_unique<RawLink>(*irc);

        record.dcc_remoteip = QStringLiteral("127.0.0.1");
        record.dcc_port = test::NgircdServer::freePort();
        record.parseutf8 = true;
        DccEnvironment env;
        env.Settings = &record;
        env.Console = &console;
        env.Prompts = &prompts;
        env.OpenChat = [this](DccLink &, const QByteArray &nick, const QString &host, quint16 port) {
            newWindow()->ConnectTo(nick, host, port);
        };
        env.AttachChat = [this](const QByteArray &nick, int fd, int row) {
            TDCCChatWin *window = newWindow();
            window->OnSessionEnded = [this, row] { dcc->FreeSendRow(row); };
            window->Attach(nick, fd);
        };
        dcc = std::make_unique<DccSystem>(env);
        dcc->ListenAddress = QHostAddress(QHostAddress::LocalHost);
        ASSERT_TRUE(dcc->StartServer(record.dcc_port));
    }
    void TearDown() override
    {
        if (HasFailure()) {
            for (const auto &w : windows) {
                std::cout << "---- " << w->Caption().toStdString() << '\n';
                for (const QByteArray &line : w->Lines().Lines())
                    std::cout << line.left(120).toStdString() << '\n';
            }
            std::cout << "---- console\n" << console.lines.join('\n').toStdString() << '\n';
        }
        windows.clear();
        dcc.reset();
    }

    TDCCChatWin *newWindow()
    {
        TDCCChatWin::Environment env;
        env.Settings = &record;
        env.Console = &console;
        windows.push_back(std::make_unique<TDCCChatWin>(env));
        windows.back()->OwnNick = "kivo";
        windows.back()->rndropti->stop();
        return windows.back().get();
    }

    // Whether `nick` is on the server (ISON asked until it is).
    bool online(const QByteArray &nick)
    {
        return test::waitUntil(
            [&] {
                irc->send("ISON " + nick);
                return irc->waitFor(" :" + nick, 300);
            },
            20000);
    }

    // Chat offers that reached "kivo" go to the negotiation as the engine would hand them.
    void takeOffers()
    {
        for (; m_seen < irc->lines.size(); ++m_seen) {
            const QByteArray &line = irc->lines.at(m_seen);
            const qsizetype at = line.indexOf(" PRIVMSG kivo :\001DCC CHAT ");
            if (at < 0 || !line.startsWith(':'))
                continue;
            const QList<QByteArray> words = line.mid(at + 15).chopped(1).split(' ');
            DccRequest request;
            request.kind = DccRequest::Kind::Chat;
            request.nick = line.mid(1, line.indexOf('!') - 1);
            request.ip = words.value(3);
            request.port = words.value(4);
            dcc->RequestReceived(*link, request);
        }
    }

    QString folder(const QString &name) const { return m_folder.path() + u'/' + name; }

    // One chat with a peer, either way; the lines shown are checked after the peer closed.
    void chat(Peer &peer, bool peerOffers)
    {
        const size_t before = windows.size();
        if (peerOffers) {
            peer.offerChat();
            KIVO_TRY_VERIFY((takeOffers(), windows.size() > before));
        } else {
            ASSERT_EQ(dcc->OfferChat(*link, peer.nick()), DccSystem::OfferResult::Sent);
            peer.acceptChat();
            KIVO_TRY_VERIFY(windows.size() > before);
        }
        TDCCChatWin &window = *windows.back();
        KIVO_TRY_VERIFY(window.Connected());
        ++m_chats;
        KIVO_TRY_VERIFY(peer.ready(m_chats));
        const QByteArray who = peer.nick();

        peer.say(who + " says gr\xc3\xbc\xc3\x9f dich");
        const QByteArray latin = peer.sayInWindows1252("caf\xc3\xa9 from " + who);
        peer.say(QByteArray(100 * 1024, 'x'));
        peer.say(who + " after the long line");
        KIVO_TRY_VERIFY(shownText(window).contains(QByteArray(who + " after the long line")));

        window.CMDInp = QString::fromUtf8("kivo says sch\xc3\xb6n");
        window.enterPressed();
        KIVO_TRY_VERIFY(peer.received().contains("kivo says sch\xc3\xb6n"));

        peer.closeChat();
        KIVO_TRY_COMPARE(window.Lines().Lines().constLast(),
                         QByteArray("DCC Chat session ended.. remote side disconnected."));
        QByteArrayList expected;
        if (peerOffers)
            expected = {"",
                        "Chatting with " + who,
                        "-",
                        "Connecting to 127.0.0.1",
                        "Connected.. DCC chat session started.",
                        "-"};
        else
            expected = {"", "Chatting with " + who, "-"};
        expected << "<" + who + "> " + who + " says gr\xc3\xbc\xc3\x9f dich"
                 << "<" + who + "> " + latin << "<" + who + "> " + QByteArray(TDCCChatWin::MaxLineBytes, 'x')
                 << "<" + who + "> " + who + " after the long line"
                 << "<kivo> kivo says sch\xc3\xb6n"
                 << "DCC Chat session ended.. remote side disconnected.";
        EXPECT_EQ(shown(window), expected);
        EXPECT_EQ(window.Caption(), QStringLiteral("DCC Chat with ") + QString::fromUtf8(who));
    }

    static QByteArrayList shown(const TDCCChatWin &window)
    {
        QByteArrayList lines;
        for (const QByteArray &line : window.Lines().Lines())
            lines << StripCodes(line);
        return lines;
    }
    static QByteArray shownText(const TDCCChatWin &window) { return shown(window).join('\n'); }

    static bool s_inNamespace;
    test::NgircdServer server;
    std::unique_ptr<test::RawIrcClient> irc;
    std::unique_ptr<RawLink> link;
    settings record;
    Console console;
    YesPrompts prompts;
    std::unique_ptr<DccSystem> dcc;
    std::vector<std::unique_ptr<TDCCChatWin>> windows;

private:
    QTemporaryDir m_folder;
    qsizetype m_seen = 0;
    int m_chats = 0;
};

bool DccChatPeers::s_inNamespace = false;

TEST_F(DccChatPeers, Irssi)
{
    Irssi irssi(folder(QStringLiteral("irssi")), server.port());
    KIVO_TRY_VERIFY(irssi.registered());
    ASSERT_TRUE(online("irssi"));
    {
        SCOPED_TRACE("irssi offers, the window connects");
        chat(irssi, true);
    }
    {
        SCOPED_TRACE("this client offers, irssi connects to the DCC server");
        chat(irssi, false);
    }
    EXPECT_THAT(console.lines, Contains(QByteArray("[DCC Chat]: Session started..")));
    EXPECT_EQ(dcc->GetNrOfDCCs(), 0) << "the chat's row goes when it ends";
}

TEST_F(DccChatPeers, WeeChat)
{
    WeeChat wee(folder(QStringLiteral("weechat")), server.port());
    ASSERT_TRUE(online("wee"));
    {
        SCOPED_TRACE("WeeChat offers, the window connects");
        chat(wee, true);
    }
    {
        SCOPED_TRACE("this client offers, WeeChat connects to the DCC server");
        chat(wee, false);
    }
    EXPECT_EQ(dcc->GetNrOfDCCs(), 0);
}

// irssi and WeeChat send whole lines only: a socket peer offers through the server and
// closes in the middle of a line, which the window shows.
TEST_F(DccChatPeers, SocketPeerClosesMidLine)
{
    test::RawIrcClient peerIrc(server.port());
    ASSERT_TRUE(peerIrc.registerAs("sock"));
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    peerIrc.send("PRIVMSG kivo :\001DCC CHAT chat 2130706433 " + QByteArray::number(listener.serverPort()) +
                 "\001");
    KIVO_TRY_VERIFY((takeOffers(), listener.hasPendingConnections()));
    std::unique_ptr<QTcpSocket> peer(listener.nextPendingConnection());
    peer->write("whole line\r\nhalf a li");
    peer->flush();
    peer->disconnectFromHost();
    ASSERT_FALSE(windows.empty());
    TDCCChatWin &window = *windows.back();
    KIVO_TRY_COMPARE(window.Lines().Lines().constLast(),
                     QByteArray("DCC Chat session ended.. remote side disconnected."));
    const QByteArrayList lines = shown(window);
    EXPECT_EQ(lines.mid(lines.size() - 3),
              (QByteArrayList{"<sock> whole line", "<sock> half a li",
                              "DCC Chat session ended.. remote side disconnected."}));
}

} // namespace
} // namespace kivo::dcc
