#include "textview/widgets/fixedfont.h"
#include "textview/widgets/tirctextbox.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <vector>

namespace kivo {
namespace {

class TextBox : public ::testing::Test
{
protected:
    TextBox()
    {
        box.SetFont(test::fixedFont());
        box.SetBackGroundColor(Qt::white);
        box.SetFontColor(Qt::black);
        c = GlyphWidths(test::fixedFont()).byteAdvance('x');
        box.resize(box.ScrollBar()->sizeHint().width() + int(40 * c) + 4, 20 * box.RowHeight());
        box.show();
        box.ScrollToBottom();
    }
    // Top of the row that shows buffer row `row` (counted over the whole buffer).
    int rowTop(int row) const
    {
        const int H = box.RowHeight();
        return box.ClientRect().height() - H * (box.ScrollPos() + 1) - 5 + row * H;
    }
    int bottomRowTop() const { return rowTop(box.MaxScroll()); }
    QPoint cellMiddle(int column, int top) const
    {
        return QPoint(int(2 + c * column + c / 2), top + box.RowHeight() / 2);
    }
    void mouse(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent ev(type, QPointF(pos), QPointF(box.mapToGlobal(pos)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(&box, &ev);
    }
    QColor pixel(int x, int y) const
    {
        const qreal dpr = box.BackBuffer().devicePixelRatio();
        return box.BackBuffer().pixelColor(QPoint(int(x * dpr), int(y * dpr)));
    }
    // Pixels of a colour (within a small tolerance) inside a rectangle of the back buffer.
    int countColour(const QRect &r, const QColor &want) const
    {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor p = pixel(x, y);
                if (qAbs(p.red() - want.red()) < 24 && qAbs(p.green() - want.green()) < 24 &&
                    qAbs(p.blue() - want.blue()) < 24)
                    ++n;
            }
        return n;
    }

    TIRCTextBox box;
    qreal c = 0;
};

TEST_F(TextBox, HellWorldShowsBothRows)
{
    // "hell world" is ten cells; a box of 9.9 cells wraps it after the space.
    box.resize(box.ScrollBar()->sizeHint().width() + int(9.9 * c), box.height());
    box.AppendLine("hell world");
    box.Paint();
    ASSERT_GE(box.DisplayedRows().size(), 2);
    EXPECT_EQ(box.DisplayedRows().last(), QByteArray("world"));
    EXPECT_EQ(box.DisplayedRows()[box.DisplayedRows().size() - 2], QByteArray("hell "));
}

TEST_F(TextBox, OneLongWordBreaksAtTheLastByteThatFits)
{
    box.AppendLine(QByteArray(100, 'w'));
    box.Paint();
    const QList<QByteArray> rows = box.DisplayedRows();
    ASSERT_EQ(rows.size(), 3);
    // The client is 40 cells and a little more wide.
    EXPECT_EQ(rows[0].size(), 40);
    EXPECT_EQ(rows[1].size(), 40);
    EXPECT_EQ(rows[2].size(), 20);
}

TEST_F(TextBox, LongLineWithoutSpacesWrapsAndPaints)
{
    box.AppendLine(QByteArray(16384, 'x'));
    box.ScrollToBottom();
    EXPECT_EQ(box.MaxScroll() + 1, (16384 + 39) / 40);
    EXPECT_EQ(box.DisplayedRows().last().size(), 16384 % 40);
    box.SetUseUTF8(true);
    box.ScrollToBottom();
    EXPECT_EQ(box.MaxScroll() + 1, (16384 + 39) / 40);
}

TEST_F(TextBox, SwitchingUtf8Rewraps)
{
    QByteArray line;
    for (int i = 0; i < 30; ++i)
        line.append("\xc3\xa9");
    box.AppendLine(line);
    box.ScrollToBottom();
    EXPECT_EQ(box.MaxScroll(), 1); // 60 Latin characters: two rows
    box.SetUseUTF8(true);
    box.ScrollToBottom();
    EXPECT_EQ(box.MaxScroll(), 0); // 30 letters: one row
}

TEST_F(TextBox, LineBeyondTheLimitDropsTheOldestAndMovesTheMarks)
{
    for (int i = 0; i < 600; ++i)
        box.AppendLine("line " + QByteArray::number(i));
    box.SetMarkLine(0);
    box.SetMark2Line(300);
    const int rowsBefore = box.MaxScroll();
    box.AppendLine("line 600");
    EXPECT_EQ(box.Lines().size(), 600);
    EXPECT_EQ(box.Lines().first(), QByteArray("line 1"));
    EXPECT_LE(box.MarkLine(), -1);
    EXPECT_EQ(box.Mark2Line(), 299);
    EXPECT_EQ(box.MaxScroll(), rowsBefore);
    EXPECT_EQ(box.DisplayedRows().last(), QByteArray("line 600"));
}

TEST_F(TextBox, ScrolledUpViewStaysPutAtTheBottomItFollows)
{
    for (int i = 0; i < 100; ++i)
        box.AppendLine("line " + QByteArray::number(i));
    EXPECT_TRUE(box.IsAtBottom());
    EXPECT_EQ(box.DisplayedRows().last(), QByteArray("line 99"));

    box.SetScrollPos(box.MaxScroll() - 20);
    const QList<QByteArray> shown = box.DisplayedRows();
    const int pos = box.ScrollPos();
    for (int i = 0; i < 5; ++i)
        box.AppendLine("new " + QByteArray::number(i));
    box.Paint();
    EXPECT_EQ(box.ScrollPos(), pos);
    EXPECT_EQ(box.DisplayedRows(), shown);
    EXPECT_FALSE(box.IsAtBottom());

    box.ScrollToBottom();
    box.AppendLine("latest");
    EXPECT_TRUE(box.IsAtBottom());
    EXPECT_EQ(box.DisplayedRows().last(), QByteArray("latest"));
}

TEST_F(TextBox, DragAcrossTwoRowsSelectsBothPartsJoinedByCrLf)
{
    box.AppendLine("alpha beta gamma");
    box.AppendLine("delta epsilon zeta");
    box.Paint();
    const int lastRow = box.MaxScroll();
    const QPoint press = cellMiddle(6, rowTop(lastRow - 1)); // the "b" of beta
    const QPoint release = cellMiddle(4, rowTop(lastRow));   // the "a" ending delta
    mouse(QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, release, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, release, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(box.SelectedText(), QByteArray("beta gamma\r\ndelta"));
    // "b" is byte 6 of the first line; "delta" starts after its 16 bytes and the line end.
    EXPECT_EQ(box.SelStart(), 6);
    EXPECT_EQ(box.SelLength(), 16 + 2 + 5 - 6);

    // A plain click clears it.
    mouse(QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, press, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(box.SelLength(), 0);
    EXPECT_TRUE(box.SelectedText().isEmpty());
}

TEST_F(TextBox, WordUnderPointer)
{
    box.AppendLine("say hello there");
    box.Paint();
    const int top = bottomRowTop();
    mouse(QEvent::MouseMove, cellMiddle(5, top), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(box.RowUnderPointer(), box.DisplayedRows().size() - 1);
    EXPECT_EQ(box.CharUnderPointer(), 6);
    EXPECT_EQ(box.WordUnderPointer(), QByteArray("hello"));
    mouse(QEvent::MouseMove, cellMiddle(3, top), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(box.WordUnderPointer(), QByteArray());
    mouse(QEvent::MouseMove, cellMiddle(13, top), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(box.WordUnderPointer(), QByteArray("there"));
    // Far below the rows: out of range, no word.
    mouse(QEvent::MouseMove, QPoint(10, box.height() + 5 * box.RowHeight()), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(box.WordUnderPointer(), QByteArray());
}

TEST_F(TextBox, RenderedColoursFollowTheCodes)
{
    box.AppendLine("\002\0034,8MMMMMMMM\017 \00312WWWWWWWW");
    box.Paint();
    const int top = bottomRowTop();
    const int H = box.RowHeight();
    const QRect redRun(int(2 + 1), top + 1, int(8 * c) - 2, H - 2);
    const QRect blueRun(int(2 + 9 * c + 1), top + 1, int(8 * c) - 2, H - 2);
    const QColor red(255, 0, 0), yellow(255, 255, 0), lightBlue(0, 0, 252), white(255, 255, 255);
    EXPECT_GT(countColour(redRun, red), 10);
    EXPECT_GT(countColour(redRun, yellow), 10);
    EXPECT_EQ(countColour(redRun, white), 0); // the background is filled behind the run
    EXPECT_GT(countColour(blueRun, lightBlue), 5);
    EXPECT_EQ(countColour(blueRun, red), 0);
    EXPECT_EQ(countColour(blueRun, yellow), 0);
}

TEST_F(TextBox, MarksAreDrawnAtTheTopOfTheirLine)
{
    box.AppendLine("one");
    box.AppendLine("two");
    box.SetMarkLine(1);
    box.SetMark2Line(0);
    box.Paint();
    const int x = box.ClientRect().width() - 10;
    EXPECT_EQ(pixel(x, rowTop(box.MaxScroll())), QColor(255, 0, 0));
    EXPECT_EQ(pixel(x, rowTop(box.MaxScroll() - 1)), QColor(0, 255, 0));
}

TEST_F(TextBox, WheelAndScrollRequests)
{
    for (int i = 0; i < 100; ++i)
        box.AppendLine("line " + QByteArray::number(i));
    const int bottom = box.MaxScroll();
    QWheelEvent up(QPointF(10, 10), QPointF(box.mapToGlobal(QPoint(10, 10))), QPoint(), QPoint(0, 360),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&box, &up);
    EXPECT_EQ(box.ScrollPos(), bottom - 3);
    box.Scroll(TIRCTextBox::LineDown);
    EXPECT_EQ(box.ScrollPos(), bottom - 2);
    box.Scroll(TIRCTextBox::PageUp);
    const int page = box.ClientRect().height() / test::fixedFont().pixelSize();
    EXPECT_EQ(box.ScrollPos(), bottom - 2 - page);
    box.Scroll(TIRCTextBox::ThumbPosition, 5);
    EXPECT_EQ(box.ScrollPos(), 5);
    EXPECT_EQ(box.ScrollBar()->value(), 5);
    EXPECT_EQ(box.ScrollBar()->maximum(), bottom);
    box.ScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(box.ScrollPos(), 6);
    box.Scroll(TIRCTextBox::ThumbPosition, 100000);
    EXPECT_EQ(box.ScrollPos(), bottom);
}

// High-resolution wheels and touchpads send angle steps below one notch (120); they add up to
// the same scrolling as whole notches instead of being cut away.
TEST_F(TextBox, SmallWheelStepsAddUpToWholeRows)
{
    for (int i = 0; i < 100; ++i)
        box.AppendLine("line " + QByteArray::number(i));
    box.Scroll(TIRCTextBox::ThumbPosition, box.MaxScroll() - 50);
    auto wheel = [&](int dy) {
        QWheelEvent ev(QPointF(10, 10), QPointF(box.mapToGlobal(QPoint(10, 10))), QPoint(), QPoint(0, dy),
                       Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&box, &ev);
    };
    const struct
    {
        const char *name;
        std::vector<int> deltas;
        int rowsUp;
    } cases[] = {
        {"one notch", {120}, 1},
        {"eight high-resolution eighths", {15, 15, 15, 15, 15, 15, 15, 15}, 1},
        {"touchpad steps of 40", {40, 40, 40, 40, 40, 40}, 2},
        {"a half notch waits for the other half", {60}, 0},
        {"which the next half completes", {60}, 1},
        {"downwards", {-30, -30, -30, -30}, -1},
        {"turning back drops what was left of the other way", {90, -30, -90}, -1},
        {"three notches at once", {360}, 3},
    };
    int expected = box.ScrollPos();
    for (const auto &c : cases) {
        for (int dy : c.deltas)
            wheel(dy);
        expected -= c.rowsUp;
        EXPECT_EQ(box.ScrollPos(), expected) << c.name;
        EXPECT_EQ(box.ScrollBar()->value(), expected) << c.name;
    }
}

TEST_F(TextBox, SmileyImagesAreDrawnAndMissingOnesSkipped)
{
    auto images = std::make_shared<QList<QPixmap>>();
    QPixmap green(10, 10);
    green.fill(QColor(0, 200, 0));
    images->append(green);
    box.SetImages(images);
    box.AppendLine("a\0070b\0079c");
    box.Paint();
    EXPECT_EQ(box.DisplayedRows().last(), QByteArray("a0b9c"));
    const int top = bottomRowTop();
    EXPECT_GT(countColour(QRect(int(2 + c), top, 10, box.RowHeight()), QColor(0, 200, 0)), 50);
}

} // namespace
} // namespace kivo

namespace kivo {
namespace {

TEST_F(TextBox, BackBufferIsAtTheScreensPixelRatio)
{
    box.AppendLine("sharp");
    box.Paint();
    const qreal dpr = box.devicePixelRatioF();
    EXPECT_EQ(box.BackBuffer().devicePixelRatio(), dpr);
    EXPECT_EQ(box.BackBuffer().size(), box.ClientRect().size() * dpr);
}

} // namespace
} // namespace kivo
