#include "textview/core/formatcodes.h"
#include "textview/core/headlesstextbox.h"
#include "textview/core/smileytable.h"
#include "textview/core/timeformat.h"
#include "textview/core/tircrtfview.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kivo {
namespace {

QByteArray B(const char *s)
{
    return QByteArray(s);
}

TEST(SmileyTable, Substitution)
{
    const SmileyTable table({B(":)"), B(":("), B(";)"), B(":-)")});
    const struct
    {
        const char *name;
        QByteArray in;
        QByteArray out;
    } cases[] = {
        {"at_end", B("<bob> hello :)"), B("<bob> hello \0070")},
        {"at_start_not_replaced", B(":)hello"), B(":)hello")},
        {"glued_not_replaced", B("x:) y"), B("x:) y")},
        {"very_start_not_replaced", B(":) y"), B(":) y")},
        {"spaced_in_middle", B("a :( b"), B("a \0071 b")},
        {"every_occurrence", B("a :) b :) c ;)"), B("a \0070 b \0070 c \0072")},
        {"not_followed_by_space", B("a :)b"), B("a :)b")},
        {"case_ignored", B("ok :D yes :-)"), B("ok :D yes \0073")},
        {"end_counts_only_as_first_occurrence", B("a :)x b :)"), B("a :)x b :)")},
        {"later_spaced_occurrence_counts", B("a :)x b :) c"), B("a :)x b \0070 c")},
        {"every_entry_in_turn", B("x ;) y :) z"), B("x \0072 y \0070 z")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(table.Substitute(c.in), c.out) << c.name;

    const SmileyTable letters({B("xd")});
    EXPECT_EQ(letters.Substitute(B("haha XD")), B("haha \0070"));
    // Entries that hold a code byte are never matched, so passes always end.
    const SmileyTable hostile({QByteArray("\x07"
                                          "0"),
                               B("")});
    EXPECT_EQ(hostile.Substitute(QByteArray("a \x07"
                                            "0 b")),
              QByteArray("a \x07"
                         "0 b"));
}

TEST(FormatDateTime, Fields)
{
    const QDateTime t(QDate(2024, 3, 9), QTime(14, 5, 7, 42));
    EXPECT_EQ(FormatDateTime("[hh:mm]", t), B("[14:05]"));
    EXPECT_EQ(FormatDateTime("HH:MM:SS", t), B("14:05:07"));
    EXPECT_EQ(FormatDateTime("h:nn", QDateTime(QDate(2024, 3, 9), QTime(9, 5))), B("9:05"));
    EXPECT_EQ(FormatDateTime("dd-mm-yyyy", t), B("09-03-2024"));
    EXPECT_EQ(FormatDateTime("ddd dd mmm yy", t), B("Sat 09 Mar 24"));
    EXPECT_EQ(FormatDateTime("hh:mm am/pm", t), B("02:05 pm"));
    EXPECT_EQ(FormatDateTime("'at' hh", t), B("at 14"));
}

class TircrtfviewTest : public ::testing::Test
{
protected:
    TircrtfviewTest()
    {
        view.Clock = [] { return QDateTime(QDate(2024, 3, 9), QTime(14, 5)); };
        view.settings().loggingPath = dir.path() + QStringLiteral("/logs/deep");
    }
    QTemporaryDir dir;
    Tircrtfview view;
    HeadlessTextBox &box = view.headlessBox();
};

TEST_F(TircrtfviewTest, TimeStampOnlyForTheKindThatAsksForIt)
{
    view.settings().add_time_before_messages = true;
    view.ViewKind = Tircrtfview::KindConversation;
    view.AddLine("hi");
    view.ViewKind = Tircrtfview::KindServer;
    view.AddLine("server");
    view.settings().add_time_before_servermessages = true;
    view.AddLine("stamped");
    view.ViewKind = Tircrtfview::KindNone;
    view.AddLine("none");
    const auto &lines = box.Buffer().Lines();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], B("\00315[14:05]\003 hi"));
    EXPECT_EQ(lines[1], B("server"));
    EXPECT_EQ(lines[2], B("\00315[14:05]\003 stamped"));
    EXPECT_EQ(lines[3], B("none"));
}

TEST_F(TircrtfviewTest, SmileysNeedTheSettingAndALoadedPack)
{
    auto table = std::make_shared<SmileyTable>(QList<QByteArray>{B(":)")});
    view.settings().smileys = table;
    view.AddLine("a :)");
    view.settings().smileysEnabled = true;
    view.AddLine("b :)");
    view.settings().smileyPackLoaded = true;
    view.AddLine("c :)");
    const auto &lines = box.Buffer().Lines();
    EXPECT_EQ(lines[0], B("a :)"));
    EXPECT_EQ(lines[1], B("b :)"));
    EXPECT_EQ(lines[2], B("c \0070"));
}

TEST_F(TircrtfviewTest, LogsLinesAsShownWhenLoggingIsOn)
{
    view.ViewKind = Tircrtfview::KindConversation;
    view.LogFileName = "#test.log";
    view.settings().add_time_before_messages = true;
    view.AddLine("not logged: logging off");
    view.settings().loggingEnable = true;
    view.AddLine("not logged: channels off");
    view.settings().loggingChannel = true;
    view.AddLine("\0034red");
    view.AddLine("two");
    QFile f(view.settings().loggingPath + QStringLiteral("/#test.log"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), B("\00315[14:05]\003 \0034red\r\n\00315[14:05]\003 two\r\n"));
    f.close();

    // Server views follow LOGGING/Server instead.
    view.ViewKind = Tircrtfview::KindServer;
    view.LogFileName = "irc.example.org.log";
    view.AddLine("server line");
    EXPECT_FALSE(QFile::exists(view.settings().loggingPath + QStringLiteral("/irc.example.org.log")));
}

TEST_F(TircrtfviewTest, ReadOnlyLogFileIsLeftAloneAndNoErrorReachesTheView)
{
    view.ViewKind = Tircrtfview::KindConversation;
    view.LogFileName = "#ro.log";
    view.settings().loggingEnable = true;
    view.settings().loggingChannel = true;
    QDir().mkpath(view.settings().loggingPath);
    const QString path = view.settings().loggingPath + QStringLiteral("/#ro.log");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("kept\r\n");
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    view.AddLine("line");
    EXPECT_EQ(box.Buffer().Lines().last(), B("line"));
    QFile probe(path);
    if (!probe.open(QIODevice::Append)) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), B("kept\r\n"));
    }
    // With rights that ignore file permissions, a folder in the file's place cannot be
    // opened either: still no error, and the folder stays.
    view.LogFileName = "#folder.log";
    const QString folder = view.settings().loggingPath + QStringLiteral("/#folder.log");
    ASSERT_TRUE(QDir().mkpath(folder));
    view.AddLine("line 2");
    EXPECT_EQ(box.Buffer().Lines().last(), B("line 2"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST_F(TircrtfviewTest, LogFileNameCannotLeaveTheLogFolder)
{
    view.settings().loggingEnable = true;
    view.LogFileName = "../../escape.log";
    view.WriteLogLine("x");
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/escape.log")));
    EXPECT_TRUE(QFile::exists(view.settings().loggingPath + QStringLiteral("/.._.._escape.log")));
}

TEST_F(TircrtfviewTest, BurstPaintsFirstLineAtOnceAndTheRestAtTheTick)
{
    view.AddLine("first");
    EXPECT_EQ(box.RepaintCount(), 1);
    EXPECT_TRUE(box.PaintingEnabled());
    view.AddLine("second");
    view.AddLine("third");
    EXPECT_FALSE(box.PaintingEnabled());
    EXPECT_EQ(box.RepaintCount(), 1);
    view.rndroptiTimer();
    EXPECT_TRUE(box.PaintingEnabled());
    EXPECT_EQ(box.PaintedLineCount(), 3);
    EXPECT_TRUE(box.IsAtBottom());
    EXPECT_FALSE(view.Burst);
    const int paints = box.RepaintCount();
    view.rndroptiTimer(); // quiet tick: nothing to do
    EXPECT_EQ(box.RepaintCount(), paints);
}

TEST_F(TircrtfviewTest, ScrolledUpViewIsNotFollowed)
{
    box.SetAtBottom(false);
    view.AddLine("a");
    view.AddLine("b");
    EXPECT_FALSE(view.WasAtBottom);
    view.rndroptiTimer();
    EXPECT_FALSE(box.IsAtBottom());
}

TEST_F(TircrtfviewTest, ConsoleGetsPlainText)
{
    QList<QByteArray> seen;
    view.onConsoleLine = [&](const QByteArray &t) { seen.append(t); };
    view.settings().add_time_before_messages = true;
    view.ViewKind = Tircrtfview::KindConversation;
    view.AddLine("\0034hi \002there");
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0], B("[14:05] hi there"));
}

// A widget hands its text box over and back: the lines and marks move with the view, a smaller
// limit keeps the newest lines, and the new box starts quiet (painted, at its newest line).
TEST_F(TircrtfviewTest, TextBoxHandOverMovesTheLines)
{
    view.AddLine("a");
    view.AddLine("b");
    view.AddLine("c");
    box.Buffer().MarkLine = 1;
    box.Buffer().Mark2Line = 0;
    ASSERT_TRUE(view.Burst);

    HeadlessTextBox widget;
    widget.Buffer().BufferLimit = 2;
    widget.SetAtBottom(false);
    view.attachTextBox(&widget, &widget.Buffer());
    EXPECT_EQ(&view.Lines(), &widget.Buffer());
    EXPECT_EQ(widget.Buffer().Lines(), (QList<QByteArray>{B("b"), B("c")}));
    EXPECT_EQ(widget.Buffer().MarkLine, 0);
    EXPECT_EQ(widget.Buffer().Mark2Line, -1);
    EXPECT_TRUE(widget.IsAtBottom());
    EXPECT_EQ(widget.PaintedLineCount(), 2);
    EXPECT_FALSE(view.Burst);

    view.AddLine("d");
    EXPECT_EQ(widget.Buffer().Lines().last(), B("d"));
    EXPECT_EQ(box.Buffer().Lines().last(), B("c")) << "the headless box holds no new line";
    view.attachTextBox(nullptr, nullptr);
    EXPECT_EQ(&view.Lines(), &box.Buffer());
    EXPECT_EQ(box.Buffer().Lines(), (QList<QByteArray>{B("c"), B("d")}));
    view.attachTextBox(nullptr, nullptr); // already back: nothing moves
    EXPECT_EQ(box.Buffer().Count(), 2);
}

TEST(LineBuffer, DropsOldestAndMovesMarks)
{
    LineBuffer buffer;
    for (int i = 0; i < 600; ++i)
        EXPECT_FALSE(buffer.Append(QByteArray::number(i)));
    buffer.MarkLine = 0;
    buffer.Mark2Line = 10;
    EXPECT_TRUE(buffer.Append("600"));
    EXPECT_EQ(buffer.Count(), 600);
    EXPECT_EQ(buffer.Line(0), B("1"));
    EXPECT_EQ(buffer.MarkLine, -1);
    EXPECT_EQ(buffer.Mark2Line, 9);
}

} // namespace
} // namespace kivo
