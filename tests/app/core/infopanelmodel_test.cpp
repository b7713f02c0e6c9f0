#include "app/core/infopanelmodel.h"
#include "base/inifile.h"
#include "settings/settingsstore.h"

#include "settings/support/tempsettings.h"
#include "support/qtprinters.h"
#include "support/text.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kivo {
namespace {

using kivo::test::s;

QByteArray b(const char *text)
{
    return QByteArray(text);
}

TEST(InfoPanelModel, ListsAndColumns)
{
    InfoPanelModel model;
    const std::pair<InfoList, QStringList> expected[] = {
        {InfoList::Highlights, {s("Time"), s("From"), s("Highlight on"), s("Message")}},
        {InfoList::Notices, {s("Time"), s("From"), s("Message")}},
        {InfoList::DccMessages, {s("Time"), s("From"), s("Message")}},
        {InfoList::Urls, {s("Time"), s("From"), s("Message")}},
        {InfoList::CompletedDownloads, {s("Time"), s("From"), s("Filename")}},
    };
    QStringList titles;
    for (const auto &[list, headers] : expected) {
        // Titles are gathered here and compared after the loop, which checks all five at once.
        titles << InfoPanelModel::Title(list).toString();
        EXPECT_EQ(model.List(list).Headers(), headers);
        EXPECT_EQ(model.List(list).columnCount(), headers.size());
        EXPECT_EQ(model.List(list).headerData(0, Qt::Horizontal).toString(), s("Time"));
    }
    EXPECT_EQ(titles, (QStringList{s("Highlight messages"), s("Notices"), s("DCC Messages"), s("URLs"),
                                   s("Completed Downloads")}));
}

TEST(InfoPanelModel, NewestOnTopAndSelected)
{
    InfoPanelModel model;
    InfoPanelList &urls = model.List(InfoList::Urls);
    // The spy has to exist before the first add, or that add's signal would go uncounted.
    QSignalSpy selected(&urls, &InfoPanelList::selectedRowChanged);
    model.AddUrl(s("10:00:00"), b("bob"), b("#chat> see www.example.org"));
    model.AddUrl(s("10:00:05"), b("eve"), b("#chat> http://example.net"));
    // An ASSERT, so that the test stops here instead of reading rows that are not there.
    ASSERT_EQ(urls.Count(), 2);
    EXPECT_EQ(urls.Row(0), (QStringList{s("10:00:05"), s("eve"), s("#chat> http://example.net")}));
    // The first entry has moved from row 0 to row 1.
    EXPECT_EQ(urls.Cell(1, 1), s("bob"));
    EXPECT_EQ(urls.SelectedRow(), 0);
    EXPECT_EQ(selected.count(), 2); // each add selects the new top row

    model.AddDccMessage(s("10:01:00"), b("bob"), b("Incoming DCC transfer"));
    model.AddCompletedDownload(s("10:02:00"), b("bob"), s("/home/me/downloads/a.txt"));
    EXPECT_EQ(model.List(InfoList::DccMessages).SelectedRow(), 0);
    EXPECT_EQ(model.List(InfoList::CompletedDownloads).Cell(0, 2), s("/home/me/downloads/a.txt"));
    EXPECT_EQ(model.List(InfoList::CompletedDownloads).SelectedRow(), 0);
}

TEST(InfoPanelModel, NoticesAreNotSelected)
{
    InfoPanelModel model;
    InfoPanelList &notices = model.List(InfoList::Notices);
    QSignalSpy selected(&notices, &InfoPanelList::selectedRowChanged);
    model.AddNotice(s("09:00:00"), b("NickServ"), b("This nickname is registered."));
    // -1 means that no row is selected; adding a notice leaves it so and emits no signal.
    EXPECT_EQ(notices.SelectedRow(), -1);
    EXPECT_EQ(selected.count(), 0);

    // A notice the user selected stays selected while newer ones push it down.
    notices.SetSelectedRow(0);
    model.AddNotice(s("09:00:01"), b("ChanServ"), b("Welcome"));
    EXPECT_EQ(notices.Cell(0, 1), s("ChanServ"));
    // The selection follows the entry, not the row number: NickServ moves from row 0 to row 1 and
    // the selected row moves with it.
    EXPECT_EQ(notices.SelectedRow(), 1);
    EXPECT_EQ(notices.Cell(notices.SelectedRow(), 1), s("NickServ"));
}

TEST(InfoPanelModel, OldestEntryGoesWhenAListIsFull)
{
    InfoPanelModel model;
    InfoPanelList &notices = model.List(InfoList::Notices);
    // Each sender is its own counter, so the rows can be told apart: "0" ends up in the last row
    // and the highest number in row 0.
    for (int i = 0; i < InfoPanelModel::maxEntries; ++i)
        model.AddNotice(s("00:00:00"), QByteArray::number(i), b("n"));
    notices.SetSelectedRow(InfoPanelModel::maxEntries - 1); // the oldest, "0"
    model.AddNotice(s("00:00:01"), b("new"), b("n"));
    EXPECT_EQ(notices.Count(), InfoPanelModel::maxEntries);
    EXPECT_EQ(notices.Cell(0, 1), s("new"));
    // The list was already full, so the new entry pushed out "0" and left "1" as the oldest.
    EXPECT_EQ(notices.Cell(InfoPanelModel::maxEntries - 1, 1), s("1"));
    EXPECT_EQ(notices.SelectedRow(), -1); // the selected entry is gone
}

class InfoPanelStoreTest : public ::testing::Test, protected test::TempSettings
{
};

TEST_F(InfoPanelStoreTest, TextsDecodeByParseUtf8)
{
    InfoPanelModel model;
    model.SetStore(&store);
    const QByteArray word = b("gr\xC3\xBC\xC3\x9F");
    // The flag is read when an entry is added. Switching it between the two adds changes the
    // second one only; the first keeps its decoded text.
    store.record().parseutf8 = true;
    model.AddHighlight(s("12:00:00"), b("bob"), word, b("#chat> gr\xC3\xBC\xC3\x9F dich"));
    store.record().parseutf8 = false;
    model.AddHighlight(s("12:00:01"), b("bob"), word, b("#chat> x"));
    const InfoPanelList &hl = model.List(InfoList::Highlights);
    // Row 1 is the first entry, added while UTF-8 was on.
    EXPECT_EQ(hl.Cell(1, 2), s("grüß"));
    EXPECT_EQ(hl.Cell(1, 3), s("#chat> grüß dich"));
    // Each byte turns into one character here: C3 BC reads as "Ã¼" and C3 9F as "ÃŸ".
    EXPECT_EQ(hl.Cell(0, 2), s("grÃ¼ÃŸ")); // Windows-1252 reading of the same bytes
    EXPECT_EQ(hl.SelectedRow(), 0);
}

TEST_F(InfoPanelStoreTest, HeightIsHeldAndStored)
{
    struct Case
    {
        const char *name;
        int requested;
        int held;
    };
    const Case cases[] = {
        {"below the minimum", 20, 75}, {"the minimum", 75, 75},         {"in range", 180, 180},
        {"the maximum", 300, 300},     {"above the maximum", 900, 300}, {"negative", -5, 75},
    };
    InfoPanelModel model;
    // The height is limited to the range even without a store; only the writing is left out.
    EXPECT_EQ(model.Resized(500), 300); // without a store nothing is written
    EXPECT_FALSE(IniFile(store.iniPath()).hasKey(u"Infobar", u"height"));
    model.SetStore(&store);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InfoPanelModel::HoldHeight(c.requested), c.held);
        EXPECT_EQ(model.Resized(c.requested), c.held);
        // The default of -1 lies outside the permitted range, so a key that was never written
        // would fail the comparison.
        EXPECT_EQ(IniFile(store.iniPath()).readInteger(u"Infobar", u"height", -1), c.held);
        EXPECT_EQ(store.kept().infobarHeight, c.held);
    }
    // A second store reads the same file, as after a restart. It finds 75 because the last case,
    // -5, was raised to the minimum.
    SettingsStore again(folders);
    again.LoadSettings();
    EXPECT_EQ(again.kept().infobarHeight, 75);
    InfoPanelModel other;
    other.SetStore(&again);
    EXPECT_EQ(other.StoredHeight(), 75);
}

TEST_F(InfoPanelStoreTest, StoredHeightOutsideTheRangeIsHeld)
{
    // Written straight to the file, past the limits that Resized() applies; the store sees it only
    // after loading again.
    IniFile(store.iniPath()).writeInteger(u"Infobar", u"height", 5000);
    store.LoadSettings();
    InfoPanelModel model;
    // With no store attached the model answers with its default of 160.
    EXPECT_EQ(model.StoredHeight(), 160);
    model.SetStore(&store);
    // The limit applies on reading too: the stored 5000 comes back as 300.
    EXPECT_EQ(model.StoredHeight(), 300);
}

} // namespace
} // namespace kivo
