#include "features/core/ignorelist.h"
#include "features/core/ignorelistmodel.h"
#include "features/widgets/tfrmignore.h"

#include "support/qtprinters.h"
#include "support/text.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

namespace kivo {
namespace {

using kivo::test::fileBytes;

TEST(IgnoreWindow, ShowsTheRulesAndUnignoresAfterAsking)
{
    QTemporaryDir dir;
    IgnoreList list(dir.path());
    list.add("bob", "bobuser@bob.host");
    list.addMask("example.org");
    list.add("carol", "c@carol.net");

    TfrmIgnore window(list);
    QStringList asked;
    bool answer = false;
    // Captures by reference, so setting answer further down changes what this same stub returns.
    window.Prompts.AskYesNo = [&](const QString &title, const QString &text) {
        asked << title + u'|' + text;
        return answer;
    };
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Ignored Users"));
    const QAbstractItemModel &model = *window.Rules->model();
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nickname"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Mask"));
    ASSERT_EQ(model.rowCount(), 3);
    // A rule without a nick shows the marker ">maskonly" in the nick column. The same marker
    // stands on the nick line in the file, which keeps the pairs of lines in step.
    EXPECT_EQ(model.index(1, 0).data().toString(), QStringLiteral(">maskonly"));
    EXPECT_EQ(model.index(1, 1).data().toString(), QStringLiteral("example.org"));
    EXPECT_FALSE(window.UnignoreButton->isEnabled());

    window.SelectRow(0);
    ASSERT_TRUE(window.UnignoreButton->isEnabled());
    window.UnignoreButton->click();
    EXPECT_EQ(asked, QStringList{"About to unignore someone|Do you wish to unignore this user again?"});
    // A refusal leaves all three rows and the selection in place, so the next click asks about the
    // same rule.
    EXPECT_EQ(model.rowCount(), 3);

    answer = true;
    window.UnignoreButton->click();
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.index(0, 1).data().toString(), QStringLiteral("example.org"));
    EXPECT_EQ(fileBytes(list.filePath()), QByteArray(">maskonly\r\nexample.org\r\ncarol\r\nc@carol.net\r\n"));
    EXPECT_FALSE(window.UnignoreButton->isEnabled()); // the table was refilled without a selection
}

TEST(IgnoreWindow, UnignoreRemovesTheRuleShownWhenTheListChangedMeanwhile)
{
    QTemporaryDir dir;
    IgnoreList list(dir.path());
    list.add("bob", "bobuser@bob.host");
    list.addMask("example.org");
    list.add("carol", "c@carol.net");
    TfrmIgnore window(list);
    window.Prompts.AskYesNo = [](const QString &, const QString &) { return true; };

    list.remove(0); // "/IGNORE REMOVE 0" from a script while the window is open
    // The list now holds example.org and carol, while row 1 of the window still shows example.org.
    // Index 1 of the list is carol, so removing by row number would take the wrong rule. That
    // carol survives proves the shown rule was looked up.
    window.SelectRow(1);
    window.UnignoreButton->click();
    ASSERT_EQ(list.rules().size(), 1);
    EXPECT_EQ(list.rules()[0].nick, QByteArray("carol"));
    // The refill after the removal also drops the outdated row for bob, so the table goes from
    // three rows to one.
    EXPECT_EQ(window.Rules->model()->rowCount(), 1);
}

} // namespace
} // namespace kivo
