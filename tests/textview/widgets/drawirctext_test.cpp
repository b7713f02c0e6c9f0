/*
 * Draws one line of control codes into an image, then checks the returned end position, the
 * painter's state and the pixels of each run.
 */
#include "textview/widgets/drawirctext.h"
#include "textview/widgets/fixedfont.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace kivo {
namespace {

// Counts exact matches only, so blended pixels at glyph edges are left out.
int count(const QImage &img, const QRect &r, const QColor &want)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (img.pixelColor(x, y) == want)
                ++n;
    return n;
}

TEST(DrawIrcText, ColoursTabsAndTheRestoredPainter)
{
    QImage img(400, 40, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    QFont font = test::fixedFont();
    p.setFont(font);
    p.setPen(QColor(0, 0, 0));
    p.setBrush(QColor(255, 255, 255));
    const qreal c = QFontMetricsF(font).horizontalAdvance(QLatin1Char('x'));
    // Reverse of red on yellow fills the run in red; a TAB is three cells.
    const qreal end = DrawIrcText(p, 0, 0, QByteArray("\002\0034,8MM\022MM\017\tWW"));
    // Four M cells, three for the TAB and two W cells make nine.
    EXPECT_NEAR(end, 9 * c, 0.01);
    EXPECT_EQ(p.pen().color(), QColor(0, 0, 0));
    EXPECT_EQ(p.brush().color(), QColor(255, 255, 255));
    EXPECT_FALSE(p.font().bold());
    p.end();
    const int H = QFontMetrics(font).height();
    EXPECT_GT(count(img, QRect(0, 0, int(2 * c), H), QColor(255, 255, 0)), 10);
    // Cells 2 and 3 follow the reverse code, so red is now their background.
    EXPECT_GT(count(img, QRect(int(2 * c), 0, int(2 * c), H), QColor(255, 0, 0)), 10);
    // The TAB covers cells 4 to 6, after the reset code, so no red may reach it; the rectangle
    // keeps clear of both neighbours.
    EXPECT_EQ(count(img, QRect(int(4 * c) + 1, 0, int(3 * c) - 2, H), QColor(255, 0, 0)), 0);
}

} // namespace
} // namespace kivo
