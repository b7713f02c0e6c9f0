#include "app/widgets/tinfobar.h"

#include "base/inifile.h"
#include "settings/settingsstore.h"
#include "textview/core/ircpalette.h"

#include "settings/support/tempsettings.h"
#include "support/qtprinters.h"
#include "support/text.h"

#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

namespace kivo {
namespace {

using kivo::test::s;

class TInfoBarTest : public ::testing::Test
{
protected:
    // The question is noted as "title|text" and answered with the answer field; a path to be
    // opened is just noted.
    TInfoBarTest()
    {
        bar.ConfirmOpen = [this](const QString &title, const QString &text) {
            asked << title + u'|' + text;
            return answer;
        };
        bar.OpenFile = [this](const QString &path) { opened << path; };
    }
    InfoPanelModel model;
    TInfoBar bar{model};
    QStringList asked;
    QStringList opened;
    bool answer = false;
};

TEST_F(TInfoBarTest, TabsAndColumns)
{
    QStringList tabs;
    for (int i = 0; i < bar.count(); ++i)
        tabs << bar.tabText(i);
    EXPECT_EQ(tabs, (QStringList{s("Highlight messages"), s("Notices"), s("DCC Messages"), s("URLs"),
                                 s("Completed Downloads"), s("Audio")}));
    EXPECT_EQ(bar.widget(5), bar.AudioTab);
    QTreeView *hl = bar.ListView(InfoList::Highlights);
    EXPECT_EQ(hl->model()->headerData(2, Qt::Horizontal).toString(), s("Highlight on"));
    EXPECT_EQ(bar.minimumHeight(), 75);
    EXPECT_EQ(bar.maximumHeight(), 300);
}

TEST_F(TInfoBarTest, AddedEntriesAreSelectedExceptNotices)
{
    bar.show();
    model.AddHighlight(s("12:00:00"), "bob", "kivo", "#chat> kivo rocks");
    model.AddHighlight(s("12:00:01"), "eve", "kivo", "#chat> kivo again");
    QTreeView *hl = bar.ListView(InfoList::Highlights);
    // New entries come in at row 0, so the second one pushes the first down to row 1 and takes the
    // selection.
    EXPECT_EQ(hl->currentIndex().row(), 0);
    EXPECT_EQ(hl->currentIndex().data().toString(), s("12:00:01"));
    EXPECT_TRUE(hl->selectionModel()->isRowSelected(0, {}));

    QTreeView *notices = bar.ListView(InfoList::Notices);
    model.AddNotice(s("12:01:00"), "NickServ", "hello");
    EXPECT_FALSE(notices->selectionModel()->hasSelection());

    // The user's choice reaches the list, and newer notices do not move it.
    notices->setCurrentIndex(notices->model()->index(0, 0));
    EXPECT_EQ(model.List(InfoList::Notices).SelectedRow(), 0);
    model.AddNotice(s("12:01:01"), "ChanServ", "hi");
    // The newer notice came in above the chosen one and moved it from row 0 to row 1; the
    // selection follows the entry, not the row number.
    EXPECT_EQ(notices->currentIndex().row(), 1);
    EXPECT_EQ(model.List(InfoList::Notices).SelectedRow(), 1);
}

TEST_F(TInfoBarTest, OpeningADownloadAsksFirst)
{
    QTemporaryDir dir;
    const QString notes = dir.path() + s("/notes.txt");
    const QString script = dir.path() + s("/setup.sh");
    for (const QString &path : {notes, script}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("echo hello\n");
    }
    model.AddCompletedDownload(s("13:00:00"), "bob", script);
    model.AddCompletedDownload(s("13:00:01"), "bob", notes + s(" (incomplete: 3 of 11 bytes)"));
    QTreeView *downloads = bar.ListView(InfoList::CompletedDownloads);
    const QModelIndex entry = downloads->model()->index(0, 1); // the newest: notes.txt

    answer = false;
    emit downloads->doubleClicked(entry);
    EXPECT_EQ(asked, QStringList{s("Confirm opening file|Are you sure you want to open:\r\n") + notes +
                                 s("\r\nIt may contain malicious data.")});
    EXPECT_TRUE(opened.isEmpty());

    answer = true;
    emit downloads->doubleClicked(entry);
    EXPECT_EQ(opened, QStringList{notes});

    // A script opens the folder it lies in, never itself.
    opened.clear();
    emit downloads->doubleClicked(downloads->model()->index(1, 1));
    EXPECT_EQ(opened, QStringList{dir.path()});

    asked.clear();
    bar.OpenDownload(5); // no such entry
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(TInfoBarTest, ListsTakeTheEditColours)
{
    ColorRoles roles = defaultColorRoles();
    // Roles hold palette numbers, not colours.
    roles[cEditBack] = 1; // black
    roles[cEdit] = 8;     // yellow
    bar.ApplyColours(roles);
    for (int i = 0; i < infoListCount; ++i) {
        const QPalette p = bar.ListView(InfoList(i))->palette();
        EXPECT_EQ(p.color(QPalette::Base), QColor(Qt::black));
        EXPECT_EQ(p.color(QPalette::Text), QColor::fromRgb(PaletteRgb(8)));
    }
}

TEST(TInfoBarHeight, HeldAndStoredOnResize)
{
    test::TempSettings temp;
    SettingsStore &store = temp.store;
    InfoPanelModel model;
    TInfoBar bar(model);
    EXPECT_EQ(bar.sizeHint().height(), 160);
    bar.resize(400, 200);
    bar.show();
    model.SetStore(&store);
    bar.resize(400, 40);
    EXPECT_EQ(bar.height(), 75);
    EXPECT_EQ(IniFile(store.iniPath()).readInteger(u"Infobar", u"height", -1), 75);
    bar.resize(400, 1000);
    EXPECT_EQ(bar.height(), 300);
    EXPECT_EQ(IniFile(store.iniPath()).readInteger(u"Infobar", u"height", -1), 300);
    bar.resize(400, 222);
    EXPECT_EQ(store.kept().infobarHeight, 222);
}

} // namespace
} // namespace kivo
