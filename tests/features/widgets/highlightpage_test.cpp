/*
 * Drives the highlight options dialog, its page of rules and the rule editor without a user at the
 * screen. The fixture replaces the page's question and editor callbacks with stubs, so a test sets
 * the next answer and rule, clicks a button and then reads the settings back through a second
 * store. The tests rest on one split: changes to rules are written at once, while the switches
 * wait for OK. The last two tests use the real editor on its own.
 */
#include "app/settings/settingsstore.h"
#include "features/core/highlightlistmodel.h"
#include "features/widgets/highlightdialog.h"
#include "features/widgets/highlightpage.h"
#include "features/widgets/twinedithighlight.h"

#include "support/qtprinters.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace kivo {
namespace {

class HighlightOptions : public ::testing::Test
{
protected:
    HighlightOptions()
    {
        // Both folders point into the temporary directory, so the settings file a test writes goes
        // away with the fixture.
        folders.data = dir.path();
        folders.program = dir.path();
        store = std::make_unique<SettingsStore>(folders);
        store->LoadSettings();
        // Counts the runs of the highlights apply step, which tells an OK that applies the
        // settings from one that only saves them.
        store->setApplyStep(SettingsStore::ApplyStep::Highlights, [this] { ++reloads; });
    }

    // Opens the dialog with stubs in place of its prompts. They capture the fixture and read
    // answer and nextRule when called, so a test can change both while the dialog is open.
    std::unique_ptr<HighlightDialog> open(HighlightDialog::TakeOver takeOver)
    {
        auto dialog = std::make_unique<HighlightDialog>(*store, takeOver);
        HighlightPage &page = *dialog->Page;
        page.Prompts.AskYesNo = [this](const QString &title, const QString &text) {
            asked << title + u'|' + text;
            return answer;
        };
        page.EditRule = [this](bool adding, HighlightRule &rule) {
            // The incoming rule has to be recorded before the next line overwrites it. This is how
            // edits shows what the editor would have been filled with.
            edits << (adding ? QStringLiteral("add ") : QStringLiteral("edit ")) + rule.toText();
            // The rule is replaced even when answer is false, so the cancel test also proves that
            // the page ignores a changed rule after a refusal.
            rule = nextRule;
            return answer;
        };
        return dialog;
    }

    // The rules Kivo.ini holds, read by a store of its own.
    QStringList storedRules() const
    {
        SettingsStore reread(folders);
        reread.LoadSettings();
        return reread.kept().highlights;
    }
    // Reads column 0 from the view's own model, so it checks what the list displays and not what
    // the store holds.
    QStringList shownWords(HighlightPage &page) const
    {
        QStringList words;
        for (int row = 0; row < page.Rules->model()->rowCount(); ++row)
            words << page.Rules->model()->index(row, 0).data().toString();
        return words;
    }

    // Members are destroyed in reverse order, so the store is gone before its directory is
    // deleted.
    QTemporaryDir dir;
    AppFolders folders;
    std::unique_ptr<SettingsStore> store;
    int reloads = 0;
    QStringList asked;
    QStringList edits;
    bool answer = true;
    HighlightRule nextRule;
};

TEST_F(HighlightOptions, AddModifyDeleteWriteTheSectionAtOnce)
{
    auto dialog = open(HighlightDialog::TakeOver::AllAndApply);
    HighlightPage &page = *dialog->Page;
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Options - Highlighting"));
    EXPECT_FALSE(page.ModifyButton->isEnabled());

    // Must be set before the click, because the click runs the editor stub right away. The stored
    // form is word, trigger, colour: "hello" with NickAndMessage and 5 becomes "hello,0,5".
    nextRule = {QStringLiteral("hello"), HighlightRule::NickAndMessage, 5};
    page.AddButton->click();
    nextRule = {QStringLiteral("bob"), HighlightRule::NickOnly, 0};
    page.AddButton->click();
    EXPECT_EQ(storedRules(), (QStringList{"hello,0,5", "bob,1,0"}));
    EXPECT_EQ(shownWords(page), (QStringList{"hello", "bob"}));

    page.SelectRow(0);
    nextRule = {QStringLiteral("hi there"), HighlightRule::MessageOnly, 12};
    page.ModifyButton->click();
    EXPECT_EQ(edits.last(), QStringLiteral("edit hello,0,5")); // the editor opens filled from the rule
    // A word with a blank is stored in quotes. MessageOnly is written as 2.
    EXPECT_EQ(storedRules(), (QStringList{"\"hi there\",2,12", "bob,1,0"}));

    // The refused delete leaves row 0 selected, so the second click acts on the same rule.
    answer = false;
    page.DeleteButton->click();
    EXPECT_EQ(asked, QStringList{"Remove?|Do you wish to remove this highlight?"});
    EXPECT_EQ(storedRules().size(), 2);
    answer = true;
    page.DeleteButton->click();
    EXPECT_EQ(storedRules(), QStringList{"bob,1,0"});
    EXPECT_EQ(shownWords(page), QStringList{"bob"});
}

TEST_F(HighlightOptions, RulesNotEditedKeepTheirStoredText)
{
    QFile ini(store->iniPath());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The first rule has a trigger that is no number. The text is written straight to the file
    // because the page itself would not produce it. The store has to load again before the dialog
    // opens.
    ini.write("[highlights]\r\ncount=2\r\nh1=odd,x,99\r\nh2=bob,1,3\r\n");
    ini.close();
    store->LoadSettings();
    auto dialog = open(HighlightDialog::TakeOver::AllAndApply);
    HighlightPage &page = *dialog->Page;
    page.SelectRow(1);
    nextRule = {QStringLiteral("carol"), HighlightRule::NickOnly, 3};
    page.ModifyButton->click();
    // Only the edited row is written anew. Row 0 keeps "odd,x,99" exactly, although its parsed
    // form differs.
    EXPECT_EQ(storedRules(), (QStringList{"odd,x,99", "carol,1,3"}));
    page.SelectRow(0);
    // Handing the parsed rule back unchanged still counts as an edit, so the row is now rewritten
    // from its parsed values and the old text is lost.
    nextRule = page.Model().rule(0);
    page.ModifyButton->click();
    EXPECT_EQ(edits.last(), QStringLiteral("edit odd,0,0")); // items that are no numbers read as 0
    EXPECT_EQ(storedRules(), (QStringList{"odd,0,0", "carol,1,3"}));
}

TEST_F(HighlightOptions, CancelledEditorChangesNothing)
{
    auto dialog = open(HighlightDialog::TakeOver::AllAndApply);
    answer = false;
    dialog->Page->AddButton->click();
    EXPECT_TRUE(storedRules().isEmpty());
    EXPECT_EQ(dialog->Page->Model().rowCount(), 0);
}

// The rule was stored by the Add click and survives Cancel. The ticked box lives only in the
// dialog until OK, so the record stays off and no apply step runs.
TEST_F(HighlightOptions, CancelKeepsTheRulesButNotTheSwitches)
{
    auto dialog = open(HighlightDialog::TakeOver::AllAndApply);
    dialog->Page->EnableBox->setChecked(true);
    nextRule = {QStringLiteral("kivo"), 0, 0};
    dialog->Page->AddButton->click();
    dialog->CancelButton->click();
    EXPECT_EQ(storedRules(), QStringList{"kivo,0,0"});
    EXPECT_FALSE(store->record().highlights_enable);
    EXPECT_EQ(reloads, 0);
}

TEST_F(HighlightOptions, OkTakesOverTheSwitches)
{
    struct Case
    {
        const char *name;
        HighlightDialog::TakeOver takeOver;
        // Expected state of both balloon switches after OK. All four boxes are ticked in either
        // case, so false means that this mode leaves the balloon settings alone.
        bool balloonTaken;
        int reloads;
    } const cases[] = {
        {"OptionsApplyAll", HighlightDialog::TakeOver::AllAndApply, true, 1},
        {"WizardSavesEngineAndBeep", HighlightDialog::TakeOver::EngineAndBeepAndSave, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Writes default settings back to the file. Without this the wizard case would read the
        // balloon switches stored by the case before it and fail.
        store->record() = settings{};
        store->SaveSettings();
        reloads = 0;
        auto dialog = open(c.takeOver);
        HighlightPage &page = *dialog->Page;
        for (QCheckBox *box : {page.EnableBox, page.BeepBox, page.BalloonBox, page.BalloonHideBox})
            box->setChecked(true);
        dialog->OkButton->click();
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        // A new store proves that OK reached the file, since the record in memory alone would not
        // show a missing save.
        SettingsStore reread(folders);
        reread.LoadSettings();
        EXPECT_TRUE(reread.record().highlights_enable);
        EXPECT_TRUE(reread.record().highlights_beep);
        EXPECT_EQ(reread.record().highlights_balloon, c.balloonTaken);
        EXPECT_EQ(reread.record().highlights_balloonhide, c.balloonTaken);
        EXPECT_EQ(reloads, c.reloads);
    }
}

TEST_F(HighlightOptions, HideInTrayOnlyWithBalloons)
{
    // Set before the dialog opens, because the page has to take its initial box states from the
    // record.
    store->record().highlights_balloon = true;
    auto dialog = open(HighlightDialog::TakeOver::AllAndApply);
    HighlightPage &page = *dialog->Page;
    EXPECT_TRUE(page.BalloonBox->isChecked());
    EXPECT_TRUE(page.BalloonHideBox->isEnabled());
    page.BalloonBox->setChecked(false);
    EXPECT_FALSE(page.BalloonHideBox->isEnabled());
}

TEST(HighlightEditor, BuildsTheRuleFromItsFields)
{
    struct Case
    {
        const char *name;
        TwinEditHighlight::Purpose purpose;
        QString title;
        QString button;
    } const cases[] = {
        {"Add", TwinEditHighlight::Purpose::Add, "Add highlight.", "&Add"},
        {"Edit", TwinEditHighlight::Purpose::Edit, "Edit highlight.", "&Edit"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TwinEditHighlight editor(c.purpose, {QStringLiteral("ell"), HighlightRule::MessageOnly, 5});
        EXPECT_EQ(editor.windowTitle(), c.title);
        EXPECT_EQ(editor.OkButton->text(), c.button);
        // Entry 0 stands for no colour and has no icon, and 16 colours follow. The index is the
        // stored number: choosing entry 12 below ends the text in ",12".
        EXPECT_EQ(editor.Colour->count(), 17);
        EXPECT_TRUE(editor.Colour->itemIcon(0).isNull());
        EXPECT_FALSE(editor.Colour->itemIcon(16).isNull());
        EXPECT_EQ(editor.Rule(), (HighlightRule{QStringLiteral("ell"), HighlightRule::MessageOnly, 5}));
        editor.Word->setText(QStringLiteral("Grüße"));
        // The ids in the button group are the trigger values themselves, so NickOnly finds its
        // button directly and comes out as 1.
        editor.Trigger->button(HighlightRule::NickOnly)->click();
        editor.Colour->setCurrentIndex(12);
        EXPECT_EQ(editor.Rule().toText(), QStringLiteral("Grüße,1,12"));
    }
}

TEST(HighlightEditor, NewRuleStartsAsNickAndMessageWithoutColour)
{
    TwinEditHighlight editor(TwinEditHighlight::Purpose::Add);
    // The constructor without a rule must give the same result as a default rule, so an untouched
    // editor adds no hidden trigger or colour.
    EXPECT_EQ(editor.Rule(), HighlightRule{});
    EXPECT_EQ(editor.Trigger->checkedButton()->text(), QStringLiteral("Nick and Message"));
}

} // namespace
} // namespace kivo
