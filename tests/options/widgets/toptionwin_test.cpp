#include "base/inifile.h"
#include "options/widgets/highlightpage.h"
#include "options/widgets/managefavoritesdialog.h"
#include "options/widgets/newfavoritedialog.h"
#include "options/widgets/serverpage.h"
#include "options/widgets/smileypreview.h"
#include "options/widgets/toptionwin.h"
#include "options/widgets/tserveditor.h"
#include "options/widgets/twinedithighlight.h"
#include "optionvalues.h"
#include "settings/settingsstore.h"

#include "settings/support/tempsettings.h"
#include "support/grab.h"
#include "support/qtprinters.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace kivo {
namespace {

class OptionWinTest : public ::testing::Test, protected test::TempSettingsFolders
{
protected:
    OptionWinTest()
    {
        makeSmileyPack();
        writeFile(folders.data + QStringLiteral("/servers.ini"),
                  "[SERVERS]\n0=|Example One| irc.one.example 6667 ExampleNet\n"
                  "1=|Example Two| irc.two.example +6697 ExampleNet \xc2\xa0 bob\n"
                  "2=Local 127.0.0.1 6667 Testing\n");
        store = loadedStore();
        servers = std::make_unique<ServerList>(store->openServerList());
    }
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    void makeSmileyPack()
    {
        const QString pack = folders.program + u'/' + test::testSmileyPack();
        QDir().mkpath(pack);
        writeFile(pack + QStringLiteral("/smileydata.ini"),
                  "[loader]\nfiles=smile,wink,grin,sad,cool\n[detection]\nsmiles=:),;),:D,:(,8)\n"
                  "[author]\nname=Ann Example\npackname=Happy faces\ndate=2008-05-01\n");
        const QColor colours[] = {Qt::yellow, Qt::green, Qt::cyan, Qt::blue, Qt::magenta};
        const char *names[] = {"smile", "wink", "grin", "sad", "cool"};
        for (int i = 0; i < 5; ++i) {
            QImage icon(16, 16, QImage::Format_ARGB32);
            icon.fill(colours[i]);
            icon.save(pack + u'/' + QLatin1String(names[i]) + QStringLiteral(".ico"), "ICO");
        }
    }
    TOptionWin::Sources sources()
    {
        TOptionWin::Sources s;
        s.servers = servers.get();
        s.highlights = store->kept().highlights;
        s.saveHighlights = [this](const QStringList &texts) { return store->saveHighlights(texts); };
        s.audioDevices = test::testAudioDevices();
        s.programFolder = folders.program;
        return s;
    }
    std::unique_ptr<TOptionWin> dialog(TOptionWin::Mode mode = TOptionWin::Mode::Options)
    {
        auto win = std::make_unique<TOptionWin>(store->record(), sources(), mode);
        win->AskYesNo = [this](const QString &title, const QString &) {
            questions.append(title);
            return answer;
        };
        return win;
    }
    int control(const char *name) const { return optionControlIndex(QString::fromLatin1(name)); }

    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<ServerList> servers;
    QStringList questions;
    bool answer = false;
};

// Every control of every page set through its widget to a value other than the default, OK,
// the record applied, Kivo.ini read again from disk: every field holds what was set.
TEST_F(OptionWinTest, EveryPageRoundTripsThroughKivoIni)
{
    auto win = dialog();
    test::setEveryControl([&](int i) { return win->Model().Value(i); },
                          [&](int i, const QVariant &v) {
                              EXPECT_TRUE(win->SetControlValue(i, v))
                                  << optionControls()[size_t(i)].name().toString().toStdString();
                              return true;
                          });
    win->show();
    win->OkButton->click();
    ASSERT_EQ(win->result(), QDialog::Accepted);
    settings expected = store->record();
    EXPECT_TRUE(win->Model().AcceptInto(store->record()).isEmpty());
    win->Model().AcceptInto(expected);
    store->ApplySettings();

    const auto reread = loadedStore();
    const settings defaults = defaultSettings(folders.data);
    const auto controls = optionControls();
    for (size_t i = 0; i < controls.size(); ++i) {
        const std::string name = controls[i].name().toString().toStdString();
        EXPECT_EQ(test::fieldText(reread->record(), int(i)), test::fieldText(expected, int(i))) << name;
        if (!controls[i].fixed) {
            EXPECT_NE(test::fieldText(reread->record(), int(i)), test::fieldText(defaults, int(i))) << name;
        }
    }
    // The dialog read back from the file shows what was set.
    TOptionWin again(reread->record(), sources());
    for (size_t i = 0; i < controls.size(); ++i) {
        if (controls[i].kind != OptionControl::Port) {
            EXPECT_EQ(again.ControlValue(int(i)), win->ControlValue(int(i)))
                << controls[i].name().toString().toStdString();
        }
    }
}

TEST_F(OptionWinTest, CancelLeavesTheRecord)
{
    auto win = dialog();
    // The edit reaches the dialog only. As AcceptInto is not called after Cancel, the stored nick
    // remains.
    win->SetControlValue(control("nick"), QStringLiteral("bob"));
    win->show();
    win->CancelButton->click();
    EXPECT_EQ(win->result(), QDialog::Rejected);
    EXPECT_EQ(store->record().nick, QStringLiteral("johndoe"));
}

TEST_F(OptionWinTest, TreeChoosesPageAndHeader)
{
    auto win = dialog();
    EXPECT_EQ(win->windowTitle(), QStringLiteral("Options"));
    // Only 7 of the tree's nodes are at the top level; the rest hang below them, yet ShowNode
    // counts through all of them in one sequence.
    EXPECT_EQ(win->PageTree->topLevelItemCount(), 7);
    win->ShowNode(9);
    EXPECT_EQ(win->Header->text(), QStringLiteral("Options - DCC"));
    EXPECT_EQ(win->PageStack->currentIndex(), int(OptionPage::Dcc));
    win->ShowNode(5);
    // Remembers the page of node 5, because node 6 shows the same page and differs only in its
    // header.
    const int page = win->PageStack->currentIndex();
    win->ShowNode(6);
    EXPECT_EQ(win->PageStack->currentIndex(), page);
    EXPECT_EQ(win->Header->text(), QStringLiteral("Options - Advanced"));
}

TEST_F(OptionWinTest, IsoBoxCannotChangeWithoutUtf8)
{
    auto win = dialog();
    // The enabling box is switched off explicitly, so the test does not rely on its default.
    win->SetControlValue(control("parseutf8"), false);
    auto *iso = qobject_cast<QCheckBox *>(win->Control(control("parseiso2022jp")));
    ASSERT_NE(iso, nullptr);
    EXPECT_EQ(iso->text(), QStringLiteral("Enable ISO2022_JP decoding."));
    EXPECT_FALSE(iso->isEnabled());
    // The refusal has to come back through the dialog too, not just as a greyed box. The same
    // widget pointer is used afterwards, as the box is enabled in place and not rebuilt.
    EXPECT_FALSE(win->SetControlValue(control("parseiso2022jp"), true));
    win->SetControlValue(control("parseutf8"), true);
    EXPECT_TRUE(iso->isEnabled());
    EXPECT_TRUE(win->SetControlValue(control("parseiso2022jp"), true));
    EXPECT_FALSE(win->Control(control("proxy_enabled"))->isEnabled());
}

TEST_F(OptionWinTest, ColoredListsQuestionUnticksOnYes)
{
    auto win = dialog();
    // The question belongs to the Options page, so that page must be showing before the box is
    // ticked.
    win->ShowNode(5);
    answer = true;
    win->SetControlValue(control("colored_lists"), true);
    // Comparing the whole list proves that the question came exactly once; unticking the box in
    // response to Yes must not raise it again.
    EXPECT_EQ(questions, QStringList{QStringLiteral("Unsupported feature")});
    EXPECT_FALSE(win->ControlValue(control("colored_lists")).toBool());
}

TEST_F(OptionWinTest, NonNumericPortKeepsTheStoredPort)
{
    auto win = dialog();
    win->SetControlValue(control("dcc_port"), QStringLiteral("port"));
    // Here the edits go straight into the store's record. The text is no number, so the default
    // port 12000 stays and one problem is reported.
    const QStringList problems = win->Model().AcceptInto(store->record());
    EXPECT_EQ(store->record().dcc_port, 12000);
    EXPECT_EQ(problems.size(), 1);
}

TEST_F(OptionWinTest, AudioButtonShowsTheFileName)
{
    auto win = dialog();
    // Takes the place of the file chooser and must be installed before the click.
    win->AskSoundFile = [](const QString &filter) {
        EXPECT_TRUE(filter.startsWith(QStringLiteral("All supported formats (*.mp3, *.mp2")));
        return QStringLiteral("/home/u/sounds/ding dong.wav");
    };
    auto *button = qobject_cast<QPushButton *>(win->Control(control("on_join")));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral(".."));
    button->click();
    // The button shows the file name alone, while the model keeps the full path. A path with a
    // blank in it has to come through whole.
    EXPECT_EQ(button->text(), QStringLiteral("ding dong.wav"));
    EXPECT_EQ(win->Model().Edited().on_join, QStringLiteral("/home/u/sounds/ding dong.wav"));
}

TEST_F(OptionWinTest, FolderChooserHasItsTitle)
{
    auto win = dialog();
    QString asked;
    win->AskFolder = [&](const QString &title, const QString &) {
        asked = title;
        return QStringLiteral("/tmp/dl");
    };
    // Browse buttons are found by object name, which is the field name followed by Browse.
    win->findChild<QPushButton *>(QStringLiteral("dccpathBrowse"))->click();
    // One callback serves both buttons, so asked holds the title of the latest request, and the
    // title tells which folder is meant.
    EXPECT_EQ(asked, QStringLiteral("Select a folder for DCC"));
    EXPECT_EQ(win->ControlValue(control("dccpath")).toString(), QStringLiteral("/tmp/dl"));
    win->findChild<QPushButton *>(QStringLiteral("LOGGING_PathBrowse"))->click();
    EXPECT_EQ(asked, QStringLiteral("Select a folder for log"));
}

TEST_F(OptionWinTest, SmileyPackShowsAuthorAndPreview)
{
    auto win = dialog();
    // Choosing a pack updates the labels and the preview at once, without OK. The count of 5
    // matches the five names in the pack's ini.
    win->SetControlValue(control("smileys_pack"), test::testSmileyPack());
    EXPECT_EQ(win->findChild<QLabel *>(QStringLiteral("AuthorLabel"))->text(), QStringLiteral("Ann Example"));
    EXPECT_EQ(win->findChild<QLabel *>(QStringLiteral("PacknameLabel"))->text(),
              QStringLiteral("Happy faces"));
    EXPECT_EQ(win->Smileys->IconCount(), 5);
    // Going back to none has to clear what the previous pack left behind.
    win->SetControlValue(control("smileys_pack"), QStringLiteral("none"));
    EXPECT_EQ(win->findChild<QLabel *>(QStringLiteral("AuthorLabel"))->text(), QString());
    EXPECT_EQ(win->Smileys->IconCount(), 0);
}

TEST_F(OptionWinTest, SmileyPreviewDrawsNoIconFromOutsideThePack)
{
    // x.ico lies in the program folder, beside the pack: "../x" would reach it.
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    ASSERT_TRUE(icon.save(folders.program + QStringLiteral("/x.ico"), "ICO"));
    const QString pack = folders.program + QStringLiteral("/escape.psm");
    QDir().mkpath(pack);
    ASSERT_TRUE(icon.save(pack + QStringLiteral("/ok.ico"), "ICO"));
    writeFile(pack + QStringLiteral("/smileydata.ini"), "[loader]\nfiles=../x,ok\n");
    auto win = dialog();
    win->SetControlValue(control("smileys_pack"), QStringLiteral("escape.psm"));
    ASSERT_EQ(win->Smileys->IconCount(), 2);
    EXPECT_FALSE(win->Smileys->HasIcon(0));
    EXPECT_TRUE(win->Smileys->HasIcon(1));
}

TEST_F(OptionWinTest, HighlightAddedThenCancelledStaysInKivoIni)
{
    auto win = dialog();
    // Stands in for the rule editor. The first argument tells editing from adding, and returning a
    // value means the user confirmed.
    win->HighlightsPage->EditRule = [](bool edit, const HighlightRule &) {
        EXPECT_FALSE(edit);
        return std::optional<HighlightRule>(HighlightRule{QStringLiteral("kivo"), 2, 5});
    };
    win->HighlightsPage->AddButton->click();
    win->show();
    // Cancel discards edits of controls, but the rule was saved when it was added and is not taken
    // back.
    win->CancelButton->click();
    const IniFile ini(store->iniPath());
    EXPECT_EQ(ini.readInteger(u"highlights", u"count", 0), 1);
    EXPECT_EQ(ini.readString(u"highlights", u"h1"), QStringLiteral("kivo,2,5"));

    answer = true;
    // The dialog object still exists after Cancel, so its page can be used to delete the rule.
    // Delete acts on the selected row, hence the selection first.
    win->HighlightsPage->RuleList->setCurrentRow(0);
    win->HighlightsPage->DeleteButton->click();
    EXPECT_EQ(questions, QStringList{QStringLiteral("Remove?")});
    // The default of -1 tells a count written as 0 from a count that is absent.
    EXPECT_EQ(IniFile(store->iniPath()).readInteger(u"highlights", u"count", -1), 0);
}

TEST(TwinEditHighlightTest, BuildsTheRule)
{
    TwinEditHighlight editor(TwinEditHighlight::Purpose::Edit);
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Edit highlight."));
    EXPECT_EQ(editor.OkButton->text(), QStringLiteral("&Edit"));
    EXPECT_EQ(editor.ColourBox->count(), 17);
    // Passes the rule through the editor's widgets and back; both numbers and the text have to
    // return unchanged.
    editor.SetRule({QStringLiteral("bob"), 1, 12});
    EXPECT_EQ(editor.Rule(), (HighlightRule{QStringLiteral("bob"), 1, 12}));
}

TEST_F(OptionWinTest, ServerbookEditsServersIni)
{
    auto win = dialog(TOptionWin::Mode::Serverbook);
    EXPECT_EQ(win->windowTitle(), QStringLiteral("Serverbook"));
    // In this mode the two update boxes are not created, and Control answers with a null pointer.
    // Callers must allow for that.
    EXPECT_EQ(win->Control(control("updateservers")), nullptr);
    EXPECT_EQ(win->Control(control("silentupdate")), nullptr);
    ServerPage *page = win->ServersPage;
    EXPECT_EQ(page->GroupBox->count(), 3);
    // Raises the signal directly, as a pick by the user would. Changing the current index in code
    // does not emit activated in Qt.
    page->ServerBox->activated(1);
    EXPECT_EQ(page->HostEdit->text(), QStringLiteral("irc.two.example"));
    // The file holds +6697. The page splits that into a bare port number and a ticked SSL box.
    EXPECT_EQ(page->PortEdit->text(), QStringLiteral("6697"));
    EXPECT_EQ(page->NickEdit->text(), QStringLiteral("bob"));
    EXPECT_TRUE(page->SslBox->isChecked());

    // Replaces the server editor for the Add button. The groups it is offered do not include All,
    // and the entry it returns uses a lower-case spelling of an existing group.
    page->EditServer = [](bool edit, const QStringList &groups, const std::optional<ServerEntry> &) {
        EXPECT_FALSE(edit);
        EXPECT_EQ(groups, (QStringList{QStringLiteral("ExampleNet"), QStringLiteral("Testing")}));
        return ServerList::fromEditor(QStringLiteral("New one"), QStringLiteral("new.example"),
                                      QStringLiteral("6667"), QStringLiteral("examplenet"), QString(),
                                      QString());
    };
    page->AddButton->click();
    // Numbers 0 to 2 are taken, so the new server becomes 3. Only the first 33 characters are
    // compared, which stops inside the group name.
    EXPECT_EQ(IniFile(store->serversPath()).readString(u"SERVERS", u"3").left(33),
              QStringLiteral("|New one| new.example 6667 exampl"));
    EXPECT_EQ(page->GroupBox->count(), 3) << "a group in another letter case is the existing group";

    answer = false;
    // With the answer No the click must do no more than ask; the list of questions holds one title
    // because adding asked nothing.
    page->DeleteButton->click();
    EXPECT_EQ(questions, QStringList{QStringLiteral("Confirm")});
    answer = true;
    // The caption is saved beforehand, since the drop-down shows another server once this one is
    // gone.
    const QString shown = page->ServerBox->currentText();
    page->DeleteButton->click();
    EXPECT_FALSE(page->Model().Servers().contains(shown));

    // A server is picked again after the deletion so that Connect has one to hand over. The window
    // then closes with a result of its own, and ConnectEntry must hold a value.
    page->ServerBox->activated(0);
    win->show();
    page->ConnectButton->click();
    EXPECT_EQ(win->result(), TOptionWin::ConnectResult);
    ASSERT_TRUE(win->ConnectEntry());
}

TEST_F(OptionWinTest, HighlightPageAloneTakesOverOnlyEngineAndBeep)
{
    auto win = dialog(TOptionWin::Mode::Highlight);
    ASSERT_NE(win->HighlightsPage, nullptr);
    EXPECT_EQ(win->windowTitle(), QStringLiteral("Options")); // a page of the options, not the serverbook
    EXPECT_EQ(win->Control(control("nick")), nullptr);
    EXPECT_TRUE(win->SetControlValue(control("highlights_enable"), true));
    EXPECT_TRUE(win->SetControlValue(control("highlights_beep"), true));
    EXPECT_TRUE(win->SetControlValue(control("highlights_balloon"), true));
    settings target = store->record();
    win->AcceptHighlightSwitches(target);
    EXPECT_TRUE(target.highlights_enable);
    EXPECT_TRUE(target.highlights_beep);
    EXPECT_FALSE(target.highlights_balloon);
}

// Needs no fixture, as the editor works only on what is passed in and typed.
TEST(TServEditorTest, RefusesOkWithoutPort)
{
    TServEditor editor(TServEditor::Purpose::Add, {QStringLiteral("Net")});
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Add Server"));
    editor.show();
    editor.DescriptionEdit->setText(QStringLiteral("d"));
    editor.HostEdit->setText(QStringLiteral("h"));
    // The port is still empty, so OK must leave the window open. Once +6697 is entered, the same
    // click closes it with Accepted.
    editor.OkButton->click();
    EXPECT_TRUE(editor.isVisible());
    editor.PortEdit->setText(QStringLiteral("+6697"));
    editor.OkButton->click();
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    // No group was chosen, so the entry gets Servers and not Net, the one group on offer.
    EXPECT_EQ(editor.Entry().group, QStringLiteral("Servers"));
    EXPECT_EQ(editor.PasswordEdit->echoMode(), QLineEdit::Password);
}

TEST(TServEditorTest, TheSaslLoginRoundTrips)
{
    ServerEntry entry;
    entry.description = QStringLiteral("d");
    entry.host = QStringLiteral("h.example");
    entry.port = QStringLiteral("+6697");
    entry.group = QStringLiteral("Net");
    entry.saslMechanism = QStringLiteral("SCRAM-SHA-256");
    entry.saslAccount = QStringLiteral("bob");
    entry.saslPassword = QStringLiteral("secret");
    entry.clientCertificate = QStringLiteral("/tmp/c.pem");
    entry.saslRequired = true;
    TServEditor editor(TServEditor::Purpose::Edit, {QStringLiteral("Net")});
    editor.SetEntry(entry);
    editor.show();
    EXPECT_EQ(editor.MechanismBox->currentText(), QStringLiteral("SCRAM-SHA-256"));
    EXPECT_EQ(editor.SaslPasswordEdit->echoMode(), QLineEdit::Password);
    editor.OkButton->click();
    ASSERT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_EQ(editor.Entry().saslMechanism, QStringLiteral("SCRAM-SHA-256"));
    EXPECT_EQ(editor.Entry().saslAccount, QStringLiteral("bob"));
    EXPECT_EQ(editor.Entry().saslPassword, QStringLiteral("secret"));
    EXPECT_EQ(editor.Entry().clientCertificate, QStringLiteral("/tmp/c.pem"));
    EXPECT_TRUE(editor.Entry().saslRequired);

    // "None" is no login, whatever the other fields hold; EXTERNAL needs no password.
    TServEditor none(TServEditor::Purpose::Edit, {});
    none.SetEntry(entry);
    none.MechanismBox->setCurrentIndex(2);
    EXPECT_FALSE(none.SaslPasswordEdit->isEnabled());
    none.MechanismBox->setCurrentIndex(0);
    EXPECT_FALSE(none.AccountEdit->isEnabled());
    none.OkButton->click();
    EXPECT_EQ(none.Entry().saslMechanism, QString());
    EXPECT_FALSE(none.Entry().saslRequired);
}

TEST(FavoriteDialogsTest, NewFavoriteBuildsTheTarget)
{
    NewFavoriteDialog dialog({QStringLiteral("#chat"), QStringLiteral("h.example"), QStringLiteral("+6697"),
                              QStringLiteral("chat")});
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("New favorite:"));
    // The target is joined as host, colon, port, slash and the last argument. The plus sign of the
    // port is kept in it.
    EXPECT_EQ(dialog.Result(), (Favorite{QStringLiteral("#chat"), QStringLiteral("h.example:+6697/chat")}));
}

TEST(FavoriteDialogsTest, ManagerMovesAndDeletes)
{
    FavoritesList favorites(
        {QStringLiteral("a,h:1/a"), QStringLiteral("b,h:1/b"), QStringLiteral("c,h:1/c")});
    // The dialog works on the caller's list: each button changes favorites directly, which is why
    // the test reads that list and not the dialog.
    ManageFavoritesDialog dialog(favorites);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Manage favorites."));
    dialog.List->setCurrentRow(0);
    // The first row cannot move up, so the order stays a, b, c.
    dialog.UpButton->click();
    EXPECT_EQ(favorites.descriptions(),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    // Swaps a with b, and the selection follows a to row 1. The deletion below therefore removes a
    // and leaves b and c.
    dialog.DownButton->click();
    EXPECT_EQ(favorites.descriptions(),
              (QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")}));
    EXPECT_EQ(dialog.List->currentRow(), 1) << "the moved favorite stays selected";
    QString asked;
    // Installed before the delete button is pressed, since deleting asks first. Title and text are
    // joined with a bar so that one comparison covers both.
    dialog.AskYesNo = [&](const QString &title, const QString &text) {
        asked = title + u'|' + text;
        return true;
    };
    dialog.DeleteButton->click();
    EXPECT_EQ(asked, QStringLiteral("Delete?|Do you wish to delete this favorite entry?"));
    EXPECT_EQ(favorites.descriptions(), (QStringList{QStringLiteral("b"), QStringLiteral("c")}));
}

// Pictures of every page, the serverbook and the favorites dialogs for a look by eye:
// KIVO_GRAB_DIR=<folder> ctest -R options_widgets. Skipped otherwise.
TEST_F(OptionWinTest, Screenshots)
{
    const QString folder = test::grabFolder();
    if (folder.isEmpty())
        GTEST_SKIP() << "KIVO_GRAB_DIR not set";
    const auto save = [&](QWidget &w, const QString &name) { test::saveGrab(w, folder, name); };
    // The sample data is stored before dialog() is called, because the window gets its record and
    // highlight rules when it is built.
    store->saveHighlights({QStringLiteral("kivo,0,5"), QStringLiteral("bob,1,0")});
    store->record().smileys_pack = test::testSmileyPack();
    store->record().on_join = QStringLiteral("/usr/share/sounds/join.wav");
    auto win = dialog();
    const auto nodes = optionNodes();
    for (size_t i = 0; i < nodes.size(); ++i) {
        win->ShowNode(int(i));
        // The node number is padded to two digits, for example 03, so that the pictures sort in
        // tree order.
        save(*win,
             QStringLiteral("options_%1_%2").arg(i, 2, 10, QLatin1Char('0')).arg(nodes[i].text.toString()));
    }
    auto book = dialog(TOptionWin::Mode::Serverbook);
    save(*book, QStringLiteral("serverbook"));
    TServEditor editor(TServEditor::Purpose::Edit, {QStringLiteral("ExampleNet")});
    // Entry 1 is the server with SSL and a nick, so more of the editor's fields are filled in the
    // picture.
    editor.SetEntry(*servers->entry(1));
    save(editor, QStringLiteral("serverbook_editor"));
    TwinEditHighlight rule(TwinEditHighlight::Purpose::Add);
    save(rule, QStringLiteral("highlight_editor"));
    NewFavoriteDialog add({QStringLiteral("#chat"), QStringLiteral("irc.two.example"),
                           QStringLiteral("+6697"), QStringLiteral("chat")});
    save(add, QStringLiteral("favorites_new"));
    // The second description contains a comma, which is also the separator before the target, so
    // it has to be quoted.
    FavoritesList favorites({QStringLiteral("#chat,irc.two.example:+6697/chat"),
                             QStringLiteral("\"Kivo, the help channel\",irc.one.example:6667/help")});
    ManageFavoritesDialog manage(favorites);
    save(manage, QStringLiteral("favorites_manage"));
}

} // namespace
} // namespace kivo
