// The engine against a real InspIRCd 3 on 127.0.0.1 with its IRCv3 modules: capability
// negotiation, server-time, multi-prefix and userhost-in-names, chghost and setname,
// away-notify, echoes and invite-notify, the history replay as a batch, and SASL EXTERNAL and
// PLAIN with Atheme's services linked to it; and against ngircd, which offers multi-prefix
// only.
#include "irc/support/irceventrecorder.h"
#include "irc/tidirc.h"
#include "support/inspircdserver.h"
#include "support/ngircdserver.h"
#include "support/rawircclient.h"
#include "support/selfsigned.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

using namespace kivo::irc;
using kivo::test::InspircdServer;
using kivo::test::IrcEventRecorder;
using kivo::test::RawIrcClient;
using kivo::test::waitUntil;

namespace {

class Ircv3Server : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!InspircdServer::isAvailable())
            GTEST_SKIP() << "inspircd is not installed";
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        irc->Host = QStringLiteral("127.0.0.1");
        irc->Port = server.port();
        irc->SetNick("kivo");
        irc->AltNick = "kivo_";
        irc->Username = "kivo";
        irc->RealName = "Kivo test";
        irc->CapNegotiation = true;
        irc->OnMessage = [this](TIdIRC *s, TIdIRCUser *u, TIdIRCChannel *, const QByteArray &text) {
            messages.append(u->Nick + ' ' + text + " time=" + s->Tags().Value("time"));
            addresses.append(u->Address);
        };
    }
    void TearDown() override
    {
        if (HasFailure())
            std::cout << events.dump().toStdString() << server.output().toStdString();
        irc.reset();
        server.stop();
    }

    bool connectAndJoin(const QByteArray &channel)
    {
        irc->Connect();
        if (!waitUntil([&] { return irc->State() == irsOnline; }))
            return false;
        irc->SendJoin(channel);
        return waitUntil([&] { return events.has("OnNames " + channel); });
    }

    InspircdServer server;
    std::unique_ptr<TIdIRC> irc = std::make_unique<TIdIRC>();
    IrcEventRecorder events{*irc, {"OnReceive", "OnRaw", "OnMessage"}};
    QByteArrayList messages;
    QByteArrayList addresses; // of each message's sender
};

TEST_F(Ircv3Server, NegotiatesWhatItUnderstandsAndMessagesCarryTheServersTime)
{
    ASSERT_TRUE(connectAndJoin("#v"));
    const QByteArrayList sent = events.of("OnSend");
    ASSERT_GE(sent.size(), 5);
    EXPECT_EQ(sent[0], "CAP LS 302");
    EXPECT_TRUE(sent.contains("CAP END"));
    for (const char *cap : {"account-tag", "batch", "cap-notify", "chghost", "echo-message", "extended-join",
                            "message-tags", "multi-prefix", "server-time", "setname", "userhost-in-names"})
        EXPECT_TRUE(irc->CapEnabled(cap)) << cap;
    for (const char *cap : {"away-notify", "account-notify", "invite-notify", "labeled-response"})
        EXPECT_TRUE(irc->CapEnabled(cap)) << cap;

    RawIrcClient bob(server.port());
    ASSERT_TRUE(bob.registerAs("bob", "#v"));
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-5);
    // Our own line comes back (echo-message) and is not raised a second time.
    irc->SendPrivmsg("#v", "my own line");
    ASSERT_TRUE(bob.waitFor("my own line"));
    bob.send("PRIVMSG #v :hello from bob");
    ASSERT_TRUE(waitUntil([&] { return !messages.isEmpty(); }));
    EXPECT_EQ(messages.size(), 1);
    const QByteArray line = messages.first();
    ASSERT_TRUE(line.startsWith("bob hello from bob time=")) << line.toStdString();
    const QDateTime when = QDateTime::fromString(QString::fromLatin1(line.mid(24)), Qt::ISODateWithMs);
    EXPECT_TRUE(when.isValid()) << line.toStdString();
    EXPECT_GE(when, before);
}

TEST_F(Ircv3Server, NamesWithEveryPrefixAndAddressFillTheRegistry)
{
    ASSERT_TRUE(connectAndJoin("#n"));
    RawIrcClient bob(server.port());
    ASSERT_TRUE(bob.registerAs("bob", "#n"));
    irc->SendMode("#n", "+vv", "kivo bob");
    ASSERT_TRUE(waitUntil([&] { return events.has("OnVoice kivo #n bob"); }));
    events.clear();
    irc->SendLine("NAMES #n");
    ASSERT_TRUE(waitUntil([&] { return events.has("OnNames #n"); }));
    TIdIRCChannel *channel = irc->Channels().Find("#n");
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->Names.FlagsOf("kivo"), IrcNames::FlagOp | IrcNames::FlagVoice);
    EXPECT_EQ(channel->Names.FlagsOf("bob"), IrcNames::FlagVoice);
    EXPECT_EQ(channel->Names.Count(), 2) << "no member named after a prefix or an address";
}

TEST_F(Ircv3Server, ChghostChangesTheAddressAndSetnameIsNoUnknownCommand)
{
    ASSERT_TRUE(connectAndJoin("#h"));
    RawIrcClient bob(server.port());
    ASSERT_TRUE(bob.registerAs("bob", "#h"));
    bob.send("OPER root rootpw");
    ASSERT_TRUE(bob.waitFor(" 381 bob "));
    bob.send("CHGHOST bob changed.example");
    bob.send("SETNAME :Robert");
    bob.send("PRIVMSG #h :after setname");
    ASSERT_TRUE(waitUntil([&] { return !messages.isEmpty(); }));
    EXPECT_EQ(addresses.value(0), "bob@changed.example");
    for (const QByteArray &line : events.lines())
        EXPECT_FALSE(line.startsWith("OnUnknownCommand bob")) << line.toStdString();
}

// away-notify; our own line comes back as an echo with the
// server's time; an invitation of bob is told to the channel's operator (invite-notify).
TEST_F(Ircv3Server, AwayNotifyEchoesAndInviteNotify)
{
    ASSERT_TRUE(connectAndJoin("#a"));
    RawIrcClient bob(server.port());
    ASSERT_TRUE(bob.registerAs("bob", "#a"));
    ASSERT_TRUE(waitUntil([&] { return events.has("OnJoin bob #a"); }));
    bob.send("AWAY :gone fishing");
    ASSERT_TRUE(waitUntil([&] { return events.has("OnAwayChanged bob 1 [gone fishing]"); }));
    bob.send("AWAY");
    ASSERT_TRUE(waitUntil([&] { return events.has("OnAwayChanged bob 0 []"); }));

    QByteArray echoTime;
    irc->OnOwnEcho = [&](TIdIRC *s, const QByteArray &target, const QByteArray &text, bool) {
        if (target == "#a" && text == "echo me")
            echoTime = s->Tags().Value("time");
    };
    irc->SendPrivmsg("#a", "echo me");
    ASSERT_TRUE(waitUntil([&] { return !echoTime.isEmpty(); }));
    EXPECT_TRUE(QDateTime::fromString(QString::fromLatin1(echoTime), Qt::ISODateWithMs).isValid());

    RawIrcClient carol(server.port());
    ASSERT_TRUE(carol.registerAs("carol", QByteArray()));
    irc->SendMode("#a", "+io", "bob");
    ASSERT_TRUE(waitUntil([&] { return events.has("OnOp kivo #a bob"); }));
    bob.send("INVITE carol #a");
    ASSERT_TRUE(carol.waitFor("INVITE carol"));
    ASSERT_TRUE(waitUntil([&] { return events.has("OnInviteNotify bob carol #a"); }));
    EXPECT_FALSE(events.has("OnInvite bob #a")) << "an invitation of carol is none of ours";
}

// InspIRCd's channel history (mode +H) replays what was said before our join as a history
// batch, each line with the time it was said.
TEST(Ircv3History, TheReplayOnJoiningComesAsAHistoryBatch)
{
    if (!InspircdServer::isAvailable())
        GTEST_SKIP() << "inspircd is not installed";
    InspircdServer server;
    InspircdServer::Options options;
    options.extraConfig =
        "<module name=\"chanhistory\">\n<chanhistory maxlines=\"20\" prefixmsg=\"no\" bots=\"yes\">\n";
    ASSERT_TRUE(server.start(options)) << server.errorString().toStdString();
    RawIrcClient bob(server.port());
    ASSERT_TRUE(bob.registerAs("bob", "#h"));
    bob.send("MODE #h +H 10:1h");
    bob.send("PRIVMSG #h :said before");
    bob.send("PRIVMSG #h :said later");
    ASSERT_TRUE(bob.waitFor("MODE #h +H"));

    TIdIRC irc;
    IrcEventRecorder events(irc, {"OnReceive", "OnRaw"});
    irc.Host = QStringLiteral("127.0.0.1");
    irc.Port = server.port();
    irc.SetNick("kivo");
    irc.CapNegotiation = true;
    QByteArrayList replayed;
    irc.OnMessage = [&](TIdIRC *s, TIdIRCUser *u, TIdIRCChannel *, const QByteArray &text) {
        replayed.append(u->Nick + ' ' + text + ' ' + s->CurrentBatchType() + ' ' +
                        (s->Tags().Has("time") ? "timed" : "untimed"));
    };
    irc.Connect();
    ASSERT_TRUE(waitUntil([&] { return irc.State() == irsOnline; })) << events.dump().toStdString();
    irc.SendJoin("#h");
    ASSERT_TRUE(waitUntil([&] { return replayed.size() >= 2; }))
        << events.dump().toStdString() << server.output().toStdString();
    EXPECT_EQ(replayed,
              (QByteArrayList{"bob said before chathistory timed", "bob said later chathistory timed"}));
    const QByteArrayList batches = events.of("OnBatch");
    ASSERT_EQ(batches.size(), 2) << events.dump().toStdString();
    EXPECT_TRUE(batches[0].startsWith('+') && batches[0].endsWith(" chathistory #h"))
        << batches[0].toStdString();
    EXPECT_TRUE(batches[1].startsWith('-')) << batches[1].toStdString();
}

// Atheme's services linked to an InspIRCd, on loopback: InspIRCd hands SASL to the services,
// which know accounts and their certificate fingerprints. Run in the foreground, ended with
// the test.
class AthemeServices
{
public:
    ~AthemeServices()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    static QString binary() { return QStandardPaths::findExecutable(QStringLiteral("atheme-services")); }
    bool start(quint16 linkPort)
    {
        const QByteArray dir = QFile::encodeName(m_dir.path());
        QByteArray conf;
        for (const char *module :
             {"protocol/inspircd", "backend/opensex", "crypto/pbkdf2v2", "nickserv/main", "nickserv/register",
              "nickserv/identify", "nickserv/cert", "saslserv/main", "saslserv/plain", "saslserv/external"})
            conf += "loadmodule \"modules/" + QByteArray(module) + "\";\n";
        conf +=
            "serverinfo { name = \"services.kivo.test\"; desc = \"Kivo test services\"; numeric = \"00A\";\n"
            "  recontime = 1; netname = \"KivoNet\"; hidehostsuffix = \"users.kivo.test\";\n"
            "  adminname = \"admin\"; adminemail = \"admin@kivo.test\"; registeremail = "
            "\"noreply@kivo.test\";\n"
            "  loglevel = { error; info; admin; network; }; maxlogins = 5; maxusers = 5; mdlimit = 30;\n"
            "  emaillimit = 10; emailtime = 300; auth = none; casemapping = rfc1459; };\n";
        conf += "uplink \"irc.kivo.test\" { host = \"127.0.0.1\"; password = \"linkpw\"; port = " +
                QByteArray::number(linkPort) + "; };\n";
        conf += "nickserv { nick = \"NickServ\"; user = \"NickServ\"; host = \"services.kivo.test\";\n"
                "  real = \"Nickname Services\"; maxnicks = 5; expire = 30; };\n";
        conf += "saslserv { nick = \"SaslServ\"; user = \"SaslServ\"; host = \"services.kivo.test\";\n"
                "  real = \"SASL Authentication Agent\"; };\n";
        conf += "general { commit_interval = 5; flood_msgs = 0; ratelimit_uses = 0; ratelimit_period = 0;\n"
                "  uplink_sendq_limit = 1048576; language = \"en\"; };\n";
        conf += "logfile \"" + dir + "/atheme.log\" { error; info; admin; network; };\n";
        QFile f(m_dir.filePath(QStringLiteral("atheme.conf")));
        if (!f.open(QIODevice::WriteOnly) || f.write(conf) != conf.size())
            return false;
        f.close();
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(binary(),
                        {QStringLiteral("-n"), QStringLiteral("-c"), f.fileName(), QStringLiteral("-D"),
                         m_dir.path(), QStringLiteral("-l"), m_dir.filePath(QStringLiteral("run.log")),
                         QStringLiteral("-p"), m_dir.filePath(QStringLiteral("atheme.pid"))});
        return m_process.waitForStarted(10000);
    }
    QByteArray output() { return m_process.readAll(); }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};

// SASL against the real thing: an account registered with NickServ, the client certificate's
// fingerprint added to it, then a TLS connection showing that certificate logs in to the
// account (EXTERNAL) before the registration ends; PLAIN with the right and a wrong password.
TEST(Ircv3Sasl, ExternalWithTheClientCertificateAndPlainLogIn)
{
    if (!InspircdServer::isAvailable() || AthemeServices::binary().isEmpty())
        GTEST_SKIP() << "inspircd or atheme-services is not installed";
    QTemporaryDir keys;
    const QString pem = kivo::test::MakeClientPem(keys.path(), QStringLiteral("kivo"));
    ASSERT_FALSE(pem.isEmpty());

    const quint16 linkPort = kivo::test::NgircdServer::freePort();
    InspircdServer server;
    InspircdServer::Options options;
    options.tls = true;
    options.extraConfig =
        "<module name=\"spanningtree\">\n<module name=\"services_account\">\n<module name=\"sasl\">\n"
        "<module name=\"sslinfo\">\n<bind address=\"127.0.0.1\" port=\"" +
        QByteArray::number(linkPort) +
        "\" type=\"servers\">\n<link name=\"services.kivo.test\" ipaddr=\"127.0.0.1\" port=\"" +
        QByteArray::number(linkPort) +
        "\" allowmask=\"127.0.0.1\" sendpass=\"linkpw\" recvpass=\"linkpw\">\n"
        "<uline server=\"services.kivo.test\" silent=\"yes\">\n<sasl target=\"services.kivo.test\">\n";
    ASSERT_TRUE(server.start(options)) << server.errorString().toStdString();
    AthemeServices services;
    ASSERT_TRUE(services.start(linkPort));

    const auto client = [&](TIdIRC &irc) {
        irc.Host = QStringLiteral("127.0.0.1");
        irc.Port = server.tlsPort();
        irc.UseSSL = true;
        irc.SetNick("kivo");
        irc.CapNegotiation = true;
        irc.OnSslErrors = [](TIdIRC *, const QSslCertificate &, const QList<QSslError> &,
                             IrcTransport::SslAnswer answer) { answer(true); };
        QString error;
        QSslCertificate certificate;
        QSslKey key;
        EXPECT_TRUE(TIdIRC::ReadClientCertificate(pem, certificate, key, error)) << error.toStdString();
        irc.ClientCertificate = certificate;
        irc.ClientKey = key;
    };
    {
        TIdIRC irc;
        client(irc);
        QByteArrayList notices;
        irc.OnNotice = [&](TIdIRC *, TIdIRCUser *u, TIdIRCChannel *, const QByteArray &text) {
            if (u->Nick == "NickServ")
                notices.append(text);
        };
        irc.Connect();
        ASSERT_TRUE(waitUntil([&] { return irc.State() == irsOnline; }));
        // The services link up a moment after the server starts: ask until NickServ answers.
        QElapsedTimer asked;
        ASSERT_TRUE(waitUntil(
            [&] {
                if (notices.isEmpty() && (!asked.isValid() || asked.elapsed() > 500)) {
                    irc.SendPrivmsg("NickServ", "REGISTER s3cretpw kivo@kivo.test");
                    asked.start();
                }
                return notices.join('\n').contains("registered");
            },
            20000))
            << notices.join('\n').toStdString() << services.output().toStdString();
        irc.SendPrivmsg("NickServ", "CERT ADD");
        ASSERT_TRUE(waitUntil([&] { return notices.join('\n').contains("fingerprint"); }))
            << notices.join('\n').toStdString();
        irc.SendQuit("registered");
    }
    TIdIRC irc;
    IrcEventRecorder events(irc, {"OnReceive", "OnRaw"});
    client(irc);
    irc.SaslMechanism = "EXTERNAL";
    irc.Connect();
    ASSERT_TRUE(waitUntil([&] { return irc.State() == irsOnline; })) << events.dump().toStdString();
    EXPECT_EQ(irc.Account(), "kivo") << events.dump().toStdString();
    const QByteArrayList sent = events.of("OnSend");
    const qsizetype end = sent.indexOf("CAP END");
    ASSERT_GE(end, 0);
    EXPECT_TRUE(sent.mid(0, end).contains("AUTHENTICATE EXTERNAL"));
    EXPECT_TRUE(sent.mid(0, end).contains("AUTHENTICATE +"));
    irc.SendQuit("done");

    // PLAIN with the account's password, and with a wrong one: said once, and the registration
    // goes on without an account.
    for (const auto &[password, account] : {std::pair<QByteArray, QByteArray>{"s3cretpw", "kivo"},
                                            std::pair<QByteArray, QByteArray>{"wrong", ""}}) {
        TIdIRC plain;
        IrcEventRecorder plainEvents(plain, {"OnReceive", "OnRaw"});
        client(plain);
        plain.ClientCertificate.reset();
        plain.ClientKey.reset();
        plain.SaslMechanism = "PLAIN";
        plain.SaslAccount = "kivo";
        plain.SaslPassword = password;
        plain.Connect();
        ASSERT_TRUE(waitUntil([&] { return plain.State() == irsOnline; }))
            << plainEvents.dump().toStdString();
        EXPECT_EQ(plain.Account(), account) << plainEvents.dump().toStdString();
        EXPECT_EQ(plainEvents.linesStartingWith("OnNegotiationNote SASL authentication failed").size(),
                  account.isEmpty() ? 1 : 0)
            << plainEvents.dump().toStdString();
        plain.SendQuit("done");
    }
}

// ngircd offers multi-prefix; the registration with negotiation ends with the same welcome.
TEST(Ircv3Ngircd, NegotiatesMultiPrefixAndRegisters)
{
    kivo::test::NgircdServer ngircd;
    if (!kivo::test::NgircdServer::isAvailable())
        GTEST_SKIP() << "ngircd is not installed";
    ASSERT_TRUE(ngircd.start());
    TIdIRC irc;
    IrcEventRecorder events(irc, {"OnReceive", "OnRaw"});
    irc.Host = QStringLiteral("127.0.0.1");
    irc.Port = ngircd.port();
    irc.SetNick("kivo");
    irc.CapNegotiation = true;
    irc.Connect();
    ASSERT_TRUE(waitUntil([&] { return irc.State() == irsOnline; })) << events.dump().toStdString();
    EXPECT_EQ(irc.EnabledCaps(), QByteArrayList{"multi-prefix"});
    const QByteArrayList sent = events.of("OnSend");
    EXPECT_EQ(sent.mid(0, 2), (QByteArrayList{"CAP LS 302", "NICK kivo"}));
    EXPECT_TRUE(sent.contains("CAP REQ :multi-prefix"));
    EXPECT_TRUE(sent.contains("CAP END"));
}

} // namespace
