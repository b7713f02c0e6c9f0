#include "support/ngircdserver.h"
#include "support/tempdatadir.h"
#include "support/wait.h"

#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>

#include <gtest/gtest.h>

using kivo::test::NgircdServer;

namespace {

// Registers a raw client and returns every line read until `until` shows up (or time runs out).
QByteArray registerAndRead(QTcpSocket &s, const QByteArray &pass, const QByteArray &until,
                           const QByteArray &nick = "fixture")
{
    if (!pass.isEmpty())
        s.write("PASS " + pass + "\r\n");
    s.write("NICK " + nick + "\r\nUSER fixture 0 * :fixture\r\n");
    QByteArray seen;
    kivo::test::waitUntil([&] {
        seen += s.readAll();
        return seen.contains(until);
    });
    return seen;
}

} // namespace

TEST(NgircdFixture, PlainServerWelcomesAClientAndChecksThePassword)
{
    NgircdServer server;
    ASSERT_TRUE(server.start({.password = "sekrit"})) << server.errorString().toStdString();

    QTcpSocket good;
    good.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(kivo::test::waitUntil([&] { return good.state() == QAbstractSocket::ConnectedState; }));
    EXPECT_TRUE(registerAndRead(good, "sekrit", " 001 ").contains(" 001 fixture "));

    QTcpSocket bad;
    bad.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(kivo::test::waitUntil([&] { return bad.state() == QAbstractSocket::ConnectedState; }));
    // Another nick is used because the first client is still connected as "fixture".
    const QByteArray refused = registerAndRead(bad, "wrong", "Bad password", "intruder");
    EXPECT_TRUE(refused.startsWith("ERROR")) << refused.toStdString();
}

TEST(NgircdFixture, TlsPortSpeaksTlsWithTheTestCertificate)
{
    NgircdServer server;
    ASSERT_TRUE(server.start({.tls = true})) << server.errorString().toStdString();

    QSslSocket s;
    QSslConfiguration conf = s.sslConfiguration();
    conf.addCaCertificate(server.certificate());
    s.setSslConfiguration(conf);
    s.connectToHostEncrypted(QStringLiteral("127.0.0.1"), server.tlsPort());
    ASSERT_TRUE(kivo::test::waitUntil([&] { return s.isEncrypted(); })) << s.errorString().toStdString();
    EXPECT_TRUE(registerAndRead(s, {}, " 001 ").contains(" 001 fixture "));
}

TEST(TempDataDir, PointsAppDataAtAFreshFolderAndRestoresIt)
{
    const QByteArray before = qgetenv("APPDATA");
    {
        // The inner scope destroys the folder object before APPDATA is compared with its earlier
        // value.
        kivo::test::TempDataDir dir;
        EXPECT_EQ(qgetenv("APPDATA"), QFile::encodeName(dir.path()));
        dir.writeFile(QStringLiteral("Kivo.ini"), "[general]\nnick=me\n");
        EXPECT_EQ(dir.readFile(QStringLiteral("Kivo.ini")), QByteArray("[general]\nnick=me\n"));
    }
    EXPECT_EQ(qgetenv("APPDATA"), before);
}
