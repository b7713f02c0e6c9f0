// The remote console's words typed in a server window connected to a real ngircd: whatever
// their form, none reaches the server (the tap between them sees every byte it received).
#include "app/core/serverconnections.h"

#include "mainformfixture.h"
#include "support/ngircdserver.h"
#include "support/tcptap.h"
#include "support/wait.h"

#include "conversation/core/tchatwin.h"
#include "server/core/tservwin.h"

#include <gmock/gmock.h>

namespace kivo {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using RconWordsTest = test::MainFormWithNgircd;

TEST_F(RconWordsTest, NoFormOfTheRconWordsReachesTheServer)
{
    auto form = makeForm();
    ASSERT_TRUE(form->Create());
    form->Settings().nick = QStringLiteral("kivotest");
    form->Settings().silentupdate = true;
    ServerConnections sessions(*form);
    test::TcpTap tap(QHostAddress::LocalHost, server.port());

    form->ExecuteConsoleCommand(QStringLiteral("/SERVER 127.0.0.1:") + QString::number(tap.port()));
    ASSERT_EQ(sessions.servers().windows().size(), 1u);
    server::TservWin &window = *sessions.servers().windows().front();
    KIVO_TRY_VERIFY(tap.received().contains(" 001 kivotest "));

    for (const char *line :
         {"/RCON ENABLE alice s3cretpw", "/rcon", "/RCON ENABLE alice", "/RCON enable alice \"s3cretpw two\"",
          "/RCON DISABLE", "/Rcon status", "/LANGMODULE"})
        window.InputEnter(QString::fromLatin1(line));
    // A word nobody knows goes to the server as a raw line; its answer shows that the server
    // has read everything typed before it.
    window.InputEnter(QStringLiteral("/KIVOMARKER"));
    KIVO_TRY_VERIFY(tap.received().contains("KIVOMARKER :Unknown command"));

    const std::string sent = tap.sent().toStdString();
    EXPECT_THAT(sent, HasSubstr("KIVOMARKER"));
    EXPECT_THAT(sent, Not(HasSubstr("RCON")));
    EXPECT_THAT(sent, Not(HasSubstr("rcon")));
    EXPECT_THAT(sent, Not(HasSubstr("s3cretpw")));
    EXPECT_THAT(sent, Not(HasSubstr("LANGMODULE")));
    EXPECT_TRUE(form->Console().Lines().contains(QStringLiteral("RCON: Syntax error.")));
    // Nor does the input history keep the password.
    for (const QByteArray &entry : window.History.Entries())
        EXPECT_FALSE(entry.contains("s3cretpw")) << entry.toStdString();
}

} // namespace
} // namespace kivo
