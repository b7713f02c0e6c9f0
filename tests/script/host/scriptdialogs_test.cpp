// The API's dialogs and hints go to the client: InputQuery hands back the edited value only when
// confirmed, SelectFolder the chosen folder, ForceHint hides the hint.
#include "scripthostfixture.h"
#include "support/qtprinters.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kivo::script::test {
namespace {

class ScriptDialogs : public ::testing::Test
{
protected:
    HostFixture f;
    QStringList run(const QByteArray &statements)
    {
        return f.run("var v: string;\nbegin\n" + statements + "\nend.", s("d"));
    }
};

TEST_F(ScriptDialogs, InputQueryConfirmedGivesTheValue)
{
    f.client.inputAnswer = s("edited");
    EXPECT_EQ(run("v := 'start';\nif InputQuery('Title', 'Name?', v) then writecon('yes ' + v) "
                  "else writecon('no ' + v);"),
              QStringList{s("yes edited")});
    EXPECT_EQ(f.client.calls, QStringList{s("InputQuery(Title, Name?, start)")});
}

TEST_F(ScriptDialogs, InputQueryCancelledKeepsTheValue)
{
    EXPECT_EQ(run("v := 'start';\nif InputQuery('Title', 'Name?', v) then writecon('yes ' + v) "
                  "else writecon('no ' + v);"),
              QStringList{s("no start")});
}

TEST_F(ScriptDialogs, SelectFolderAndForceHint)
{
    f.client.folderAnswer = s("/home/me/files");
    EXPECT_EQ(run("writecon(SelectFolder('Pick one'));\nForceHint;"), QStringList{s("/home/me/files")});
    EXPECT_EQ(f.client.calls, (QStringList{s("SelectFolder(Pick one)"), s("CancelHint()")}));
}

} // namespace
} // namespace kivo::script::test

namespace kivo::script::test {
namespace {

// A call shows itself in the status bar once it writes to the console or asks the client for
// something; one that only computes changes nothing but the final "Running events..".
TEST(ScriptCallStatus, ShownOnlyWhenTheCallCanRepaint)
{
    HostFixture f;
    ASSERT_TRUE(f.load("procedure quiet(a: string); begin if a = 'x' then ; end;\n"
                       "procedure loud(a: string); begin writecon(a); end;\nbegin end."));
    f.client.panels[4] = QStringLiteral("hint");
    f.client.statusChanges.clear();
    f.host->RaiseScriptEvent(QStringLiteral("quiet"), {QStringLiteral("y")}, true);
    EXPECT_EQ(f.client.statusChanges, QStringList{QStringLiteral("1: Compiler: Running events..")});
    f.client.statusChanges.clear();
    f.host->RaiseScriptEvent(QStringLiteral("loud"), {QStringLiteral("y")}, true);
    EXPECT_EQ(
        f.client.statusChanges,
        (QStringList{QStringLiteral("1: Compiler: Executing.."), QStringLiteral("4: Function name: loud"),
                     QStringLiteral("4: hint"), QStringLiteral("1: Compiler: Running events..")}));
}

// Without a script (a new user has no boot script) the client's events change nothing there.
TEST(ScriptCallStatus, NoScriptLeavesTheStatusBarAlone)
{
    HostFixture f;
    f.client.statusChanges.clear();
    f.host->RaiseScriptEvent(QStringLiteral("onConnect"), {QStringLiteral("y")}, true);
    EXPECT_FALSE(f.host->Call(QStringLiteral("OnServerLine"), {}));
    EXPECT_TRUE(f.client.statusChanges.isEmpty()) << f.client.statusChanges.join(u'|').toStdString();
}

} // namespace
} // namespace kivo::script::test
