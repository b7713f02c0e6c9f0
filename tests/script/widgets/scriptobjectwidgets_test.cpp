// What the script objects look like on the screen: the object-conversion question, a list box a
// script made owner-drawn, script menu items with their states, controls handed out by
// ObjectConvert, and the application's hint timing.
#include "scripthostfixture.h"

#include "script/host/scriptmenus.h"
#include "script/widgets/hinttiming.h"
#include "script/widgets/scriptcontrollibrary.h"
#include "script/widgets/scriptmenuview.h"
#include "script/widgets/twinconfirm.h"
#include "script/widgets/utf8listboxdelegate.h"
#include "support/grab.h"
#include "support/wait.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kivo::script::test {
namespace {

using ::testing::ElementsAre;

// Scripts can use TForm, TEdit and the other control classes only when the library has been
// registered with the engine, which the constructor passes on to HostFixture.
struct ControlsFixture : HostFixture
{
    ControlsFixture() : HostFixture(&ScriptControlLibrary::Register) {}
    // The body of this destructor runs before any member of HostFixture is destroyed, so the host
    // goes while the objects it was built with still exist.
    ~ControlsFixture() { host.reset(); }
};

// Returns the first match or null. Two living windows with one title would be mixed up, so each
// script form looked up here needs a title of its own.
QWidget *topLevel(const QString &title)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->windowTitle() == title)
            return w;
    return nullptr;
}

TEST(TWinConfirmTest, ShowsTheAddressAndTypeWithNoAsTheDefault)
{
    struct Case
    {
        std::uint32_t address;
        const char *text;
    };
    // The address is padded to eight upper-case hex digits: 0xABC becomes 0x00000ABC.
    for (const Case &c :
         {Case{0x40000001u, "0x40000001"}, Case{0xABCu, "0x00000ABC"}, Case{0xFFFFFFFFu, "0xFFFFFFFF"}})
        EXPECT_EQ(TWinConfirm::AddressText(c.address), s(c.text));

    TWinConfirm dialog(0x2000000Au, s("TEdit"));
    EXPECT_EQ(dialog.windowTitle(), s("Apply Object Conversion?"));
    EXPECT_EQ(dialog.AddressLabel->text(), s("0x2000000A"));
    EXPECT_EQ(dialog.TypeLabel->text(), s("TEdit"));
    EXPECT_EQ(dialog.DefaultChoice->text(), s("Make this default choice during this script's session.."));
    EXPECT_FALSE(dialog.DefaultChoice->isChecked());
    EXPECT_EQ(dialog.YesButton->text(), s("&Yes"));
    EXPECT_EQ(dialog.NoButton->text(), s("&No"));
    EXPECT_TRUE(dialog.NoButton->isDefault());
    // The two explaining texts have no member of their own in the dialog, so they are searched
    // among all its labels.
    QStringList labels;
    for (QLabel *label : dialog.findChildren<QLabel *>())
        labels.append(label->text());
    EXPECT_TRUE(labels.contains(s("The script tries to convert object with the following address:")));
    EXPECT_TRUE(labels.contains(s("This is detected as a following object-type:")));
    if (const QString folder = kivo::test::grabFolder(); !folder.isEmpty())
        kivo::test::saveGrab(dialog, folder, s("twinconfirm"));
}

// Ask: the answer of each way out of the dialog, and the check box either way.
TEST(TWinConfirmTest, AskGivesTheAnswerAndTheCheckBox)
{
    struct Case
    {
        const char *name;
        bool tick;
        std::function<void(TWinConfirm &)> leave;
        bool yes;
    };
    const Case cases[] = {
        {"Yes", true, [](TWinConfirm &d) { d.YesButton->click(); }, true},
        {"No", true, [](TWinConfirm &d) { d.NoButton->click(); }, false},
        {"Enter (No is the default)", false, [](TWinConfirm &d) { QTest::keyClick(&d, Qt::Key_Return); },
         false},
        {"Escape", false, [](TWinConfirm &d) { QTest::keyClick(&d, Qt::Key_Escape); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Ask does not return until the dialog is left, so the way out has to be queued beforehand
        // and runs from the dialog's own event loop. Capturing c by reference holds because Ask
        // returns within the same pass of the loop.
        QTimer::singleShot(0, [&c] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *d = qobject_cast<TWinConfirm *>(w); d && d->isVisible()) {
                    d->DefaultChoice->setChecked(c.tick);
                    c.leave(*d);
                }
            }
        });
        // Starts as the opposite of the expected value, so the check fails if Ask leaves the
        // variable alone. The box is reported for a No as well: the second case ticks it and
        // refuses.
        bool makeDefault = !c.tick;
        EXPECT_EQ(TWinConfirm::Ask(nullptr, 1, s("TObject"), &makeDefault), c.yes);
        EXPECT_EQ(makeDefault, c.tick);
    }
}

TEST(Utf8ListBox, ItemsAreDrawnWithFixedHeightsAndDecodedText)
{
    for (bool utf8 : {true, false}) {
        SCOPED_TRACE(utf8 ? "parseutf8 on" : "parseutf8 off");
        ControlsFixture f;
        f.config.parseutf8 = utf8;
        // The script adds the bytes C3 A9, which are one letter in UTF-8 and two characters in
        // Latin-1. The items go in before EnableUTF8onListBox is called, so the call must also
        // deal with items already in the list.
        ASSERT_TRUE(f.load(
            "var Form: TForm; List: TListBox;\n"
            "begin\n"
            "  Form := TForm.Create(nil); Form.Caption := 'Lists'; Form.Width := 200; Form.Height := 120;\n"
            "  List := TListBox.Create(Form); List.Parent := Form; List.SetBounds(4, 4, 180, 100);\n"
            "  List.Items.Add('caf\xC3\xA9'); List.Items.Add('plain'); List.ItemIndex := 1;\n"
            "  EnableUTF8onListBox(List);\n"
            "  Form.Show;\n"
            "end."));
        EXPECT_TRUE(f.consoleText().isEmpty()) << f.consoleText().join(u'\n').toStdString();
        QWidget *form = topLevel(s("Lists"));
        ASSERT_NE(form, nullptr);
        auto *list = form->findChild<QListWidget *>();
        ASSERT_NE(list, nullptr);
        // EnableUTF8onListBox shows itself as a delegate of this type on the Qt list.
        ASSERT_NE(qobject_cast<Utf8ListBoxDelegate *>(list->itemDelegate()), nullptr);
        EXPECT_TRUE(list->uniformItemSizes());
        // With parseutf8 on, the item has four characters; with it off, each byte stands for one
        // character and the item has five.
        EXPECT_EQ(list->item(0)->text(),
                  utf8 ? QString::fromUtf8("caf\xC3\xA9") : QString::fromLatin1("caf\xC3\xA9"));
        // Every row is the font's height plus 2 pixels: a font 15 pixels high gives rows of 17.
        EXPECT_EQ(list->visualItemRect(list->item(1)).height(), QFontMetrics(list->font()).height() + 2);
        if (const QString folder = kivo::test::grabFolder(); !folder.isEmpty())
            kivo::test::saveGrab(*form, folder,
                                 utf8 ? s("utf8listbox-parseutf8") : s("utf8listbox-codepage"));
    }
}

TEST(Utf8ListBox, OtherValuesGiveALine)
{
    ControlsFixture f;
    // Two wrong arguments are tried: an edit cast to TListBox, which the compiler accepts, and a
    // variable that was never assigned. Neither may be taken for a list box.
    ASSERT_TRUE(f.load("var Edit: TEdit; List: TListBox;\nbegin\n"
                       "  Edit := TEdit.Create(nil); EnableUTF8onListBox(TListBox(Edit));\n"
                       "  EnableUTF8onListBox(List);\n"
                       "end."));
    // The main block is run by hand so that its lines are on the console. Contains is used because
    // other lines of the run may stand next to the one looked for.
    f.host->RunUserInit();
    EXPECT_THAT(
        f.consoleText(),
        ::testing::Contains(s("[Execute Error]: KSI: EnableUTF8onListBox: no list box of this script")));
}

// ObjectConvert on a control's handle hands out that very control.
TEST(ScriptObjectConvert, AControlHandleGivesTheControl)
{
    ControlsFixture f;
    f.config.advancedscript = true;
    // The client answers yes to each conversion question. With confirmadvanced set to false, as in
    // the tests further down, no question is needed.
    f.client.convertYes = true;
    // Writing through the converted object and reading through the script's own variable proves
    // that both name the same control; a copy would leave Edit.Text empty.
    const QStringList lines = f.run(R"(
var Form: TForm; Edit: TEdit; Button: TButton; o: TObject;
begin
  Form := TForm.Create(nil); Form.Caption := 'Converted';
  Edit := TEdit.Create(Form); Edit.Parent := Form;
  Button := TButton.Create(Form); Button.Parent := Form;
  o := ObjectConvert(Edit.Handle);
  TEdit(o).Text := 'set through the conversion';
  writecon(Edit.Text);
  o := ObjectConvert(Button.Handle);
  o := ObjectConvert(Form.Handle);
  TForm(o).Caption := 'renamed';
  writecon(Form.Caption);
end.)",
                                    s("convert"));
    EXPECT_EQ(lines, (QStringList{s("set through the conversion"), s("renamed")}));
    // Three conversions ask three questions, and each recorded call ends with the type shown to
    // the user. The edit and the form are named by their class, while the button appears only as
    // TObject.
    ASSERT_EQ(f.client.calls.size(), 3);
    EXPECT_TRUE(f.client.calls[0].endsWith(s(", TEdit)"))) << f.client.calls[0].toStdString();
    EXPECT_TRUE(f.client.calls[1].endsWith(s(", TObject)"))) << f.client.calls[1].toStdString();
    EXPECT_TRUE(f.client.calls[2].endsWith(s(", TForm)"))) << f.client.calls[2].toStdString();
}

// A window handle converts to the frame that shows the window, as a form; once the frame is gone
// the form gives a line.
TEST(ScriptObjectConvert, AWindowHandleGivesItsFrameAsAForm)
{
    ControlsFixture f;
    f.config.advancedscript = true;
    f.config.confirmadvanced = false;
    // Plays the part of the frame around the channel window: the client hands it out when the
    // script converts the channel's handle.
    auto *frame = new QWidget;
    frame->setWindowTitle(s("#chat"));
    f.client.windowWidget = frame;
    ASSERT_TRUE(f.load("var Chat: TForm;\n"
                       "procedure Rename; begin Chat.Caption := 'renamed by the script'; end;\n"
                       "begin Chat := TForm(ObjectConvert(" +
                       f.handle(f.channel).toUtf8() + ")); end."));
    // The form has no widget of its own; setting Caption changes the title of the frame.
    ASSERT_TRUE(f.host->Call(s("Rename"), {}));
    EXPECT_EQ(frame->windowTitle(), s("renamed by the script"));
    // The client's pointer is cleared as well, so that it does not point to a deleted widget. The
    // script's Chat variable stays as it was and has to notice by itself that the frame is gone.
    delete frame;
    f.client.windowWidget = nullptr;
    // Call still returns true: using a closed control costs a console line and does not abort the
    // procedure.
    ASSERT_TRUE(f.host->Call(s("Rename"), {}));
    EXPECT_THAT(f.consoleText(),
                ElementsAre(s("[Execute Error]: KSI: TForm.Caption invoked @ closed control")));
}

// Hard casts to the wrong class never reach a widget of another kind: members of another control
// class find no widget, and objects that are no controls raise a script error.
TEST(ScriptObjectConvert, WrongCastsAreRefused)
{
    ControlsFixture f;
    f.config.advancedscript = true;
    f.config.confirmadvanced = false;
    ASSERT_TRUE(f.load(R"(
var Edit: TEdit; m: TObject;
procedure ListOfEdit; begin writecon(IntToStr(TListBox(Edit).ItemIndex)); TListBox(Edit).ItemIndex := 3; end;
procedure EditOfMenu; begin TEdit(m).Text := 'x'; end;
procedure EditOfTimer; begin TEdit(TTimer.Create(nil)).ReadOnly := true; end;
begin
  Edit := TEdit.Create(nil);
  m := ObjectConvert(GetMainMenu);
end.)"));
    // An edit and a list box are both controls, so the cast is let through, but no list widget
    // stands behind it. Reading ItemIndex gives -1, and the assignment of 3 does nothing and
    // writes no line.
    ASSERT_TRUE(f.host->Call(s("ListOfEdit"), {}));
    EXPECT_THAT(f.consoleText(), ElementsAre(s("-1")));
    f.console.lines.clear();
    QString error;
    // A menu item is no control at all, so here the cast itself raises. Call returns false and
    // hands the message back through its last argument, unlike the closed-control case, which
    // prints and goes on.
    EXPECT_FALSE(f.host->Call(s("EditOfMenu"), {}, nullptr, &error));
    EXPECT_THAT(error.toStdString(), ::testing::HasSubstr("Invalid class typecast"));
    EXPECT_FALSE(f.host->Call(s("EditOfTimer"), {}, nullptr, &error));
    EXPECT_THAT(error.toStdString(), ::testing::HasSubstr("Invalid class typecast"));
}

// A script's TMenuItem states reach the drawn menu.
TEST(ScriptMenuItems, StatesAreDrawn)
{
    HostFixture f;
    QMenu menu(s("Script&menu"));
    ScriptMenus &menus = f.host->Menus();
    // Set before the script is loaded, because the main block already changes the menu. Each
    // change of the main menu rebuilds the whole QMenu from the registry, so the actions must be
    // fetched anew after a change.
    menus.OnChanged = [&](std::int32_t root) {
        if (root == menus.MainMenu())
            ScriptMenuView::Rebuild(menu, menus, root, [&](std::int32_t h) { f.host->MenuItemClicked(h); });
    };
    f.config.advancedscript = true;
    f.config.confirmadvanced = false;
    // The script works on objects instead of handles: the converted main menu is the owner of the
    // new items, and the click is bound through OnClick, not found through a name made from the
    // caption.
    ASSERT_TRUE(f.load(
        "procedure Chosen(Sender: TObject); begin writecon('chosen'); end;\n"
        "var m, a, b: TMenuItem;\nbegin\n"
        "  m := TMenuItem(ObjectConvert(GetMainMenu)); m.Visible := true;\n"
        "  a := TMenuItem.Create(m); a.Caption := 'Checked'; a.Checked := true; a.OnClick := @Chosen;\n"
        "  b := TMenuItem.Create(m); b.Caption := 'Disabled'; b.Enabled := false;\n"
        "end."));
    ASSERT_EQ(menu.actions().size(), 2);
    EXPECT_TRUE(menu.menuAction()->isVisible());
    EXPECT_TRUE(menu.actions()[0]->isChecked());
    EXPECT_FALSE(menu.actions()[1]->isEnabled());
    menu.actions()[0]->trigger();
    // The script may run only after trigger has returned, so the test waits for the line.
    KIVO_TRY_VERIFY(!f.consoleText().isEmpty());
    EXPECT_THAT(f.consoleText(), ElementsAre(s("chosen")));
}

TEST(HintTimingTest, ScriptsSetTheDelayAndTheDisplayTime)
{
    HintTiming timing;
    timing.SetWaitMs(1234);
    // The delay is read from the application's style, the place where Qt itself asks for it.
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 1234);
    // A second call replaces the first value, also when the new delay is shorter.
    timing.SetWaitMs(50);
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 50);

    timing.SetHideWaitMs(100);
    QWidget w;
    w.setToolTip(s("a hint"));
    w.resize(50, 50);
    w.show();
    // The help event is sent by hand, so the hint appears at once and the wake-up delay set above
    // plays no part in the timing.
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), w.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&w, &help);
    EXPECT_EQ(QToolTip::text(), s("a hint"));
    // shown for 100 ms instead of the platform's seconds
    KIVO_TRY_VERIFY(!QToolTip::isVisible());
}

} // namespace
} // namespace kivo::script::test
