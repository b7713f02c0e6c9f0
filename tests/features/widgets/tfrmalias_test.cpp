/*
 * Exercises the alias editor window against a store in a temporary folder that starts with the
 * default aliases. Tests select rows, type into the text area and click buttons, while stubs
 * answer the prompts and note what was asked. Text is stored when the area loses focus, when
 * another row is chosen or when the window closes, so most checks read the file back through a
 * separate store.
 */
#include "features/core/aliaslistmodel.h"
#include "features/core/aliasstore.h"
#include "features/widgets/tfrmalias.h"

#include "support/qtprinters.h"

#include <QApplication>
#include <QFile>
#include <QFocusEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kivo {
namespace {

// No file: the four default aliases.
AliasStore loaded(const QString &folder)
{
    AliasStore store(folder);
    store.load();
    return store;
}

class AliasEditor : public ::testing::Test
{
protected:
    AliasEditor()
    {
        // The stubs note title and question joined by a bar, and read answer at the time of the
        // call, so a test may change it between clicks.
        window.Prompts.AskYesNo = [this](const QString &title, const QString &text) {
            asked << title + u'|' + text;
            return answer;
        };
        window.Prompts.AskText = [this](const QString &title, const QString &prompt, QString &text) {
            asked << title + u'|' + prompt;
            // Filled in even when answer is false. The cancelled case thereby proves that a typed
            // name is dropped.
            text = typedName;
            return answer;
        };
    }

    // The text area loses the focus, as when the user clicks elsewhere.
    void leaveText()
    {
        // Sending the event by hand works without showing or activating the window. The call
        // returns only after the event is handled, so the file can be read right after.
        QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
        QApplication::sendEvent(window.AliasDoes, &out);
    }
    QStringList listNames()
    {
        QStringList result;
        for (int row = 0; row < window.Model().rowCount(); ++row)
            result << window.Model().name(row);
        return result;
    }
    // What aliases.dat holds, read by a store of its own.
    QList<Alias> fileAliases() const
    {
        AliasStore reread(dir.path());
        reread.load();
        return reread.aliases();
    }

    // The order matters: the folder must exist before the store loads from it, and the window is
    // built on the loaded store. Destruction runs the other way round.
    QTemporaryDir dir;
    AliasStore store{loaded(dir.path())};
    TfrmAlias window{store};
    QStringList asked;
    bool answer = true;
    QString typedName;
};

TEST_F(AliasEditor, ShowsTheNamesAndTheLinesOfTheSelectedOne)
{
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Alias editor"));
    EXPECT_EQ(listNames(), (QStringList{"j", "k", "kb", "ct"}));
    EXPECT_FALSE(window.AliasDoes->isEnabled()); // nothing selected yet
    window.SelectRow(2);
    EXPECT_EQ(window.AliasDoes->toPlainText(),
              QStringLiteral("/mode %channel% +b %1\n/kick %channel% %1 :%2"));
    EXPECT_TRUE(window.AliasDoes->isEnabled());
}

TEST_F(AliasEditor, LeavingTheTextStoresTheLinesAtOnce)
{
    window.SelectRow(0);
    // The newline at the end must not add an empty third line: this text is stored as two lines.
    window.AliasDoes->setPlainText(QStringLiteral("/join %1\n/topic %1\n"));
    leaveText();
    const QList<Alias> aliases = fileAliases();
    ASSERT_EQ(aliases.size(), 4);
    EXPECT_EQ(aliases[0].name, QStringLiteral("j"));
    EXPECT_EQ(aliases[0].lines, (QStringList{"/join %1", "/topic %1"}));
}

TEST_F(AliasEditor, ChoosingAnotherNameOrClosingKeepsTheEdit)
{
    window.SelectRow(3);
    window.AliasDoes->setPlainText(QStringLiteral("/topic %channel% :new"));
    window.SelectRow(0); // by keyboard in the list: the text area was left before
    EXPECT_EQ(fileAliases()[3].lines, QStringList{"/topic %channel% :new"});
    window.AliasDoes->setPlainText(QStringLiteral("/join #home"));
    // No focus event is sent here, so the close button itself has to store the pending text.
    window.CloseButton->click();
    EXPECT_EQ(fileAliases()[0].lines, QStringList{"/join #home"});
}

TEST_F(AliasEditor, AddedNameIsStoredWithItsFirstLines)
{
    typedName = QStringLiteral("op");
    window.AddButton->click();
    EXPECT_EQ(asked, QStringList{"Aliasname|Name of your new alias"});
    EXPECT_EQ(listNames().last(), QStringLiteral("op"));
    // The new name goes to the end, after rows 0 to 3, and is selected so that its lines can be
    // typed at once.
    EXPECT_EQ(window.SelectedRow(), 4);
    EXPECT_EQ(fileAliases().size(), 4); // in the list only
    window.AliasDoes->setPlainText(QStringLiteral("/mode %channel% +o %1"));
    leaveText();
    EXPECT_EQ(fileAliases().last().name, QStringLiteral("op"));
    EXPECT_EQ(fileAliases().last().lines, QStringList{"/mode %channel% +o %1"});
}

TEST_F(AliasEditor, AddingNothingOrAKnownName)
{
    // A known name is matched without regard to case and selected instead of added: "KB" finds
    // "kb" in row 2. After a cancel or a blank name nothing is selected, shown as -1.
    struct Case
    {
        const char *name;
        QString typed;
        bool ok;
        int selected;
    } const cases[] = {
        {"Cancelled", QStringLiteral("x"), false, -1},
        {"Blank", QStringLiteral("  "), true, -1},
        {"KnownNameAnyCase", QStringLiteral("KB"), true, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the selection of the case before, so that the expected row can only come from this
        // click.
        window.SelectRow(-1);
        typedName = c.typed;
        answer = c.ok;
        window.AddButton->click();
        EXPECT_EQ(window.Model().rowCount(), 4);
        EXPECT_EQ(window.SelectedRow(), c.selected);
    }
}

TEST_F(AliasEditor, RemoveAsksThenDeletesAndShowsTheLastAlias)
{
    window.SelectRow(1);
    answer = false;
    window.RemoveButton->click();
    EXPECT_EQ(asked, QStringList{"You sure?|Do you wish to delete this alias?"});
    EXPECT_EQ(fileAliases().size(), 4);

    answer = true;
    // Row 1 is still selected after the refusal, so this removes "k", and "kb" and "ct" move up to
    // rows 1 and 2.
    window.RemoveButton->click();
    EXPECT_EQ(listNames(), (QStringList{"j", "kb", "ct"}));
    QStringList stored;
    for (const Alias &alias : fileAliases())
        stored << alias.name;
    EXPECT_EQ(stored, (QStringList{"j", "kb", "ct"}));
    EXPECT_EQ(fileAliases()[2].lines,
              QStringList{"/topic %channel%"}); // the rows that moved kept their lines
    // The selection goes to the last row, not to the row that took the place of the removed one.
    EXPECT_EQ(window.SelectedRow(), 2);
    EXPECT_EQ(window.AliasDoes->toPlainText(), QStringLiteral("/topic %channel%"));
}

} // namespace
} // namespace kivo
