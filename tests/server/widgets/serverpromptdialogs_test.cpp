// The server window's questions as dialogs: their texts, their default answers, and what each
// answer hands back to the window.
#include "server/support/servertest.h"
#include "server/widgets/serverpromptdialogs.h"
#include "server/widgets/shots.h"
#include "support/grab.h"

#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace kivo::test {
namespace {

using kivo::server::CertificateInfo;
using kivo::server::ServerPromptDialogs;

CertificateInfo sampleCertificate()
{
    CertificateInfo info;
    info.issuer = QStringLiteral("CN=Example CA, O=Example");
    info.subject = QStringLiteral("CN=irc.example.net");
    info.validFrom = QDateTime(QDate(2024, 1, 2), QTime(0, 0));
    info.validUntil = QDateTime(QDate(2026, 3, 4), QTime(0, 0));
    info.sha256Fingerprint = QStringLiteral("AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89:"
                                            "AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89");
    return info;
}

// With KIVO_GRAB_DIR set, a picture of the box for a look by eye.
void grab(QWidget &w, const QString &name)
{
    if (const QString folder = grabFolder(); !folder.isEmpty())
        saveGrab(w, folder, name);
}

// Shows the dialog and presses a key on it, as the user would in the modal loop.
std::function<void(QDialog &)> pressKey(Qt::Key key)
{
    return [key](QDialog &dialog) {
        dialog.show();
        QTest::keyClick(&dialog, key);
    };
}

class Prompts : public ServerWindowTest
{
protected:
    void SetUp() override { session.create(); }
    QWidget parent;
    ServerPromptDialogs prompts{&parent};
};

kivo::server::CertificateQuestion sampleQuestion()
{
    kivo::server::CertificateQuestion q;
    q.certificate = sampleCertificate();
    q.host = QStringLiteral("irc.example.net");
    q.port = 6697;
    q.problems = {QSslError(QSslError::SelfSignedCertificate).errorString()};
    q.names = {QStringLiteral("irc.example.net")};
    return q;
}

TEST_F(Prompts, CertificateQuestionShowsTheFingerprintAndDefaultsToNo)
{
    const auto box = ServerPromptDialogs::certificateQuestion(nullptr, sampleQuestion());
    EXPECT_EQ(box->windowTitle(), "Accept X509 Certificate for SSL?");
    EXPECT_EQ(box->icon(), QMessageBox::Information);
    EXPECT_THAT(box->text().toStdString(),
                ::testing::HasSubstr("The certificate is not trusted:\n- The certificate is self-signed"));
    EXPECT_THAT(box->text().toStdString(), ::testing::HasSubstr("Certificate fingerprint:\nAB:CD:EF:01"));
    EXPECT_THAT(box->text().toStdString(), ::testing::HasSubstr("From: CN=Example CA, O=Example\n"));
    EXPECT_THAT(box->text().toStdString(), ::testing::HasSubstr("Subject: CN=irc.example.netValid from: "));
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
    box->show();
    saveShot(*box, QStringLiteral("certificate_question"));
    grab(*box, QStringLiteral("certificate_question"));

    const struct
    {
        const char *name;
        std::function<void(QDialog &)> run;
        bool accepted;
    } cases[] = {
        {"enter_takes_the_default", pressKey(Qt::Key_Return), false},
        {"escape_is_no", pressKey(Qt::Key_Escape), false},
        {"closed_without_answer", [](QDialog &) {}, false},
        {"yes", [](QDialog &d) { static_cast<QMessageBox &>(d).button(QMessageBox::Yes)->click(); }, true},
    };
    for (const auto &c : cases) {
        prompts.Open = c.run;
        std::optional<bool> answer;
        prompts.askCertificate(session.win(), sampleQuestion(), [&answer](bool yes) { answer = yes; });
        if (!answer) {
            // Not answered yet: the box is still open, and closing it means no.
            QMessageBox *open = parent.findChild<QMessageBox *>();
            ASSERT_NE(open, nullptr) << c.name;
            open->reject();
        }
        EXPECT_EQ(answer, c.accepted) << c.name;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A changed certificate and one made for another host: a warning box that says so first.
TEST_F(Prompts, CertificateWarnings)
{
    const struct
    {
        const char *name;
        bool changed;
        bool mismatch;
        const char *first; // the text starts so
    } cases[] = {
        {"changed", true, false,
         "WARNING: the server's certificate CHANGED since you accepted one for "
         "irc.example.net:6697.\nAccepted before:\n01:02"},
        {"other_host", false, true,
         "WARNING: this certificate is not made for irc.example.net but for: "
         "irc.example.net, other.example.net."},
    };
    for (const auto &c : cases) {
        kivo::server::CertificateQuestion q = sampleQuestion();
        if (c.changed)
            q.acceptedFingerprint = QStringLiteral("01:02:03");
        if (c.mismatch) {
            q.hostMismatch = true;
            q.names << QStringLiteral("other.example.net");
            q.problems.prepend(QSslError(QSslError::HostNameMismatch).errorString());
        }
        const auto box = ServerPromptDialogs::certificateQuestion(nullptr, q);
        EXPECT_EQ(box->icon(), QMessageBox::Warning) << c.name;
        EXPECT_TRUE(box->text().startsWith(QString::fromUtf8(c.first)))
            << c.name << box->text().toStdString();
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No)) << c.name;
        EXPECT_THAT(box->informativeText().toStdString(),
                    ::testing::HasSubstr("The certificate is not trusted:\n- "))
            << c.name;
        EXPECT_THAT(box->informativeText().toStdString(), ::testing::HasSubstr("You received a certificate!"))
            << c.name;
        box->show();
        saveShot(*box, QStringLiteral("certificate_") + QString::fromUtf8(c.name));
        grab(*box, QStringLiteral("certificate_") + QString::fromUtf8(c.name));
    }
}

TEST_F(Prompts, CertificateBoxHasOnlyOk)
{
    const auto box = ServerPromptDialogs::certificateBox(nullptr, sampleCertificate());
    EXPECT_EQ(box->windowTitle(), "X509 Certificate for SSL");
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    EXPECT_EQ(box->icon(), QMessageBox::Information);
}

TEST_F(Prompts, NewNickAnswers)
{
    const auto dialog = ServerPromptDialogs::newNickDialog(nullptr, QStringLiteral("me"));
    EXPECT_EQ(dialog->windowTitle(), "Nick is in use");
    EXPECT_EQ(dialog->labelText(), "New nickname:");
    EXPECT_EQ(dialog->textValue(), "me");
    dialog->show();
    saveShot(*dialog, QStringLiteral("new_nick"));

    const struct
    {
        const char *name;
        QString typed;
        bool ok;
        bool answered;
        QByteArray nick;
    } cases[] = {
        {"ok_takes_the_new_nick", QStringLiteral("me2"), true, true, "me2"},
        {"cancel_keeps_the_nick", QStringLiteral("me2"), false, false, "me"},
        {"empty_answer_keeps_the_nick", QStringLiteral("  "), true, false, "me"},
    };
    for (const auto &c : cases) {
        prompts.Open = [&c](QDialog &d) {
            auto &input = static_cast<QInputDialog &>(d);
            input.setTextValue(c.typed);
            c.ok ? input.accept() : input.reject();
        };
        bool called = false;
        std::optional<QByteArray> got;
        prompts.askNewNick(session.win(), "me", [&](std::optional<QByteArray> nick) {
            called = true;
            got = nick;
        });
        EXPECT_TRUE(called) << c.name;
        EXPECT_EQ(got.has_value(), c.answered) << c.name;
        EXPECT_EQ(got.value_or("me"), c.nick) << c.name;
    }
}

TEST_F(Prompts, InviteAndNetworkUpdateTexts)
{
    const auto invite = ServerPromptDialogs::inviteQuestion(nullptr, QStringLiteral("#kivo"));
    EXPECT_EQ(invite->windowTitle(), "Invite to join #kivo");
    EXPECT_EQ(invite->text(), "Do you wish to auto-join #kivo");
    prompts.Open = [](QDialog &d) { static_cast<QMessageBox &>(d).button(QMessageBox::Yes)->click(); };
    bool joined = false;
    prompts.askInvite(session.win(), "#kivo", [&](bool join) { joined = join; });
    EXPECT_TRUE(joined);

    for (bool isNew : {true, false}) {
        const auto dialog = ServerPromptDialogs::networkUpdateDialog(
            nullptr, isNew, QStringLiteral("ExampleNet"), QStringLiteral("irc.example.net"));
        EXPECT_EQ(dialog->windowTitle(), "New host configuration detected!");
        QStringList labels;
        for (const QLabel *l : dialog->findChildren<QLabel *>())
            labels << l->text();
        EXPECT_EQ(labels, (QStringList{"You are about to configure the following network:", "ExampleNet",
                                       "Adding this server: ", "irc.example.net",
                                       isNew ? "* This is a new network or host"
                                             : "* This is a update in the networkname"}));
        dialog->show();
        saveShot(*dialog, isNew ? QStringLiteral("network_new") : QStringLiteral("network_update"));
    }
    kivo::server::NetworkUpdateQuestion question{true, "ExampleNet", "irc.example.net"};
    std::optional<bool> answer;
    prompts.Open = [](QDialog &d) {
        d.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    };
    prompts.askNetworkUpdate(session.win(), question, [&answer](bool ok) { answer = ok; });
    EXPECT_EQ(answer, true);
    prompts.Open = pressKey(Qt::Key_Escape);
    prompts.askNetworkUpdate(session.win(), question, [&answer](bool ok) { answer = ok; });
    EXPECT_EQ(answer, false);
    // Opened, the question returns at once; the answer comes when the dialog finishes.
    prompts.Open = [](QDialog &d) { d.open(); };
    answer.reset();
    prompts.askNetworkUpdate(session.win(), question, [&answer](bool ok) { answer = ok; });
    EXPECT_EQ(answer, std::nullopt);
    QDialog *open = nullptr;
    for (QDialog *d : parent.findChildren<QDialog *>()) {
        if (d->isVisible())
            open = d;
    }
    ASSERT_NE(open, nullptr);
    open->accept();
    EXPECT_EQ(answer, true);
}

TEST_F(Prompts, LinkQuestionDefaultsToNo)
{
    kivo::server::LinkQuestion q;
    q.link = QStringLiteral("irc://irc.elsewhere.example:+6697/help,#offtopic");
    q.host = QStringLiteral("irc.elsewhere.example");
    q.port = 6697;
    q.ssl = true;
    q.newServer = true;
    q.channels = {QStringLiteral("#help"), QStringLiteral("#offtopic")};
    const auto box = ServerPromptDialogs::linkQuestion(nullptr, q);
    EXPECT_EQ(box->windowTitle(), "Follow IRC link?");
    EXPECT_EQ(box->text(), q.PromptText().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
    box->show();
    grab(*box, QStringLiteral("link_question"));

    const struct
    {
        const char *name;
        std::function<void(QDialog &)> open;
        bool follow;
    } cases[] = {
        {"enter_takes_the_default", pressKey(Qt::Key_Return), false},
        {"escape_is_no", pressKey(Qt::Key_Escape), false},
        {"yes", [](QDialog &d) { static_cast<QMessageBox &>(d).button(QMessageBox::Yes)->click(); }, true},
    };
    for (const auto &c : cases) {
        prompts.Open = c.open;
        std::optional<bool> answer;
        prompts.askLink(q, [&answer](bool follow) { answer = follow; });
        EXPECT_EQ(answer, c.follow) << c.name;
    }
}

TEST_F(Prompts, ServerParamsListsTheEntriesInOrder)
{
    session.connect();
    RECV(":irc.example.net 005 me CHANTYPES=# EXCEPTS PREFIX=(qaohv)~&@%+ NETWORK=Example :are supported");
    const auto dialog = ServerPromptDialogs::serverParamsDialog(nullptr, session.win().ServerParams, false);
    EXPECT_EQ(dialog->windowTitle(), "Server Parameters");
    const QTreeWidget *list = dialog->findChild<QTreeWidget *>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->headerItem()->text(0), "Parameter");
    EXPECT_EQ(list->headerItem()->text(1), "Value");
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows << list->topLevelItem(i)->text(0) + u'=' + list->topLevelItem(i)->text(1);
    EXPECT_EQ(rows, (QStringList{"CHANTYPES=#", "*_PREFIXM=qaohv", "*_PREFIXC=~&@%+", "PREFIX=(qaohv)~&@%+",
                                 "NETWORK=Example"}));
    const QPushButton *close = dialog->findChild<QPushButton *>();
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), "&Close");
    dialog->show();
    saveShot(*dialog, QStringLiteral("server_params"));
}

// The questions that received lines raise are open dialogs, not modal loops: while one waits
// for the user, the connection answers every PING; the answer acts when it comes.
class OpenQuestions : public Prompts
{
protected:
    void SetUp() override
    {
        Prompts::SetUp();
        session.win().SetPrompts(&prompts);
    }
    void TearDown() override
    {
        session.win().SetPrompts(nullptr);
        Prompts::TearDown();
    }
    // 30 seconds of server PINGs, five seconds apart: each is answered at once.
    void pingsAnswered()
    {
        for (int i = 0; i < 6; ++i) {
            session.clock->advance(5000);
            const QByteArray token = "t" + QByteArray::number(i);
            RECV("PING :" + token);
            EXPECT_THAT(session.takeSent(), ::testing::Contains("PONG :" + token));
        }
    }
    template<class T> QList<T *> openDialogs() const
    {
        QList<T *> open;
        for (T *d : parent.findChildren<T *>()) {
            if (d->isVisible())
                open << d;
        }
        return open;
    }
};

TEST_F(OpenQuestions, AnInvitationWaitsWhileLinesFlow)
{
    session.connect();
    session.takeSent();
    RECV(":bob!b@h INVITE me #kivo");
    RECV(":bob!b@h INVITE me #KIVO"); // one question per channel
    RECV(":bob!b@h INVITE me #other");
    ASSERT_EQ(openDialogs<QMessageBox>().size(), 2);
    saveShot(*openDialogs<QMessageBox>().first(), QStringLiteral("invite_open"));
    pingsAnswered();
    for (QMessageBox *box : openDialogs<QMessageBox>()) {
        const bool yes = box->windowTitle().endsWith(u"#kivo");
        box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
    }
    EXPECT_EQ(session.takeSent(), QByteArrayList{"JOIN #kivo"});
    EXPECT_TRUE(openDialogs<QMessageBox>().isEmpty());
    // Answered: the channel may be asked about again.
    RECV(":bob!b@h INVITE me #kivo");
    EXPECT_EQ(openDialogs<QMessageBox>().size(), 1);
}

TEST_F(OpenQuestions, AnInvitationAnsweredAfterTheLineWentJoinsNothing)
{
    session.connect();
    RECV(":bob!b@h INVITE me #kivo");
    ASSERT_EQ(openDialogs<QMessageBox>().size(), 1);
    session.peerClose();
    session.takeSent();
    openDialogs<QMessageBox>().first()->button(QMessageBox::Yes)->click();
    EXPECT_THAT(session.takeSent(), ::testing::Not(::testing::Contains(QByteArray("JOIN #kivo"))));
}

TEST_F(OpenQuestions, ANickInUseDuringRegistrationWaitsWhileLinesFlow)
{
    session.win().Connection().ConnectClick();
    RECV(":irc.example.net 433 * me :Nickname is already in use");
    RECV(":irc.example.net 433 * me_ :Nickname is already in use");
    ASSERT_EQ(openDialogs<QInputDialog>().size(), 1);
    session.takeSent();
    pingsAnswered();
    EXPECT_TRUE(session.win().IRC.Connected());
    QInputDialog *dialog = openDialogs<QInputDialog>().first();
    dialog->setTextValue(QStringLiteral("third"));
    dialog->accept();
    EXPECT_THAT(session.takeSent(), ::testing::Contains(QByteArray("NICK third")));
    RECV(":irc.example.net 001 third :Welcome to the Example IRC Network, third");
    EXPECT_EQ(session.win().IRC.CurrentNick(), "third");
}

} // namespace
} // namespace kivo::test
