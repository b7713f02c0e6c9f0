// The certificate decisions of a server window, without a socket: the question and what it
// says, the answer given later, the certificate remembered for host and port (in a file only
// its owner reads), taken silently while it stays the same, asked about again when it
// changed, and restore attempts that never ask.
#include "server/core/knowncertificates.h"
#include "server/support/servertest.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include <sys/stat.h>

using namespace kivo;
using namespace kivo::test;
using kivo::server::CertificateQuestion;
using kivo::server::ConnectionManager;
using kivo::server::KnownCertificates;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Two self-signed certificates for irc.example.net.
const char kFirstPem[] = R"(-----BEGIN CERTIFICATE-----
MIIBpzCCAU2gAwIBAgIUQ/gdIECDYhDMm8PBU8reSOn7j8kwCgYIKoZIzj0EAwIw
GjEYMBYGA1UEAwwPaXJjLmV4YW1wbGUubmV0MCAXDTI3MDEwNDE3MDcxM1oYDzIx
MjYxMjExMTcwNzEzWjAaMRgwFgYDVQQDDA9pcmMuZXhhbXBsZS5uZXQwWTATBgcq
hkjOPQIBBggqhkjOPQMBBwNCAAS11xSUqD3fYVcOLuyILKczLxh2HknvBKs64cdJ
4FBxfOB9/t2kflDJjX+xQwvvhUOJdd/b9n77q6GLhmY+ikWxo28wbTAdBgNVHQ4E
FgQU8AeD8GZKw8GM6ocaxkUcQtBZ3F8wHwYDVR0jBBgwFoAU8AeD8GZKw8GM6oca
xkUcQtBZ3F8wDwYDVR0TAQH/BAUwAwEB/zAaBgNVHREEEzARgg9pcmMuZXhhbXBs
ZS5uZXQwCgYIKoZIzj0EAwIDSAAwRQIhALQXujxlNQsMv/TJwiP3R/BgJ7VuYKdV
N/gzR7MX6+g0AiBtl5RJFtXoa0jD32ZRL2GsxlNiWZkiW/CHawS9E57rog==
-----END CERTIFICATE-----)";
const char kSecondPem[] = R"(-----BEGIN CERTIFICATE-----
MIIBpzCCAU2gAwIBAgIUGlIXWvi9sZ9IFPLZ9OsblNUQMpswCgYIKoZIzj0EAwIw
GjEYMBYGA1UEAwwPaXJjLmV4YW1wbGUubmV0MCAXDTI3MDEwNDE3MDcxM1oYDzIx
MjYxMjExMTcwNzEzWjAaMRgwFgYDVQQDDA9pcmMuZXhhbXBsZS5uZXQwWTATBgcq
hkjOPQIBBggqhkjOPQMBBwNCAAQqM5EohJlSBIfQ/OOJprzDIWmbWWToFa8vTTsX
AL42PrcD+Iy5V6yBGyUU6aKk/JuQcsfPq+GS+NrGZBydBrH0o28wbTAdBgNVHQ4E
FgQUYxQXivKreIKP46B02rC52HBkLg8wHwYDVR0jBBgwFoAUYxQXivKreIKP46B0
2rC52HBkLg8wDwYDVR0TAQH/BAUwAwEB/zAaBgNVHREEEzARgg9pcmMuZXhhbXBs
ZS5uZXQwCgYIKoZIzj0EAwIDSAAwRQIgav1bFC9ghlxZgoVLIYq6gCOmWLc3mUFm
5cwm4A97VqYCIQCrbZVYomfCRZ4qNLHDvSPVlfk0lAuJtzhDy4Eejpir+Q==
-----END CERTIFICATE-----)";

QSslCertificate certificate(const char *pem)
{
    return QSslCertificate(QByteArray(pem), QSsl::Pem);
}

const QList<QSslError> kSelfSigned{QSslError(QSslError::SelfSignedCertificate)};

class Certificates : public ServerWindowTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        session.dataFolder = folder.path();
        session.manualAccept = true;
        session.settings.dcc_autodetectip = false;
        session.create();
        session.win().UseSsl = true;
        session.win().IRC.Port = 6697;
        first = certificate(kFirstPem);
        second = certificate(kSecondPem);
        ASSERT_FALSE(first.isNull());
        ASSERT_FALSE(second.isNull());
    }
    // The TLS layer of the newest connection finds `errors` with `peer`: the answer the window
    // gives (nothing when it is still waiting for the user).
    std::optional<bool> offer(const QSslCertificate &peer, const QList<QSslError> &errors = kSelfSigned)
    {
        given = std::make_shared<std::optional<bool>>();
        session.transport()->onSslErrors(peer, errors, [answer = given](bool go) { *answer = go; });
        return *given;
    }
    // The connection comes up after an accepted certificate, and registers.
    void comeUp()
    {
        session.transport()->accept();
        session.recv(":irc.example.net 001 me :Welcome");
    }
    // The line goes; the restore attempt starts.
    void loseTheLine()
    {
        session.peerClose();
        session.clock->runDue();
    }
    int questions() const { return session.host.countStarting("certificate "); }
    QByteArray stored() const
    {
        return KnownCertificates(filePath()).find(QStringLiteral("irc.example.net"), 6697);
    }
    QString filePath() const { return folder.filePath(KnownCertificates::FileName()); }

    QTemporaryDir folder;
    QSslCertificate first, second;
    std::shared_ptr<std::optional<bool>> given; // the answer to the last offer, when it comes
};

TEST_F(Certificates, TheQuestionListsTheProblemsAndNoRemembersNothing)
{
    session.win().Connection().ConnectClick();
    const QList<QSslError> errors{QSslError(QSslError::SelfSignedCertificate),
                                  QSslError(QSslError::CertificateExpired)};
    EXPECT_EQ(offer(first, errors), false); // the default prompts answer no
    ASSERT_EQ(questions(), 1);
    const CertificateQuestion &q = session.host.lastCertificateQuestion;
    EXPECT_EQ(q.problems, (QStringList{QSslError(QSslError::SelfSignedCertificate).errorString(),
                                       QSslError(QSslError::CertificateExpired).errorString()}));
    EXPECT_FALSE(q.hostMismatch);
    EXPECT_FALSE(q.changed());
    const std::string text = q.PromptText().toStdString();
    EXPECT_THAT(text, HasSubstr("The certificate is not trusted:\r\n- " +
                                QSslError(QSslError::SelfSignedCertificate).errorString().toStdString()));
    EXPECT_THAT(text, HasSubstr("You received a certificate!\r\n\r\nFrom: CN=irc.example.net"));
    EXPECT_THAT(text, Not(HasSubstr("WARNING")));
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_FALSE(QFile::exists(filePath()));

    // Asked again at the next connection.
    session.win().Connection().ConnectClick();
    EXPECT_EQ(offer(first), false);
    EXPECT_EQ(questions(), 2);
}

TEST_F(Certificates, AHostNameMismatchIsAStrongWarning)
{
    session.win().Connection().ConnectClick();
    offer(first,
          {QSslError(QSslError::HostNameMismatch, first), QSslError(QSslError::SelfSignedCertificate)});
    const CertificateQuestion &q = session.host.lastCertificateQuestion;
    EXPECT_TRUE(q.hostMismatch);
    EXPECT_EQ(q.names, QStringList{QStringLiteral("irc.example.net")});
    EXPECT_THAT(
        q.PromptText().toStdString(),
        HasSubstr("WARNING: this certificate is not made for irc.example.net but for: irc.example.net."));
    EXPECT_TRUE(q.PromptText().startsWith(u"WARNING: this certificate is not made for"));
}

TEST_F(Certificates, YesIsRememberedInAPrivateFileAndTakenSilentlyAfterwards)
{
    session.host.deferAnswers = true;
    session.win().Connection().ConnectClick();
    EXPECT_EQ(offer(first), std::nullopt); // the connection waits for the user
    ASSERT_EQ(session.host.openCertificateQuestions.size(), 1);
    EXPECT_TRUE(stored().isEmpty());
    session.host.openCertificateQuestions.takeFirst()(true);
    EXPECT_EQ(*given, true);
    EXPECT_EQ(stored(), KnownCertificates::Digest(first));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(filePath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    comeUp();
    ASSERT_TRUE(session.win().IRC.Connected());
    const int asked = questions();

    // A restore attempt, a new connection and a new window with the same data folder: no
    // question.
    loseTheLine();
    EXPECT_EQ(offer(first), true);
    comeUp();
    session.win().Connection().ConnectClick();
    EXPECT_EQ(offer(first), true);
    session.create();
    session.win().UseSsl = true;
    session.win().IRC.Port = 6697;
    session.win().Connection().ConnectClick();
    EXPECT_EQ(offer(first), true);
    EXPECT_EQ(questions(), asked);
    // Another port of the same host is another server.
    session.win().IRC.Port = 7000;
    session.win().Connection().ConnectClick();
    EXPECT_EQ(offer(first), std::nullopt);
    EXPECT_EQ(questions(), asked + 1);
}

TEST_F(Certificates, AChangedCertificateAsksAgainSayingSo)
{
    session.host.certificateAnswer = true;
    session.win().Connection().ConnectClick();
    ASSERT_EQ(offer(first), true);
    session.win().Connection().ConnectClick();
    EXPECT_EQ(offer(second), true);
    ASSERT_EQ(questions(), 2);
    const CertificateQuestion &q = session.host.lastCertificateQuestion;
    EXPECT_TRUE(q.changed());
    EXPECT_EQ(q.acceptedFingerprint, kivo::server::FingerprintText(KnownCertificates::Digest(first)));
    EXPECT_TRUE(q.PromptText().startsWith(u"WARNING: the server's certificate CHANGED since you accepted one "
                                          u"for irc.example.net:6697."));
    // The new one replaces the old.
    EXPECT_EQ(stored(), KnownCertificates::Digest(second));
}

// A restore attempt asks nobody: a certificate that is not the accepted one ends the restore
// with a line, and no further attempt follows.
TEST_F(Certificates, ARestoreRefusesACertificateThatIsNotTheAcceptedOne)
{
    const struct
    {
        const char *name;
        bool acceptedBefore; // the first certificate was accepted at the first connection
        const char *says;
    } cases[] = {
        {"changed", true, "is not the one accepted before"},
        {"never_accepted", false, "was never accepted"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(filePath());
        session.create();
        session.win().UseSsl = true;
        session.win().IRC.Port = 6697;
        session.win().Connection().ConnectClick();
        session.host.certificateAnswer = true;
        if (c.acceptedBefore) {
            ASSERT_EQ(offer(first), true);
        } // else a certificate the TLS layer trusted
        comeUp();
        session.host.certificateAnswer = false;
        const int asked = questions();
        const int opened = session.transport()->openCount;
        loseTheLine();
        EXPECT_EQ(offer(second), false);
        EXPECT_EQ(questions(), asked);
        const QByteArray line = QByteArray("[CONNECTION]: The certificate of irc.example.net:6697 ") +
                                c.says + ": the connection is not restored. Connect again to look at it.";
        EXPECT_THAT(session.serverLines(), Contains(line));
        EXPECT_THAT(session.console.lines, Contains(line));
        session.transport()->refuse(QStringLiteral("The certificate was refused"));
        session.clock->advance(ConnectionManager::kMaxRetryGapMs);
        EXPECT_EQ(session.transport()->openCount, opened + 1) << "one attempt, no more";
        EXPECT_TRUE(session.win().Connection().ConnectEnabled());
        EXPECT_EQ(stored(), c.acceptedBefore ? KnownCertificates::Digest(first) : QByteArray());
    }
}

TEST_F(Certificates, AnAnswerAfterTheWindowWentDoesNothing)
{
    session.host.deferAnswers = true;
    session.win().Connection().ConnectClick();
    offer(first);
    ASSERT_EQ(session.host.openCertificateQuestions.size(), 1);
    session.server.reset();
    session.host.openCertificateQuestions.takeFirst()(true);
    EXPECT_TRUE(stored().isEmpty());
}

TEST(KnownCertificatesFile, KeepsOtherEntriesAndIgnoresBadOnes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(KnownCertificates::FileName());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[certificates]\nother.example:6697=" + QByteArray(64, 'a') + "\nbad.example:6697=xyz\n");
    f.close();
    KnownCertificates known(path);
    EXPECT_EQ(known.find(QStringLiteral("OTHER.example"), 6697), QByteArray(32, char(0xaa)));
    EXPECT_TRUE(known.find(QStringLiteral("bad.example"), 6697).isEmpty());
    ASSERT_TRUE(known.remember(QStringLiteral("irc.example.net"), 6697, QByteArray(32, char(1))));
    EXPECT_EQ(KnownCertificates(path).find(QStringLiteral("irc.example.net"), 6697), QByteArray(32, char(1)));
    EXPECT_EQ(KnownCertificates(path).find(QStringLiteral("other.example"), 6697),
              QByteArray(32, char(0xaa)));
    // Without a file a decision lasts as long as the object.
    KnownCertificates memory;
    ASSERT_TRUE(memory.remember(QStringLiteral("a.example"), 1, QByteArray(32, char(2))));
    EXPECT_EQ(memory.find(QStringLiteral("a.example"), 1), QByteArray(32, char(2)));
}

} // namespace
