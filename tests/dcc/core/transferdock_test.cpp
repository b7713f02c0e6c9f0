#include "dcc/core/dccquestion.h"
#include "dcc/core/tdccsrvwin.h"
#include "dcc/core/transferdock.h"

#include "support/qtprinters.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kivo::dcc {
namespace {

using namespace transferdock;
using ::testing::ElementsAre;

// Six pixels per character: widths a test can count.
int counted(const QString &text)
{
    return int(text.toUcs4().size()) * 6;
}

Measure countedMeasure()
{
    return {counted, [](const QString &t) { return int(t.toUcs4().size()) * 4; }};
}

TEST(TransferDockTexts, SizesAndSpeedsScaleByWholeUnits)
{
    struct Case
    {
        const char *name;
        qint64 value;
        const char *bytes;
        const char *speed;
    } cases[] = {
        {"nothing", 0, "0B", "0B/s"},
        {"1024 stays in bytes", 1024, "1024B", "1024B/s"},
        {"just above 1024", 1025, "1kB", "1kB/s"},
        {"one and a half kB", 1536, "1kB", "1kB/s"},
        {"one and a half MB", 1572864, "1MB", "1MB/s"},
        {"three MB", 3145728, "3MB", "3MB/s"},
        {"five GiB", qint64(5) << 30, "5GB", "5GB/s"},
        {"beyond GB stays in GB", qint64(5) << 40, "5120GB", "5120GB/s"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScaledBytes(c.value), QString::fromLatin1(c.bytes));
        EXPECT_EQ(ScaledSpeed(c.value), QString::fromLatin1(c.speed));
    }
    EXPECT_EQ(SizeText(1572864, 3145728), QStringLiteral("1MB / 3MB"));
}

TEST(TransferDockTexts, TimesInMinutesAndSeconds)
{
    struct Case
    {
        qint64 seconds;
        const char *text;
    } cases[] = {{0, "00:00"},     {59, "00:59"},  {61, "01:01"},
                 {6000, "100:00"}, {-5, "00:-05"}, {-65, "-01:-05"}};
    for (const Case &c : cases)
        EXPECT_EQ(MinutesSeconds(c.seconds), QString::fromLatin1(c.text)) << c.seconds;

    DockRow row;
    row.FileSize = 3145728;
    row.StartPosition = 1048576; // resumed at 1 MiB: 2 MiB to move
    row.Speed = 1536;
    row.StartTick = 10'000;
    const Times t = TimesOf(row, 10'000 + 90'500);
    EXPECT_EQ(t.Elapsed, 90);
    EXPECT_EQ(t.Total, 1365); // 2,097,152 / 1,536 = 1365.33
    EXPECT_EQ(t.Remaining, 1275);
    EXPECT_EQ(t.Text(), QStringLiteral("01:30 / 22:45 / 21:15"));
}

TEST(TransferDockTexts, FileNamesAreShortenedToFit)
{
    struct Case
    {
        const char *name;
        QString fileName;
        int width;
        QString shown;
    } cases[] = {
        {"fits", QStringLiteral("notes.txt"), 200, QStringLiteral("notes.txt")},
        // 30 characters (180 px) beside 40 px in 150: first q characters, "...", the last 7.
        {"shortened", QStringLiteral("ubuntu-24.04-desktop-amd64.iso"), 150,
         QStringLiteral("ubuntu-...d64.iso")},
        {"down to one character", QStringLiteral("ubuntu-24.04-desktop-amd64.iso"), 10,
         QStringLiteral("u...d64.iso")},
        {"too short to shorten", QStringLiteral("report.pdf"), 10, QStringLiteral("report.pdf")},
        {"characters, not halves of pairs",
         QStringLiteral("\U0001F600\U0001F600\U0001F600\U0001F600-file-name.tar.gz"), 150,
         QStringLiteral("\U0001F600\U0001F600\U0001F600\U0001F600-fi....tar.gz")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString shown = ShortenFileName(c.fileName, c.width, 40, counted);
        EXPECT_EQ(shown, c.shown);
        if (shown != c.fileName && c.width > 100) {
            EXPECT_LE(counted(shown) + 4 + 40, c.width);
        }
    }
}

TEST(TransferDockLayout, ProgressWidth)
{
    EXPECT_EQ(ProgressWidth(200, 1572864, 3145728), 100);
    EXPECT_EQ(ProgressWidth(200, 1, 3), 67);
    EXPECT_EQ(ProgressWidth(200, 0, 3145728), 0);
    EXPECT_EQ(ProgressWidth(200, 10, 0), 200) << "a size of 0 divides nothing";
    EXPECT_EQ(ProgressWidth(200, 20, 10), 200) << "never beyond the dock";
}

TEST(TransferDockLayout, RowOfASlotWithItsBarChevronsAndTexts)
{
    DockRow row;
    row.Slot = 3;
    row.FileName = QStringLiteral("ubuntu-24.04-desktop-amd64.iso");
    row.Nick = "bob";
    row.FileSize = 3145728;
    row.Position = 1572864;
    row.ReceivedBytes = 1572864;
    row.Speed = 1536;
    row.Phase = 4;
    row.StartTick = 0;
    row.Active = true;
    const RowLayout l = LayoutRow(row, 200, 10, 12'000, countedMeasure());
    EXPECT_EQ(l.Top, 54); // (3 - 1) * 32 - 10
    EXPECT_EQ(l.Bar, QRect(0, 54, 100, 16));
    EXPECT_EQ(l.BarRest, QRect(101, 54, 99, 16));
    // k from 0 to 100 / 10 + 1: two strokes each, from phase - 10 on, every 10 pixels.
    ASSERT_EQ(l.Chevrons.size(), 24);
    EXPECT_EQ(l.Chevrons[0], QLine(-6, 54, 2, 62));
    EXPECT_EQ(l.Chevrons[1], QLine(2, 62, -6, 70));
    EXPECT_EQ(l.Chevrons[22], QLine(104, 54, 112, 62));

    QStringList texts;
    for (const PlacedText &t : l.Texts)
        texts << QStringLiteral("%1 %2,%3%4")
                     .arg(t.Text)
                     .arg(t.Anchor.x())
                     .arg(t.Anchor.y())
                     .arg(t.RightAligned ? u" right" : u"");
    // The size text (9 characters, 36 px) is the wider: the name gets 200 - 36 - 4 = 160 px.
    EXPECT_THAT(texts,
                ElementsAre(QStringLiteral("ubuntu-24.04-des...d64.iso 0,54"),
                            QStringLiteral("1MB / 3MB 200,54 right"), QStringLiteral("1kB/s 200,62 right"),
                            QStringLiteral("Receiving from: 0,69"), QStringLiteral("bob 0,77"),
                            QStringLiteral("Time / Total / Remaining 200,69 right"),
                            QStringLiteral("00:12 / 34:08 / 33:56 200,77 right")));
}

TEST(TransferDockLayout, OnlyDownloadsThatMovedDataAndMeetTheAreaGetRows)
{
    DockRow moving;
    moving.Active = true;
    moving.Position = moving.ReceivedBytes = moving.Speed = moving.FileSize = 100;
    QList<DockRow> rows;
    for (int slot : {1, 2, 3, 4, 5, 9}) {
        DockRow r = moving;
        r.Slot = slot;
        rows << r;
    }
    rows[1].Speed = 0;         // slot 2: no speed measured yet
    rows[2].ReceivedBytes = 0; // slot 3: nothing received by this transfer
    rows[3].Active = false;    // slot 4: cancelled
    QList<int> numbers;
    for (const RowLayout &l : LayoutRows(rows, 200, 160, 0, 0, countedMeasure()))
        numbers << l.Slot;
    EXPECT_THAT(numbers, ElementsAre(1, 5)) << "slot 9 lies below the 160 pixels of five rows";
    numbers.clear();
    for (const RowLayout &l : LayoutRows(rows, 200, 160, 130, 0, countedMeasure()))
        numbers << l.Slot;
    EXPECT_THAT(numbers, ElementsAre(5, 9)) << "scrolled by 130: rows 5 to 9 meet the area";
}

TEST(TransferDockLayout, ScrollRangeAndTheSlotUnderThePointer)
{
    EXPECT_EQ(ScrollMaximum(5, 393), 0) << "five rows fill 160 pixels";
    EXPECT_EQ(ScrollMaximum(5, 100), 60);
    EXPECT_EQ(ScrollMaximum(25, 393), 407);
    EXPECT_EQ(ScrollMaximum(0, 393), 0);

    struct Case
    {
        int y, scroll, slot;
    } cases[] = {{0, 0, 1},     {31, 0, 1},  {32, 0, 2},   {0, 32, 2}, {799, 0, 25},
                 {700, 99, 25}, {800, 0, 0}, {760, 40, 0}, {-1, 0, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(SlotAt(c.y, c.scroll), c.slot) << "y " << c.y << " scroll " << c.scroll;
}

TEST(SendMonitorLayout, HeaderColumnsAndBars)
{
    QList<SendRow> rows(4);
    rows[0].Nick = "alice";
    rows[0].Description = QStringLiteral("/home/me/report.pdf"); // 19 characters
    rows[0].Percent = 45;
    rows[2].Nick = "bartholomew"; // wider than "nickname: ", with 6 pixels before its bar
    rows[2].Description = QStringLiteral("DCC Chat Session");
    // rows 1 and 3 are free
    const SendMonitorLayout l = LayOutSendMonitor(rows, counted, 14, 0);
    ASSERT_FALSE(l.Empty);
    EXPECT_EQ(l.Header, QRect(0, 0, 72 + 154, 16)); // one line + 2
    EXPECT_EQ(l.HeaderFileAt.x(), 72);
    ASSERT_EQ(l.Rows.size(), 2);
    EXPECT_EQ(l.Rows[0].Nick, QStringLiteral("alice"));
    EXPECT_EQ(l.Rows[0].NickAt, QPoint(0, 16));
    EXPECT_EQ(l.Rows[0].Grey, QRect(72, 16, 154, 14)); // 19 * 6 + 40
    EXPECT_EQ(l.Rows[0].Red, QRect(72, 16, 69, 14));   // 154 * 45 / 100
    EXPECT_EQ(l.Rows[0].Label, QStringLiteral("/home/me/report.pdf (45%)"));
    EXPECT_EQ(l.Rows[1].NickAt, QPoint(0, 30));
    EXPECT_EQ(l.Rows[1].Red.width(), 0);
    EXPECT_EQ(l.ContentHeight, 16 + 28);

    EXPECT_TRUE(LayOutSendMonitor(QList<SendRow>(1), counted, 14).Empty)
        << "one free row: the background only";
}

TEST(DccQuestions, TheWarningIsSplitOff)
{
    const QuestionParts plain =
        SplitQuestion(QStringLiteral("Do you wish to receive file:\r\nx.zip\r\nfrom: bob (1.2.3.4:5000)?"));
    EXPECT_THAT(plain.Lines,
                ElementsAre(QStringLiteral("Do you wish to receive file:"), QStringLiteral("x.zip"),
                            QStringLiteral("from: bob (1.2.3.4:5000)?")));
    EXPECT_TRUE(plain.Warning.isEmpty());
    const QuestionParts warned =
        SplitQuestion(QStringLiteral("Do you wish to DCC chat with bob\r\nfrom: 10.0.0.1:80?\r\n\r\nWarning: "
                                     "the offer points to a local, private or system address."));
    EXPECT_THAT(warned.Lines, ElementsAre(QStringLiteral("Do you wish to DCC chat with bob"),
                                          QStringLiteral("from: 10.0.0.1:80?")));
    EXPECT_EQ(warned.Warning, QStringLiteral("the offer points to a local, private or system address."));
}

} // namespace
} // namespace kivo::dcc
