// Script objects the API hands out or scripts make without forms: ObjectConvert and its
// confirmation rule, TMenuItem over the script menus, TTimer, the channel nick-list queries and
// the hint timing calls.
#include "scripthostfixture.h"
#include "support/qtprinters.h"
#include "support/wait.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace kivo::script;
using namespace kivo::script::test;
using ::testing::Contains;
using ::testing::ElementsAre;

// The tests drive the host from both sides: scripts act on menus, timers and windows, and the C++
// code then looks at the host's menu tree, the console lines and the calls recorded by f.client.
// Handles are pasted into the script text as numbers, because that is how a script receives them.
class Objects : public ::testing::Test
{
protected:
    HostFixture f;

    // Routines come before the main block, so a handler named there with @ is already declared.
    // The var line is left out when there are no variables, since var with nothing after it does
    // not parse.
    QStringList run(const QByteArray &vars, const QByteArray &statements, const QByteArray &routines = {})
    {
        return f.run(routines + (vars.isEmpty() ? QByteArray() : "var " + vars + "\n") + "begin\n" +
                         statements + "\nend.",
                     s("objects"));
    }
    QByteArray number(std::int32_t handle) const { return QByteArray::number(handle); }
};

TEST_F(Objects, NickListQueriesCheckForAChannelWindow)
{
    f.client.selectedNick = "@alice";
    f.client.hoverNick = "+bob";
    const QByteArray channel = f.handle(f.channel).toUtf8();
    const QByteArray server = f.handle(f.server).toUtf8();
    // Both queries are tried on a window that is no channel or does not exist. Each writes a line
    // naming the function and returns an empty string, so the script goes on and prints [].
    EXPECT_EQ(run("", "writecon('[' + GetNickFromChannel(" + channel +
                          ") + ']');\n"
                          "writecon('[' + GetHoverNickFromChannel(" +
                          channel +
                          ") + ']');\n"
                          "writecon('[' + GetNickFromChannel(" +
                          server +
                          ") + ']');\n"
                          "writecon('[' + GetHoverNickFromChannel(999) + ']');"),
              (QStringList{s("[@alice]"), s("[+bob]"), s("[GetNickFromChannel]: Invalid Window Handle."),
                           s("[]"), s("[GetHoverNickFromChannel]: Invalid Window Handle."), s("[]")}));
    // Only the two valid handles reach the client: the window is checked before the client is
    // asked.
    EXPECT_EQ(f.client.calls, (QStringList{s("SelectedNick(") + f.handle(f.channel) + u')',
                                           s("HoverNick(") + f.handle(f.channel) + u')'}));
}

TEST_F(Objects, HintTimesGoToTheClient)
{
    // A negative time is raised to 0 before it reaches the client, so -5 arrives as 0, while 250
    // and 4000 pass unchanged.
    run("", "ModifyToolTipWait(250); ModifyToolTipHideWait(4000); ModifyToolTipWait(-5);");
    EXPECT_EQ(f.client.calls,
              (QStringList{s("SetHintWait(250)"), s("SetHintHideWait(4000)"), s("SetHintWait(0)")}));
}

// ObjectConvert on the main script menu's handle, under each setting and answer.
TEST_F(Objects, ObjectConvertFollowsTheAdvancedScriptingRule)
{
    const std::int32_t menu = f.host->Menus().MainMenu();
    // The question shows the handle in hexadecimal and the class of the object it names, so the
    // user is asked about TMenuItem and not about a bare number.
    const QString asked = s("ConfirmObjectConversion(") + QString::number(menu, 16) + s(", TMenuItem)");
    const QString enable = s("[ObjectConvert]: Requires Advanced Scripting Functions to be enabled.");
    const QString confirm = s("[ObjectConvert]: Requires Advanced Scripting Functions to be confirmed.");
    // The two settings decide whether a question is asked at all; yes and makeDefault are the
    // answer the client gives if it is. The number of questions tells a remembered answer from a
    // repeated one, as the console lines are the same for both.
    struct Case
    {
        const char *name;
        bool advanced;
        bool confirmFirst;
        bool yes;
        bool makeDefault;
        QStringList lines; // of two conversions in a row
        int questions;
    };
    // With advanced scripting off, the refusal comes before any question, even though the answer
    // would be yes. An answer made the default covers the second conversion too, whether it was
    // yes or no, so the count drops from 2 to 1.
    const Case cases[] = {
        {"advanced scripting off", false, true, true, false, {enable, s("nil"), enable, s("nil")}, 0},
        {"no confirmation wanted", true, false, false, false, {s("Script&menu"), s("Script&menu")}, 0},
        {"confirmed each time", true, true, true, false, {s("Script&menu"), s("Script&menu")}, 2},
        {"refused each time", true, true, false, false, {confirm, s("nil"), confirm, s("nil")}, 2},
        {"yes made the default", true, true, true, true, {s("Script&menu"), s("Script&menu")}, 1},
        {"no made the default", true, true, false, true, {confirm, s("nil"), confirm, s("nil")}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        f.config.advancedscript = c.advanced;
        f.config.confirmadvanced = c.confirmFirst;
        f.client.convertYes = c.yes;
        f.client.convertMakeDefault = c.makeDefault;
        // A refused conversion returns nil and does not stop the script, so the statement can test
        // for it and write a line in both cases.
        const QByteArray once = "o := ObjectConvert(" + number(menu) +
                                ");\nif o = nil then writecon('nil') else writecon(TMenuItem(o).Caption);\n";
        EXPECT_EQ(run("o: TObject;", once + once), c.lines);
        // The expected numbers are for this case alone, not running totals over the table.
        EXPECT_EQ(f.client.calls.count(asked), c.questions);
    }
}

TEST_F(Objects, ARememberedChoiceIsForgottenByTheNextLoad)
{
    f.config.advancedscript = true;
    f.client.convertYes = false;
    // The answer is no and is made the default, so it is a refusal that gets remembered.
    f.client.convertMakeDefault = true;
    const QByteArray statement =
        "if ObjectConvert(" + number(f.host->Menus().MainMenu()) + ") = nil then writecon('nil');";
    run("", statement);
    run("", statement); // a new load: asked again
    EXPECT_EQ(f.client.calls.filter(s("ConfirmObjectConversion")).size(), 1);
    f.client.calls.clear();
    // Another script is loaded in between, and then the first one again. The question comes back
    // once, which shows that the remembered refusal did not survive the load.
    f.run("begin end.", s("other"));
    EXPECT_EQ(run("", statement),
              (QStringList{s("[ObjectConvert]: Requires Advanced Scripting Functions to be confirmed."),
                           s("nil")}));
    EXPECT_EQ(f.client.calls.filter(s("ConfirmObjectConversion")).size(), 1);
}

TEST_F(Objects, HandlesThatNameNothingConvertToNil)
{
    // The user agrees to the conversion, so a nil below comes from the handle and not from a
    // refusal.
    f.config.advancedscript = true;
    f.client.convertYes = true;
    // A number that names nothing is never taken for an address; a window without a shown frame
    // (no forms here) is nothing either.
    for (const QByteArray &handle :
         {QByteArray("305419896"), QByteArray("0"), f.handle(f.channel).toUtf8()}) {
        SCOPED_TRACE(handle.toStdString());
        EXPECT_EQ(run("", "if ObjectConvert(" + handle + ") = nil then writecon('nil');"),
                  QStringList{s("nil")});
        // The question is asked even for a handle that names nothing, with a fixed text in place
        // of the class. The number is shown in hexadecimal: 305419896 appears as 12345678.
        EXPECT_THAT(f.client.calls,
                    ElementsAre(s("ConfirmObjectConversion(") + QString::number(handle.toUInt(), 16) +
                                s(", Unknown TObject decendant)")));
    }
}

TEST_F(Objects, MenuItemsOfTheScriptMenus)
{
    const QByteArray main = number(f.host->Menus().MainMenu());
    f.config.advancedscript = true;
    f.config.confirmadvanced = false;
    // An item created with nil belongs to no menu until Add puts it there, while one created with
    // another item as its owner becomes that item's child at once. So m holds sub and sub holds
    // item, which gives the counts 1 and 1. The last Add fails because an item can have only one
    // parent.
    EXPECT_EQ(run("m, sub, item: TMenuItem;",
                  "m := TMenuItem(ObjectConvert(" + main +
                      "));\n"
                      "sub := TMenuItem.Create(nil); sub.Caption := 'Tools';\n"
                      "item := TMenuItem.Create(sub); item.Caption := 'Run';\n"
                      "m.Add(sub); m.Visible := true;\n"
                      "item.Checked := true; item.Enabled := false; item.OnClick := @Clicked;\n"
                      "writecon(IntToStr(m.Count) + ' ' + IntToStr(sub.Count) + ' ' + m.Items[0].Caption);\n"
                      "m.Add(sub);",
                  "procedure Clicked(Sender: TObject);\n"
                  "begin writecon('clicked ' + TMenuItem(Sender).Caption); end;\n"),
              (QStringList{s("1 1 Tools"),
                           s("[Execute Error]: KSI: TMenuItem.Add: the item already belongs to a menu")}));
    // Children are kept as handles, not pointers, so every level of the tree is looked up with
    // Find.
    const ScriptMenuItem *root = f.host->Menus().Find(f.host->Menus().MainMenu());
    // One child also shows that the refused second Add left the menu as it was. The assert guards
    // the index below.
    ASSERT_EQ(root->Children.size(), 1u);
    EXPECT_TRUE(root->Visible);
    const ScriptMenuItem *sub = f.host->Menus().Find(root->Children[0]);
    const ScriptMenuItem *item = f.host->Menus().Find(sub->Children.at(0));
    EXPECT_TRUE(item->Checked);
    EXPECT_FALSE(item->Enabled);

    f.console.lines.clear();
    // The main block has ended by now, but the handler can still be called because the script
    // stays loaded. The item was disabled above and the handler runs all the same: MenuItemClicked
    // does not look at Enabled.
    f.host->MenuItemClicked(item->Handle);
    EXPECT_THAT(f.consoleText(), ElementsAre(s("clicked Run")));
}

TEST_F(Objects, AMenuItemThatWasClearedAwayGivesALine)
{
    f.config.advancedscript = true;
    f.config.confirmadvanced = false;
    const QByteArray main = number(f.host->Menus().MainMenu());
    // ClearMenu removes the item from the host while the script variable still refers to it.
    // Writing the caption and reading it each give one line; the read returns an empty string and
    // the script goes on to print the count of 0.
    EXPECT_EQ(
        run("m, item: TMenuItem;",
            "m := TMenuItem(ObjectConvert(" + main +
                "));\n"
                "item := TMenuItem.Create(m); item.Caption := 'gone soon';\n"
                "ClearMenu(" +
                main +
                ");\n"
                "item.Caption := 'x'; writecon('[' + item.Caption + ']' + IntToStr(m.Count));"),
        (QStringList{s("[Execute Error]: KSI: TMenuItem.Caption invoked @ removed menu item"),
                     s("[Execute Error]: KSI: TMenuItem.Caption invoked @ removed menu item"), s("[]0")}));
}

TEST_F(Objects, ATimerCallsItsHandlerWithItselfAsSender)
{
    // The main block only starts the timer and writes nothing; the tick comes later from the event
    // loop. The handler reads the interval through Sender, so the 5 in its line shows that Sender
    // is the timer itself.
    EXPECT_TRUE(run("t: TTimer;", "t := TTimer.Create(nil); t.Interval := 5; t.OnTimer := @Tick;",
                    "procedure Tick(Sender: TObject);\n"
                    "begin writecon('tick ' + IntToStr(TTimer(Sender).Interval)); TTimer(Sender).Enabled := "
                    "false; end;\n")
                    .isEmpty());
    KIVO_TRY_VERIFY(f.consoleText().contains(s("tick 5")));
    // it stopped itself from its handler: one tick only
    EXPECT_EQ(f.consoleText().count(s("tick 5")), 1);
}

} // namespace
