// Forms and controls a script builds, its user windows and its menu entries, on the offscreen
// platform: clicks run the script's procedures, and a control the user closed gives a console
// line instead of a crash.
#include "scripthostfixture.h"

#include "script/host/scriptmenus.h"
#include "script/host/scriptuserwindows.h"
#include "script/widgets/scriptcontrollibrary.h"
#include "script/widgets/scriptmenuview.h"
#include "script/widgets/tusrformview.h"
#include "support/qtprinters.h"
#include "support/wait.h"
#include "textview/widgets/conversationframe.h"
#include "textview/widgets/tirctextbox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kivo::script::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Pictures for a person to look at, when KIVO_PNG_DIR names a folder.
void savePicture(QWidget &widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("KIVO_PNG_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    widget.grab().save(dir + u'/' + name);
}

// Gives the first top-level widget titled Greeter, visible or not, or null. Every script here
// whose form is looked up must use that caption.
QWidget *scriptForm()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->windowTitle() == QStringLiteral("Greeter"))
            return w;
    return nullptr;
}

struct ControlsFixture : HostFixture
{
    // Hands the control classes to the engine while HostFixture is being set up; without them
    // TForm and the rest are unknown to the script.
    ControlsFixture() : HostFixture(&ScriptControlLibrary::Register) {}
    ~ControlsFixture()
    {
        host.reset(); // the engine goes first, and the forms it still holds with it
    }
};

// UseButton and CountItems are not called by the script itself. Tests call them from outside,
// after the form may have been closed. The list starts with one item and the edit with 'world',
// and the tests count on both.
constexpr const char *formScript = R"(
var
  Form: TForm;
  Edit: TEdit;
  Button: TButton;
  List: TListBox;
  Check: TCheckBox;
  Memo: TMemo;
  Combo: TComboBox;

procedure GreetClick(Sender: TObject);
begin
  writecon('hello ' + Edit.Text + ' from ' + TButton(Sender).Caption);
  List.Items.Add(Edit.Text);
  Memo.Lines.Add('greeted ' + Edit.Text);
end;

procedure ListClick(Sender: TObject);
begin
  writecon('picked ' + List.Items[List.ItemIndex]);
end;

procedure CheckClick(Sender: TObject);
begin
  if Check.Checked then writecon('checked') else writecon('unchecked');
end;

procedure UseButton;
begin
  Button.Caption := 'Again';
  writecon('caption [' + Button.Caption + ']');
end;

procedure CountItems;
begin
  writecon('items ' + IntToStr(List.Items.Count));
end;

var
  L: TLabel;
  P: TPanel;
begin
  Form := TForm.Create(nil);
  Form.Caption := 'Greeter';
  Form.SetBounds(40, 40, 360, 250);
  L := TLabel.Create(Form);
  L.Parent := Form;
  L.SetBounds(10, 12, 60, 20);
  L.Caption := 'Name:';
  Edit := TEdit.Create(Form);
  Edit.Parent := Form;
  Edit.SetBounds(70, 10, 160, 24);
  Edit.Text := 'world';
  Button := TButton.Create(Form);
  Button.Parent := Form;
  Button.SetBounds(240, 10, 100, 26);
  Button.Caption := 'Greet';
  Button.OnClick := @GreetClick;
  List := TListBox.Create(Form);
  List.Parent := Form;
  List.SetBounds(10, 45, 160, 100);
  List.Items.Add('first');
  List.OnClick := @ListClick;
  Memo := TMemo.Create(Form);
  Memo.Parent := Form;
  Memo.SetBounds(180, 45, 160, 100);
  Memo.Lines.Text := 'line one'#13#10'line two';
  Check := TCheckBox.Create(Form);
  Check.Parent := Form;
  Check.SetBounds(10, 155, 150, 22);
  Check.Caption := 'Loud';
  Check.OnClick := @CheckClick;
  Combo := TComboBox.Create(Form);
  Combo.Parent := Form;
  Combo.SetBounds(180, 155, 160, 24);
  Combo.Items.Add('#kivo');
  Combo.Items.Add('#help');
  Combo.ItemIndex := 1;
  P := TPanel.Create(Form);
  P.Parent := Form;
  P.SetBounds(10, 190, 330, 40);
  P.Caption := 'A panel made by a script';
  Form.Show;
end.
)";

TEST(ScriptControls, AScriptBuiltFormRunsTheScriptOnClicks)
{
    ControlsFixture f;
    ASSERT_TRUE(f.load(formScript)) << f.consoleText().join(u'\n').toStdString();
    QWidget *form = scriptForm();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    // The form holds one control of each of these kinds, so the type alone is enough to find it. A
    // second button in the script would make this lookup ambiguous.
    auto *button = form->findChild<QPushButton *>();
    auto *edit = form->findChild<QLineEdit *>();
    auto *list = form->findChild<QListWidget *>();
    auto *check = form->findChild<QCheckBox *>();
    ASSERT_TRUE(button && edit && list && check);
    EXPECT_EQ(button->text(), QStringLiteral("Greet"));
    EXPECT_EQ(edit->text(), QStringLiteral("world"));

    // The text is changed on the widget, as a user would do it. The greeting must then say bob, so
    // Edit.Text is read from the widget and not from what the script once assigned.
    edit->setText(QStringLiteral("bob"));
    button->click();
    check->click();
    // Row 1 exists only because the button's handler has added "bob" after 'first', so the order
    // of these steps matters.
    list->setCurrentRow(1);
    // Selecting a row from code does not count as a click in Qt, so the signal is emitted by hand
    // to reach the script's OnClick.
    emit list->itemClicked(list->item(1));
    EXPECT_THAT(f.consoleText(), ElementsAre(QStringLiteral("hello bob from Greet"),
                                             QStringLiteral("checked"), QStringLiteral("picked bob")));
    EXPECT_EQ(list->count(), 2);
    savePicture(*form, QStringLiteral("script_form.png"));
}

TEST(ScriptControls, AControlOfAClosedFormGivesAConsoleLineAndTheClientGoesOn)
{
    ControlsFixture f;
    ASSERT_TRUE(f.load(formScript));
    // QPointer turns null when the widget is deleted, which lets the test wait for the real end of
    // the form and not just for its disappearance from the screen.
    QPointer<QWidget> form = scriptForm();
    ASSERT_TRUE(form);
    form->close(); // the user closes it: the form and its controls are gone
    KIVO_TRY_VERIFY(!form);

    // The script's variables still refer to their objects although the widgets are gone. Both
    // procedures run to their end and return success.
    EXPECT_TRUE(f.host->Call(QStringLiteral("UseButton"), {}));
    EXPECT_TRUE(f.host->Call(QStringLiteral("CountItems"), {}));
    // Every access reports by itself: UseButton writes the caption once and reads it once, which
    // makes two lines, and the reading gives an empty text. The item count falls back to 0 in the
    // same way.
    EXPECT_THAT(f.consoleText(),
                ElementsAre(QStringLiteral("[Execute Error]: KSI: TButton.Caption invoked @ closed control"),
                            QStringLiteral("[Execute Error]: KSI: TButton.Caption invoked @ closed control"),
                            QStringLiteral("caption []"),
                            QStringLiteral("[Execute Error]: KSI: TListBox.Count invoked @ closed control"),
                            QStringLiteral("items 0")));
    // and the host still runs scripts
    f.console.lines.clear();
    ASSERT_TRUE(f.load("begin writecon('still here'); end."));
    EXPECT_TRUE(f.host->IsCompiled());
}

TEST(ScriptControls, AHandlerIsNeverCalledIntoALaterScript)
{
    ControlsFixture f;
    ASSERT_TRUE(f.load(formScript));
    QPointer<QWidget> form = scriptForm();
    ASSERT_TRUE(form);
    auto *button = form->findChild<QPushButton *>();
    // The new script has a procedure with the same name and parameters. OnClick was bound to a
    // procedure of the first script, so the click must find nothing, in contrast to the events of
    // menus and user windows, which are looked up by name.
    ASSERT_TRUE(
        f.load("procedure GreetClick(Sender: TObject); begin writecon('wrong script'); end; begin end."));
    button->click();
    EXPECT_THAT(f.consoleText(), IsEmpty());
}

TEST(ScriptControls, AFormInALocalVariableLivesOnAndItsButtonsFindTheirSender)
{
    ControlsFixture f;
    // F and B are local variables and are gone when Build returns, and the form has no owner. It
    // must stay open all the same, and Sender must still lead to the button although no variable
    // names it.
    ASSERT_TRUE(f.load(R"(
procedure Clicked(Sender: TObject);
begin
  writecon('clicked ' + TButton(Sender).Caption);
end;
procedure Build;
var F: TForm; B: TButton;
begin
  F := TForm.Create(nil);
  F.Caption := 'Greeter';
  B := TButton.Create(F);
  B.Caption := 'Local';
  B.OnClick := @Clicked;
  F.Show;
  TEdit.Create(nil); { never placed: goes with the engine }
end;
begin
  Build;
end.)"));
    QWidget *form = scriptForm();
    ASSERT_NE(form, nullptr);
    // The script never sets Parent, so finding the button here shows that Create(F) alone puts it
    // on the form.
    auto *button = form->findChild<QPushButton *>();
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_THAT(f.consoleText(), ElementsAre(QStringLiteral("clicked Local")));
}

// A form the script no longer holds goes with its widget, and the script object behind its
// button's handler with it: that release waits for the threaded call that runs, so the script's
// objects never change under it.
TEST(ScriptControls, ClosingAFormWaitsForTheThreadedCallThatRuns)
{
    int waits = 0;
    // The engine gets the controls and one more function, so HostFixture is used directly with its
    // own setup. KeepWaiting counts its calls and answers true 29 times; the 30th call makes waits
    // 30 and ends the loop.
    HostFixture f([&](ScriptHost &host, Engine &engine) {
        ScriptControlLibrary::Register(host, engine);
        engine.registerFunction("function KeepWaiting: Boolean",
                                [&](NativeArgs &) { return Variant(++waits < 30); });
    });
    f.config.threadedScripts = true;
    // The button's handler is a method of the object in G. After Build no variable holds the form
    // or the object, so only the form's button keeps the object alive. Meanwhile onMessage creates
    // a new object in each turn of its loop, so a release during the loop would meet a script that
    // is changing its objects.
    ASSERT_THAT(f.run(R"(
type
  TGreeter = class
    procedure Clicked(Sender: TObject);
    procedure Attach(B: TButton);
  end;
procedure TGreeter.Clicked(Sender: TObject);
begin
  writecon('clicked');
end;
procedure TGreeter.Attach(B: TButton);
begin
  B.OnClick := @Clicked;
end;
procedure onMessage(ServWin: LongInt; Channel, User, Msg: string);
var Others: array of TGreeter; i: Integer;
begin
  writecon('start');
  while KeepWaiting do begin
    SetLength(Others, Length(Others) + 1);
    Others[High(Others)] := TGreeter.Create;
  end;
  writecon('end');
end;
procedure Build;
var F: TForm; B: TButton; G: TGreeter;
begin
  G := TGreeter.Create;
  F := TForm.Create(nil);
  F.Caption := 'Greeter';
  B := TButton.Create(F);
  G.Attach(B);
  F.Show;
end;
begin
  Build;
end.)",
                      QStringLiteral("boot")),
                IsEmpty());
    QPointer<QWidget> form = scriptForm();
    ASSERT_FALSE(form.isNull());
    f.console.lines.clear();
    f.host->RaiseScriptEvent(
        QStringLiteral("onMessage"),
        {QStringLiteral("1"), QStringLiteral("#c"), QStringLiteral("bob"), QStringLiteral("go")}, true);
    // The form may be deleted only once the handler is inside its loop; otherwise there would be
    // no running call to wait for.
    KIVO_TRY_VERIFY(waits > 0);
    // Deleting the form releases the object in G, and that has to wait for the running call. The
    // next check reads the console without waiting: "end" can be there only if the delete did not
    // return before the handler was through.
    delete form.data(); // the user's close, at once
    EXPECT_THAT(f.consoleText(), ElementsAre(QStringLiteral("start"), QStringLiteral("end")));
    KIVO_TRY_VERIFY(f.host->ThreadedCallsIdle());
    // This test has no ControlsFixture to do it, so the host is dropped here by hand, after the
    // threaded calls have come to rest.
    f.host.reset();
}

TEST(ScriptControls, AButtonWithAModalResultEndsShowModal)
{
    ControlsFixture f;
    ASSERT_TRUE(f.load(R"(
var F: TForm; B: TButton; E: TEdit;
procedure Ask;
begin
  if F.ShowModal = mrOk then writecon('ok ' + E.Text) else writecon('cancelled');
end;
begin
  F := TForm.Create(nil);
  F.Caption := 'Greeter';
  E := TEdit.Create(F);
  E.Text := 'typed';
  B := TButton.Create(F);
  B.Caption := 'OK';
  B.ModalResult := mrOk;
end.)"));
    // ShowModal holds up the call to Ask until the form is left, so the click is queued first and
    // is carried out by the modal form's event loop.
    QTimer::singleShot(0, [] {
        if (QWidget *form = scriptForm())
            if (auto *ok = form->findChild<QPushButton *>())
                ok->click();
    });
    // The button has no OnClick. Its ModalResult alone ends ShowModal and becomes the returned
    // value, so the script takes the mrOk branch and reads the edit afterwards.
    EXPECT_TRUE(f.host->Call(QStringLiteral("Ask"), {}));
    EXPECT_THAT(f.consoleText(), ElementsAre(QStringLiteral("ok typed")));
    ASSERT_NE(scriptForm(), nullptr); // a modal form is only hidden: the script reads it afterwards
    EXPECT_FALSE(scriptForm()->isVisible());
}

// Only font and size are set; the other display settings keep their defaults.
DisplaySettings testDisplay()
{
    DisplaySettings d;
    d.font = QStringLiteral("DejaVu Sans Mono");
    d.fontsize = 10;
    return d;
}

TEST(ScriptUserWindowView, DrawsTheTextAndReportsCloseAndClicks)
{
    HostFixture f;
    std::vector<QPointer<TusrFormView>> views;
    ScriptUserWindows &windows = f.host->UserWindows();
    windows.OnSpawned = [&](TusrForm &form) {
        auto *view = new TusrFormView(form, windows, testDisplay());
        view->show();
        views.emplace_back(view);
    };
    windows.OnDestroying = [&](TusrForm &form) {
        for (const auto &v : views)
            if (v && v->Form() == &form)
                v->close();
    };
    ASSERT_TRUE(f.load(R"(
var w: LongInt;
procedure onFormClose_INFO(WinHandle: LongInt); begin writecon('closing'); end;
procedure onFormClick_INFO(WinHandle: LongInt; Column, Line: Integer);
begin
  writecon('click line ' + IntToStr(Line));
end;
procedure Late; begin WriteText(w, 'late'); end;
begin
  w := spawnwindowex('Script news', 'INFO');
  WriteText(w, #2'Kivo'#2' script window');
  WriteText(w, #3'4red'#3' and '#3'12blue'#3' text');
  WriteText(w, 'third line');
  modifytext(w, 2, 'third line, replaced');
end.)"));
    ASSERT_EQ(views.size(), 1u);
    TusrFormView *view = views[0];
    ASSERT_TRUE(view);
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Script news"));
    KIVO_TRY_VERIFY(view->Frame->IRCTextBox1->Lines().size() >= 3);
    EXPECT_THAT(view->Frame->IRCTextBox1->Lines(), Contains("third line, replaced"));
    view->TextPressed();
    KIVO_TRY_VERIFY(!view->Form()->View().Burst); // the 300 ms burst throttle has painted
    savePicture(*view, QStringLiteral("user_window.png"));

    view->close();
    KIVO_TRY_VERIFY(!views[0]);
    EXPECT_THAT(f.host->UserWindows().Forms(), IsEmpty());
    f.host->Call(QStringLiteral("Late"), {});
    ASSERT_EQ(f.consoleText().size(), 3);
    EXPECT_THAT(f.consoleText()[0].toStdString(), HasSubstr("click line "));
    EXPECT_EQ(f.consoleText()[1], QStringLiteral("closing"));
    EXPECT_EQ(f.consoleText()[2], QStringLiteral("[Execute Error]: KSI: WriteText invoked @ void Window"));
}

TEST(ScriptMenuViewTest, ChoosingAScriptEntryCallsTheScript)
{
    HostFixture f;
    QMenu menu(QStringLiteral("Script&menu"));
    ScriptMenus &menus = f.host->Menus();
    const ScriptMenuView::Clicked clicked = [&](std::int32_t handle) { f.host->MenuItemClicked(handle); };
    // The registry knows nothing of widgets. This callback is the only link from it to the QMenu,
    // and clicked is the way back, carrying the handle of the chosen entry.
    menus.OnChanged = [&](std::int32_t root) {
        if (root == menus.MainMenu())
            ScriptMenuView::Rebuild(menu, menus, root, clicked);
    };
    // The entries are added before the menu is enabled, so a hidden menu must accept them too. The
    // handler's name drops the # of the caption.
    ASSERT_TRUE(f.load(R"(
procedure onMenuClick_Join_help; begin writecon('joining'); ClearMenu(GetMainMenu); end;
begin
  CreateMenuEntry(GetMainMenu, 'Join #help');
  CreateMenuEntry(GetMainMenu, 'Other');
  EnableMenu(GetMainMenu);
end.)"));
    EXPECT_TRUE(menu.menuAction()->isVisible());
    ASSERT_EQ(menu.actions().size(), 2);
    EXPECT_EQ(menu.actions()[0]->text(), QStringLiteral("Join #help"));
    menu.actions()[0]->trigger();
    // The handler clears the menu its own entry belongs to, so the rebuild removes the chosen
    // action while its click is still being dealt with. The line may come after trigger has
    // returned, hence the wait.
    KIVO_TRY_VERIFY(!f.consoleText().isEmpty());
    EXPECT_THAT(f.consoleText(), ElementsAre(QStringLiteral("joining")));
    EXPECT_TRUE(menu.actions().isEmpty()); // the script cleared its own menu from the click
}

} // namespace
} // namespace kivo::script::test
