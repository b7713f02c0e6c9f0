/*
 * Tests the window of caught addresses: its columns, the ways to delete, opening a link and the
 * context menu. The fixture fills a real catcher, builds the window on it and replaces the
 * question and the link opener with stubs that only take notes. Deletions are checked both in the
 * table and in the file, and the same four entries serve every fixture test. One test without the
 * fixture looks at how the model turns addresses into links.
 */
#include "features/core/urlcatcher.h"
#include "features/core/urllistmodel.h"
#include "features/widgets/tfrmurls.h"

#include "support/qtprinters.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

namespace kivo {
namespace {

class UrlWindow : public ::testing::Test
{
protected:
    // The delete test also calls this by hand to refill the catcher and get a new window, so it
    // has to work more than once on the same fixture.
    void SetUp() override
    {
        // The entries differ in places only by case, Bob and bob or http and HTTP, so that a match
        // that ignored case would delete too much.
        catcher.CatchUrls("Bob", "look http://a.example/x and www.b.example");
        catcher.CatchUrls("bob", "www.b.example too");
        catcher.CatchUrls("carol", "HTTP://a.example/x");
        window = std::make_unique<TfrmURLs>(catcher);
        window->Prompts.AskYesNo = [this](const QString &title, const QString &text) {
            asked << title + u'|' + text;
            return answer;
        };
        // Keeps the tests from starting a browser and records what would have been opened.
        window->OpenLink = [this](const QUrl &link) { opened << link.toString(); };
    }

    // The entries as the window shows them and as urlcatcher.dat holds them: "nick address".
    QStringList shown() const
    {
        QStringList rows;
        const QAbstractItemModel &model = *window->Urls->model();
        for (int row = 0; row < model.rowCount(); ++row)
            rows << model.index(row, 0).data().toString() + u' ' + model.index(row, 1).data().toString();
        return rows;
    }
    // Loads the file with a separate catcher, so an entry deleted only in memory would still turn
    // up here.
    QStringList stored() const
    {
        UrlCatcher reread(dir.path());
        reread.load();
        QStringList rows;
        for (const CaughtUrl &entry : reread.entries())
            rows << QString::fromUtf8(entry.nick + ' ' + entry.address);
        return rows;
    }

    QTemporaryDir dir;
    // Declared before the window, so the catcher outlives the window built on it.
    UrlCatcher catcher{dir.path()};
    std::unique_ptr<TfrmURLs> window;
    QStringList asked;
    QStringList opened;
    bool answer = true;
};

TEST_F(UrlWindow, ShowsTheEntriesInOrder)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Catched URLs"));
    const QAbstractItemModel &model = *window->Urls->model();
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("From (nickname)"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("URL address"));
    EXPECT_EQ(shown(), (QStringList{"Bob http://a.example/x", "Bob www.b.example", "bob www.b.example",
                                    "carol HTTP://a.example/x"}));
}

// The action is a pointer to a member, not to an object, because each case gets a new window and a
// plain pointer would be left dangling.
struct DeleteCase
{
    const char *name;
    QAction *TfrmURLs::*action; // null: the "&Clear" button
    int row;
    QString question;
    QStringList left;
};

TEST_F(UrlWindow, DeletesAskFirstAndWriteTheFile)
{
    // Taken once for all cases. Every case refills the same four entries in the same order, so
    // these rows stay valid as expected values.
    const QStringList all = shown();
    const DeleteCase cases[] = {
        {"DeleteUrl",
         &TfrmURLs::DeleteUrlAction,
         1,
         "About to delete a URL|do you wish to delete this URL?",
         {all[0], all[2], all[3]}},
        {"FromThisUserExactCase",
         &TfrmURLs::DeleteFromUserAction,
         0,
         "About to delete a range of URLs|do you wish to delete all URLs from this user?",
         {all[2], all[3]}},
        {"SameAddressExactCase",
         &TfrmURLs::DeleteSameAction,
         0,
         "About to delete a range of URLs|do you wish to delete all similar URLs?",
         {all[1], all[2], all[3]}},
        {"Clear",
         nullptr,
         -1,
         "About to clear list|Are you sure you wish to clear the catched URL list?",
         {}},
    };
    for (const DeleteCase &c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp only adds entries, so without this the leftovers of the case before would stay in
        // the list.
        catcher.clear();
        SetUp();
        // Clear runs with row -1, as it needs no selection.
        window->SelectRow(c.row);
        const auto trigger = [&] {
            if (c.action)
                (window.get()->*c.action)->trigger();
            else
                window->ClearButton->click();
        };
        answer = false;
        trigger();
        // Compared before the second trigger, while the list holds exactly one question. It is
        // emptied at the end of the case for the same reason.
        EXPECT_EQ(asked, QStringList{c.question});
        EXPECT_EQ(stored(), all);
        answer = true;
        trigger();
        EXPECT_EQ(shown(), c.left);
        EXPECT_EQ(stored(), c.left);
        asked.clear();
    }
}

// A new window has no selected row. The three delete actions and the visit button must then return
// before asking anything.
TEST_F(UrlWindow, DeletesWithoutASelectedRowDoNothing)
{
    for (QAction *action : {window->DeleteUrlAction, window->DeleteFromUserAction, window->DeleteSameAction})
        action->trigger();
    window->VisitButton->click();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(stored().size(), 4);
}

TEST_F(UrlWindow, VisitOpensTheWebLinkAfterAsking)
{
    window->SelectRow(1);
    answer = false;
    window->VisitButton->click();
    EXPECT_TRUE(opened.isEmpty());
    answer = true;
    window->VisitButton->click();
    EXPECT_EQ(asked.last(),
              QStringLiteral("Open URL|You are about to open this link:\r\nwww.b.example\r\n\r\n"
                             "are you sure you wish to continue?"));
    EXPECT_EQ(opened, QStringList{"http://www.b.example"});
}

TEST(UrlLinks, OnlyWebLinksAreOpened)
{
    QTemporaryDir dir;
    UrlCatcher catcher(dir.path());
    catcher.CatchUrls("eve", "http://");
    catcher.CatchUrls("eve", "https://ok.example/a?b=1");
    catcher.CatchUrls("eve", "HTTP://Upper.example");
    catcher.CatchUrls("eve", "http://[broken");
    UrlListModel model(catcher);
    QStringList links;
    for (int row = 0; row < model.rowCount(); ++row)
        links << model.link(row).toString();
    EXPECT_EQ(links, (QStringList{"", "https://ok.example/a?b=1", "http://upper.example", ""}));
}

TEST_F(UrlWindow, RightClickSelectsTheRowBeforeTheMenu)
{
    // The window has to be shown so that the row gets a real position and the menu can be visible.
    window->show();
    window->SelectRow(0);
    // Uses column 1, so a click beside the nick has to select the row as well.
    const QRect rect = window->Urls->visualRect(window->Urls->model()->index(2, 1));
    QContextMenuEvent event(QContextMenuEvent::Mouse, rect.center(),
                            window->Urls->viewport()->mapToGlobal(rect.center()));
    // The position is relative to the viewport, so the event goes there and not to the tree view.
    // The menu must open without blocking, or the checks below would not be reached.
    QApplication::sendEvent(window->Urls->viewport(), &event);
    EXPECT_EQ(window->SelectedRow(), 2);
    EXPECT_TRUE(window->ContextMenu->isVisible());
    // Closes the popup before the fixture destroys the window.
    window->ContextMenu->hide();
}

} // namespace
} // namespace kivo
