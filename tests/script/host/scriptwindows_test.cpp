// Script menus and user windows without any widget: the registry of menu items and the click
// event names, the user windows' handles, text, events and their checks.
#include "scripthostfixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kivo::script::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct ClickNameCase
{
    // Becomes the suffix of the test's name, so it must be unique and may hold only letters,
    // digits and underscores.
    const char *name;
    QString caption;
    QString event;
};

class MenuClickName : public ::testing::TestWithParam<ClickNameCase>
{
};

// The expected event name is the prefix onMenuClick_ plus the caption with punctuation dropped and
// spaces turned into underscores: "&Say Hello!" loses the & and the !, and gives
// onMenuClick_Say_Hello.
TEST_P(MenuClickName, CleansTheCaption)
{
    EXPECT_EQ(ScriptMenus::ClickEventName(GetParam().caption), GetParam().event);
}

// Removed characters leave no gap, as a and b end up side by side in AllRemoved. An underscore
// already in the caption looks the same as a converted space, so different captions can lead to
// the same event name.
INSTANTIATE_TEST_SUITE_P(
    Captions, MenuClickName,
    ::testing::Values(
        ClickNameCase{"AccelAndBang", QStringLiteral("&Say Hello!"), QStringLiteral("onMenuClick_Say_Hello")},
        ClickNameCase{"ChannelName", QStringLiteral("Join #help"), QStringLiteral("onMenuClick_Join_help")},
        ClickNameCase{"AllRemoved", QStringLiteral("a!@#$%^&*(),.<>;'\"[]{}\\|+-=b"),
                      QStringLiteral("onMenuClick_ab")},
        ClickNameCase{"UnderscoreKept", QStringLiteral("x_y z"), QStringLiteral("onMenuClick_x_y_z")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ScriptMenusTest, EntriesLiveUnderTheirRootUntilCleared)
{
    ScriptMenus menus;
    std::vector<std::int32_t> changed;
    menus.OnChanged = [&](std::int32_t root) { changed.push_back(root); };
    const std::int32_t main = menus.MainMenu();
    EXPECT_FALSE(menus.Find(main)->Visible);
    const std::int32_t a = menus.CreateEntry(main, QStringLiteral("A"));
    const std::int32_t b = menus.CreateEntry(a, QStringLiteral("B"));
    // RootOf climbs through every level: b hangs under a, yet its root is the main menu.
    EXPECT_EQ(menus.RootOf(b), main);
    // An unknown parent gives -1 and creates nothing, so it does not count as a change either.
    EXPECT_EQ(menus.CreateEntry(12345, QStringLiteral("C")), -1);
    // Clearing takes the whole subtree, so b goes along with its parent a, while the root itself
    // stays.
    EXPECT_TRUE(menus.Clear(main));
    EXPECT_EQ(menus.Find(a), nullptr);
    EXPECT_EQ(menus.Find(b), nullptr);
    EXPECT_FALSE(menus.Enable(b)); // a cleared entry's handle names nothing any more
    // Two creations and one clear make three reports. Each names the root, even for b, whose
    // direct parent is a, so a listener can rebuild a whole menu from the handle it gets.
    EXPECT_THAT(changed, ElementsAre(main, main, main));
}

TEST(ScriptMenusTest, HandlesNeverMeetWindowHandles)
{
    ScriptMenus menus;
    // Menu handles lie above 0x3FFFFFFF. Only that half is checked here; the rule also needs
    // window handles to stay at or below that value.
    EXPECT_GT(menus.MainMenu(), 0x3FFFFFFF);
}

// The handler is found through its name, which comes from the caption '&Say Hello!'. Change one
// and the other must follow, or the click finds no procedure. The counter is a global variable, so
// it keeps its value between clicks.
constexpr const char *menuScript = R"(
var clicks: Integer;
procedure onMenuClick_Say_Hello;
begin
  clicks := clicks + 1;
  writecon('hello ' + IntToStr(clicks));
end;
begin
  EnableMenu(GetMainMenu);
  if CreateMenuEntry(GetMainMenu, '&Say Hello!') < 0 then writecon('no entry');
end.
)";

TEST(ScriptMenusApi, AScriptEntryCallsTheScriptWhenChosen)
{
    HostFixture f;
    ASSERT_TRUE(f.load(menuScript));
    const ScriptMenuItem *main = f.host->Menus().Find(f.host->Menus().MainMenu());
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->Visible);
    ASSERT_EQ(main->Children.size(), 1u);
    EXPECT_EQ(f.host->Menus().Find(main->Children[0])->Caption, QStringLiteral("&Say Hello!"));
    // The second click must print 2: both calls run in the same loaded script, with its globals
    // kept from one click to the next.
    f.host->MenuItemClicked(main->Children[0]);
    f.host->MenuItemClicked(main->Children[0]);
    EXPECT_THAT(f.consoleText(), ElementsAre(QStringLiteral("hello 1"), QStringLiteral("hello 2")));
}

TEST(ScriptMenusApi, LoadingAScriptHidesAndEmptiesTheMainScriptMenu)
{
    HostFixture f;
    ASSERT_TRUE(f.load(menuScript));
    // The second script touches no menu, so a hidden and empty main menu can only come from the
    // load itself. The menu item still exists and is found through MainMenu.
    ASSERT_TRUE(f.load("begin end."));
    const ScriptMenuItem *main = f.host->Menus().Find(f.host->Menus().MainMenu());
    EXPECT_FALSE(main->Visible);
    EXPECT_THAT(main->Children, IsEmpty());
}

TEST(ScriptMenusApi, InvalidHandlesGiveTheirLines)
{
    HostFixture f;
    f.writeScript(QStringLiteral("again.ps"), R"(
begin
  EnableMenu(0);
  ClearMenu(7);
  writecon(IntToStr(CreateMenuEntry(-5, 'x')));
end.)");
    // LoadScript does not run the main block. That leaves a point between loading and running
    // where the console can be emptied, so the list below holds the lines of the run alone.
    ASSERT_TRUE(f.host->LoadScript(QStringLiteral("again")));
    f.console.lines.clear();
    ASSERT_TRUE(f.host->RunUserInit());
    // A bad handle costs one console line and does not stop the script: all three calls report,
    // and the run still completes. CreateMenuEntry's line stands before the -1 because the
    // argument is evaluated before writecon prints it.
    EXPECT_THAT(f.consoleText(),
                ElementsAre(QStringLiteral("KSI:EnableMenu:invalid handle."),
                            QStringLiteral("KSI:ClearMenu:invalid handle."),
                            QStringLiteral("KSI:CreateMenuEntry:invalid handle."), QStringLiteral("-1"),
                            QStringLiteral("script user init execution completed..")));
}

// Event procedures carry the window's name INFO, the second argument of spawnwindowex, and not its
// caption 'Info'. The small procedures such as Write and Destroy let a test call one host function
// at a time on the handle that the main block stored in w.
constexpr const char *windowScript = R"(
var w: LongInt;
procedure onFormClose_INFO(WinHandle: LongInt);
begin
  writecon('close ' + IntToStr(Ord(WinHandle = w)) + ' ' + IntToStr(Ord(WindowExist(WinHandle))));
end;
procedure onFormClick_INFO(WinHandle: LongInt; Column, Line: Integer);
begin
  writecon('click ' + IntToStr(Column) + ' ' + IntToStr(Line));
end;
procedure Write(s: string); begin WriteText(w, s); end;
procedure Clear; begin cleartext(w); end;
procedure Modify(n: Integer; s: string); begin modifytext(w, n, s); end;
procedure Caption(s: string); begin SetCaption(w, s); end;
procedure Destroy; begin destroywindow(w); end;
begin
  w := spawnwindowex('Info', 'INFO');
  WriteText(w, 'one');
  WriteText(w, 'two');
end.
)";

TEST(ScriptUserWindowsApi, AUserWindowIsACurrentChildWindowWithTheScriptsText)
{
    HostFixture f;
    ASSERT_TRUE(f.load(windowScript));
    ASSERT_EQ(f.host->UserWindows().Forms().size(), 1u);
    TusrForm &form = *f.host->UserWindows().Forms().front();
    EXPECT_EQ(form.FormName, QStringLiteral("INFO"));
    EXPECT_EQ(form.Caption(), QStringLiteral("Info"));
    EXPECT_TRUE(f.windows.contains(&form));
    EXPECT_THAT(form.Lines(), ElementsAre("one", "two"));

    f.host->Call(QStringLiteral("Modify"), {Variant(1), Variant("2")});
    f.host->Call(QStringLiteral("Modify"), {Variant(5), Variant("out of range")});
    EXPECT_THAT(form.Lines(), ElementsAre("one", "2"));
    f.host->Call(QStringLiteral("Caption"), {Variant("Renamed")});
    EXPECT_EQ(form.Caption(), QStringLiteral("Renamed"));
    f.host->Call(QStringLiteral("Clear"), {});
    EXPECT_THAT(form.Lines(), IsEmpty());
    f.host->UserWindows().Clicked(form, 3, 0);
    EXPECT_THAT(f.consoleText(), ElementsAre(QStringLiteral("click 3 0")));
    EXPECT_THAT(f.client.calls, IsEmpty()); // user windows are the host's, not the client's
}

TEST(ScriptUserWindowsApi, ClosingRaisesTheCloseEventOnceThenTheHandleIsVoid)
{
    HostFixture f;
    ASSERT_TRUE(f.load(windowScript));
    TusrForm &form = *f.host->UserWindows().Forms().front();
    // In "close 1 1" the first 1 says that the event got the same handle as w, the second that
    // WindowExist still finds the window. The event therefore runs before the window is taken out
    // of the list.
    form.RequestClose();
    EXPECT_THAT(f.host->UserWindows().Forms(), IsEmpty());
    // The script's w still holds the old number. Each function that is handed it writes its own
    // error line, and none brings the window back or raises the close event again.
    f.host->Call(QStringLiteral("Write"), {Variant("late")});
    f.host->Call(QStringLiteral("Destroy"), {});
    f.host->Call(QStringLiteral("Clear"), {});
    f.host->Call(QStringLiteral("Caption"), {Variant("x")});
    EXPECT_THAT(f.consoleText(),
                ElementsAre(QStringLiteral("close 1 1"),
                            QStringLiteral("[Execute Error]: KSI: WriteText invoked @ void Window"),
                            QStringLiteral("[Execute Error]: KSI: DestroyWindow invoked @ void Window"),
                            QStringLiteral("[Execute Error]: KSI: ClearText invoked @ void Window"),
                            QStringLiteral("[Execute Error]: KSI: SetCaption invoked @ void Window")));
}

TEST(ScriptUserWindowsApi, DestroyWindowRaisesNothingAndSparesOtherWindows)
{
    HostFixture f;
    ASSERT_TRUE(f.load(windowScript));
    std::vector<std::int32_t> destroyed;
    f.host->UserWindows().OnDestroying = [&](TusrForm &form) { destroyed.push_back(form.Handle()); };
    const std::int32_t handle = f.host->UserWindows().Forms().front()->Handle();
    f.host->Call(QStringLiteral("Destroy"), {});
    EXPECT_THAT(destroyed, ElementsAre(handle));
    EXPECT_EQ(f.windows.findHandle(handle), nullptr);

    f.writeScript(QStringLiteral("chan.ps"),
                  "procedure D(h: LongInt); begin destroywindow(h); end; begin end.");
    ASSERT_TRUE(f.host->LoadScript(QStringLiteral("chan")));
    f.console.lines.clear();
    f.host->Call(QStringLiteral("D"), {Variant(static_cast<std::int64_t>(f.channel.Handle()))});
    EXPECT_THAT(f.consoleText(),
                ElementsAre(QStringLiteral("[Execute Error]: KSI: Only User Windows may be destroyed")));
    EXPECT_TRUE(f.windows.contains(&f.channel));
}

TEST(ScriptUserWindowsApi, DestroyingItselfInItsCloseEventIsSafe)
{
    HostFixture f;
    // spawnwindow takes only a caption, and the events of such a window use the name USR.
    ASSERT_TRUE(f.load(R"(
procedure onFormClose_USR(WinHandle: LongInt);
begin
  destroywindow(WinHandle);
  writecon('closed');
end;
begin
  spawnwindow('plain');
end.)"));
    // The handler destroys the window whose closing is still under way, so the list must cope with
    // losing the form in the middle of RequestClose. The line after destroywindow shows that the
    // script runs on, and the close event comes only once.
    f.host->UserWindows().Forms().front()->RequestClose();
    EXPECT_THAT(f.host->UserWindows().Forms(), IsEmpty());
    EXPECT_THAT(f.consoleText(), ElementsAre(QStringLiteral("closed")));
}

TEST(ScriptUserWindowsApi, UserWindowsOutliveLoadScriptAndReportToTheNewScript)
{
    HostFixture f;
    ASSERT_TRUE(f.load(windowScript));
    // Nothing of the first script handles the closing any more. The event name is looked up in the
    // script loaded at that moment, so a window opened by one script can call a procedure of the
    // next.
    ASSERT_TRUE(
        f.load("procedure onFormClose_INFO(h: LongInt); begin writecon('new script'); end; begin end."));
    ASSERT_EQ(f.host->UserWindows().Forms().size(), 1u);
    f.host->UserWindows().Forms().front()->RequestClose();
    EXPECT_THAT(f.consoleText(), ElementsAre(QStringLiteral("new script")));
}

} // namespace
} // namespace kivo::script::test
