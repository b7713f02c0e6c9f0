// Shaped text in the text box: each line of one table drawn by the box and compared with the
// same text laid out by QTextLayout alone; clusters under wrapping, selection and the pointer.
#include "textview/core/tircrtfview.h"
#include "textview/widgets/conversationframe.h"
#include "textview/widgets/fixedfont.h"
#include "textview/widgets/tirctextbox.h"

#include <QApplication>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace kivo {
namespace {

const QString ColourEmoji = QStringLiteral("Noto Color Emoji");

struct Line
{
    const char *name;
    const char *utf8;
    bool emoji; // one emoji sequence: one cluster drawn with the colour emoji face
    // What QTextLayout alone is given instead, where it cannot shape the line as one piece:
    // Qt puts the variation selector of a keycap with another face than the keycap, so the
    // reference keycap is the same picture without it.
    const char *reference = nullptr;
};

// The table: every line is drawn by the box and by QTextLayout alone.
const Line Table[] = {
    {"decomposed_e_acute", "cafe\xcc\x81 au lait", false},
    {"composed_e_acute", "caf\xc3\xa9 au lait", false},
    {"thumbs_up_skin_tone", "\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd", true},
    {"family_zwj", "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7", true},
    {"flag", "\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa", true},
    {"keycap", "1\xef\xb8\x8f\xe2\x83\xa3", true, "1\xe2\x83\xa3"},
    {"heart_vs16", "\xe2\x9d\xa4\xef\xb8\x8f", true},
    {"arabic_in_latin", "abc \xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 123 end", false},
    {"hebrew_in_latin", "abc \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d 42 end", false},
    {"devanagari",
     "\xe0\xa4\xa8\xe0\xa4\xae\xe0\xa4\xb8\xe0\xa5\x8d\xe0\xa4\xa4\xe0\xa5\x87 "
     "\xe0\xa4\xb9\xe0\xa4\xbf\xe0\xa4\xa8\xe0\xa5\x8d\xe0\xa4\xa6\xe0\xa5\x80",
     false},
    {"thai",
     "\xe0\xb8\xaa\xe0\xb8\xa7\xe0\xb8\xb1\xe0\xb8\xaa\xe0\xb8\x94\xe0\xb8\xb5\xe0\xb8\x84"
     "\xe0\xb8\xa3\xe0\xb8\xb1\xe0\xb8\x9a",
     false},
    {"cjk", "\xe4\xbd\xa0\xe5\xa5\xbd\xe4\xb8\x96\xe7\x95\x8c \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", false},
};

QFont emojiFont()
{
    QFont f = test::fixedFont();
    f.setFamilies({ColourEmoji});
    return f;
}

class Shaping : public ::testing::Test
{
protected:
    Shaping()
    {
        box.SetFont(test::fixedFont());
        box.SetUseUTF8(true);
        box.SetBackGroundColor(Qt::white);
        box.SetFontColor(Qt::black);
        box.resize(box.ScrollBar()->sizeHint().width() + 600, 8 * box.RowHeight());
        box.show();
    }
    static bool haveFonts() { return QFontDatabase::families().contains(ColourEmoji); }

    // Shows one line alone, on the bottom row.
    void show(const QByteArray &line)
    {
        box.SetLines({line});
        box.ScrollToBottom();
        box.Paint();
    }
    int bottomRowTop() const { return box.ClientRect().height() - box.RowHeight() - 5; }
    QImage client() const { return box.BackBuffer().copy(box.ClientRect()); }

    // `text` laid out by QTextLayout alone in `font` and drawn where the box draws its bottom
    // row: from x 2, on the base font's baseline.
    QImage reference(const QString &text, const QFont &font) const
    {
        QImage img(box.ClientRect().size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        QTextLayout layout(text, font);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(100000);
        layout.endLayout();
        QPainter p(&img);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setPen(Qt::black);
        const qreal baseAscent = QFontMetricsF(test::fixedFont()).ascent();
        layout.draw(&p, QPointF(2, bottomRowTop() + baseAscent - line.ascent()));
        return img;
    }

    // Pixels of `a` (inside its one-pixel border) that have no pixel of nearly the same colour
    // in `b` within one pixel around them.
    static int unmatched(const QImage &a, const QImage &b)
    {
        auto close = [](QRgb x, QRgb y) {
            return qAbs(qRed(x) - qRed(y)) < 48 && qAbs(qGreen(x) - qGreen(y)) < 48 &&
                   qAbs(qBlue(x) - qBlue(y)) < 48;
        };
        int n = 0;
        for (int y = 1; y < a.height() - 1; ++y)
            for (int x = 1; x < a.width() - 1; ++x) {
                const QRgb pa = a.pixel(x, y);
                bool found = false;
                for (int dy = -1; dy <= 1 && !found; ++dy)
                    for (int dx = -1; dx <= 1 && !found; ++dx)
                        found = close(pa, b.pixel(x + dx, y + dy));
                n += found ? 0 : 1;
            }
        return n;
    }
    // Left and right end of the ink (pixels not white) in the client image; -1 when none.
    static std::pair<int, int> ink(const QImage &img)
    {
        int left = -1, right = -1;
        for (int x = 1; x < img.width() - 1; ++x)
            for (int y = 1; y < img.height() - 1; ++y)
                if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                    if (left < 0)
                        left = x;
                    right = x;
                    break;
                }
        return {left, right};
    }
    void mouse(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent ev(type, QPointF(pos), QPointF(box.mapToGlobal(pos)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(&box, &ev);
    }
    static qreal advance(const QString &text, const QFont &font)
    {
        QTextLayout layout(text, font);
        QTextOption option;
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(100000);
        layout.endLayout();
        return line.naturalTextWidth();
    }
    static int clusterCount(const QString &text)
    {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        int n = 0;
        while (finder.toNextBoundary() > 0)
            ++n;
        return n;
    }

    TIRCTextBox box;
};

TEST_F(Shaping, EachLineOfTheTableLooksAsQTextLayoutDrawsIt)
{
    if (!haveFonts())
        GTEST_SKIP() << "the fonts of scripts/deps.sh are not installed";
    for (const Line &l : Table) {
        SCOPED_TRACE(l.name);
        const QString text = QString::fromUtf8(l.utf8);
        show(l.utf8);
        ASSERT_EQ(box.DisplayedRows().size(), 1);
        const QImage ref = reference(l.reference ? QString::fromUtf8(l.reference) : text,
                                     l.emoji ? emojiFont() : test::fixedFont());
        const QImage got = client();
        EXPECT_EQ(unmatched(got, ref), 0);
        EXPECT_EQ(unmatched(ref, got), 0);
        EXPECT_NE(ink(got).first, -1);
    }
}

TEST_F(Shaping, DecomposedAndComposedFormsGiveTheSamePicture)
{
    show(Table[0].utf8);
    const QImage decomposed = client();
    show(Table[1].utf8);
    EXPECT_EQ(unmatched(decomposed, client()), 0);
    EXPECT_EQ(unmatched(client(), decomposed), 0);
}

TEST_F(Shaping, EachEmojiSequenceIsOneClusterOfOneGlyphsWidth)
{
    if (!haveFonts())
        GTEST_SKIP() << "the fonts of scripts/deps.sh are not installed";
    const qreal oneGlyph = advance(QString::fromUtf8("\xf0\x9f\x98\x80"), emojiFont());
    for (const Line &l : Table) {
        if (!l.emoji)
            continue;
        SCOPED_TRACE(l.name);
        const QString text = QString::fromUtf8(l.utf8);
        EXPECT_EQ(clusterCount(text), 1);
        EXPECT_NEAR(advance(l.reference ? QString::fromUtf8(l.reference) : text, emojiFont()), oneGlyph, 1.0);
        show(l.utf8);
        const auto [left, right] = ink(client());
        ASSERT_GE(left, 0);
        EXPECT_LE(right - left + 1, oneGlyph + 1);
    }
}

TEST_F(Shaping, EmojiAfterComplexScriptsStayWhole)
{
    // Qt's own grapheme boundaries cut emoji that follow Devanagari or Thai text apart.
    if (!haveFonts())
        GTEST_SKIP() << "the fonts of scripts/deps.sh are not installed";
    const QByteArray thumbs = Table[2].utf8;
    for (const int script : {9, 10}) {
        for (const char *sep : {" ", ""}) {
            const QByteArray head = QByteArray(Table[script].utf8) + sep;
            SCOPED_TRACE((head + thumbs).toStdString());
            show(head + thumbs + " " + Table[4].utf8);
            // One byte inside the sequence selects all of it.
            box.SetSelection(int(head.size()) + 5, 1);
            box.Paint();
            EXPECT_EQ(box.SelectedText(), thumbs);
            // Drawn in colour (skin tone) right after the text.
            box.SetSelection(0, 0);
            box.Paint();
            const QImage img = client();
            const int x0 = int(2 + advance(QString::fromUtf8(head), test::fixedFont()));
            int coloured = 0;
            for (int y = bottomRowTop(); y < bottomRowTop() + box.RowHeight(); ++y)
                for (int x = x0; x < x0 + 16; ++x)
                    coloured += img.pixelColor(x, y).hsvSaturation() > 80 ? 1 : 0;
            EXPECT_GT(coloured, 20);
        }
    }
}

TEST_F(Shaping, ColourEmojiHasMoreThanOneHue)
{
    if (!haveFonts())
        GTEST_SKIP() << "the fonts of scripts/deps.sh are not installed";
    for (const int line : {4}) { // the flag: black, red and gold
        SCOPED_TRACE(Table[line].name);
        show(Table[line].utf8);
        std::set<int> hues;
        const QImage img = client();
        for (int y = 1; y < img.height() - 1; ++y)
            for (int x = 1; x < img.width() - 1; ++x) {
                const QColor c = img.pixelColor(x, y);
                if (c.hsvSaturation() > 80 && c.value() > 60)
                    hues.insert(c.hsvHue() / 30);
            }
        EXPECT_GE(hues.size(), 2u);
    }
}

TEST_F(Shaping, LongMixedLineWrapsOnlyBetweenClustersAndAtBlanks)
{
    if (!haveFonts())
        GTEST_SKIP() << "the fonts of scripts/deps.sh are not installed";
    QByteArray line;
    int i = 0;
    while (QString::fromUtf8(line).size() < 300) {
        const Line &l = Table[size_t(i++) % std::size(Table)];
        line.append(l.utf8);
        line.append(' ');
    }
    // One word wider than the box: it must be broken, between clusters.
    QByteArray longWord;
    for (int k = 0; k < 30; ++k)
        longWord.append("\xe4\xbd\xa0\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd"
                        "e\xcc\x81");
    line.append(longWord);
    box.resize(box.ScrollBar()->sizeHint().width() + 300, 60 * box.RowHeight());
    show(line);
    const QList<QByteArray> rows = box.DisplayedRows();
    ASSERT_GT(rows.size(), 5);
    EXPECT_EQ(rows.join(), line);

    const QString text = QString::fromUtf8(line);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype bytes = 0;
    bool inLongWord = false;
    for (qsizetype r = 0; r + 1 < rows.size(); ++r) {
        bytes += rows[r].size();
        SCOPED_TRACE(rows[r].toStdString());
        // The byte offset of the break as a UTF-16 position: it must be a cluster boundary.
        const qsizetype unit = QString::fromUtf8(line.first(bytes)).size();
        EXPECT_TRUE(line.first(bytes).isValidUtf8());
        finder.setPosition(unit);
        EXPECT_TRUE(finder.isAtBoundary());
        inLongWord = inLongWord || bytes > line.size() - longWord.size();
        if (!inLongWord) {
            EXPECT_TRUE(rows[r].endsWith(' '));
        }
    }
    EXPECT_TRUE(inLongWord); // the long word took more than one row
    // Every row fits the box.
    EXPECT_LT(ink(client()).second, box.ClientRect().width() - 1);
}

TEST_F(Shaping, ALongWordBreaksAtTheLastClusterThatFits)
{
    // Decomposed accented letters, one cell each, without a blank: every row but the last
    // holds as many clusters as fit in the width.
    QByteArray line;
    for (int i = 0; i < 2000; ++i)
        line.append("e\xcc\x81");
    box.resize(box.ScrollBar()->sizeHint().width() + 600, 8 * box.RowHeight());
    box.SetLines({line});
    box.ScrollToBottom();
    const qreal cell = advance(QStringLiteral("a"), test::fixedFont());
    const int perRow = int(std::ceil(box.ClientRect().width() / cell)) - 1;
    EXPECT_EQ(box.MaxScroll() + 1, (2000 + perRow - 1) / perRow);
    const QList<QByteArray> rows = box.DisplayedRows();
    ASSERT_GE(rows.size(), 2);
    for (qsizetype r = 0; r + 1 < rows.size(); ++r)
        EXPECT_EQ(rows[r].size(), 3 * perRow);
    EXPECT_EQ(rows.last().size(), 3 * (2000 % perRow == 0 ? perRow : 2000 % perRow));
}

TEST_F(Shaping, AfterAWidthChangeTheBoxLooksAsOneMadeAtThatWidth)
{
    QByteArray text;
    for (const Line &l : Table) {
        text.append(l.utf8);
        text.append(' ');
    }
    const QList<QByteArray> lines = {"\0034" + text, text + "\002" + text};
    const int bar = box.ScrollBar()->sizeHint().width();
    box.resize(bar + 700, 16 * box.RowHeight());
    box.SetLines(lines);
    box.ScrollToBottom();
    for (const int width : {300, 301, 700}) {
        SCOPED_TRACE(width);
        box.resize(bar + width, box.height());
        box.ScrollToBottom();
        box.Paint();
        TIRCTextBox fresh;
        fresh.SetFont(test::fixedFont());
        fresh.SetUseUTF8(true);
        fresh.SetBackGroundColor(Qt::white);
        fresh.SetFontColor(Qt::black);
        fresh.resize(box.size());
        fresh.show();
        fresh.SetLines(lines);
        fresh.ScrollToBottom();
        fresh.Paint();
        EXPECT_EQ(box.DisplayedRows(), fresh.DisplayedRows());
        EXPECT_EQ(box.BackBuffer(), fresh.BackBuffer());
    }
}

TEST_F(Shaping, SelectingAcrossAZwjSequenceCopiesTheWholeSequence)
{
    if (!haveFonts())
        GTEST_SKIP() << "the fonts of scripts/deps.sh are not installed";
    const QByteArray family = Table[3].utf8;
    show("ab " + family + " cd");
    const qreal cell = advance(QStringLiteral("a"), test::fixedFont());
    const qreal emoji = advance(QString::fromUtf8(family), emojiFont());
    const int y = bottomRowTop() + box.RowHeight() / 2;
    // From the middle of the family picture to the middle of "c".
    const QPoint from(int(2 + 3 * cell + emoji / 2), y);
    const QPoint to(int(2 + 3 * cell + emoji + cell + cell / 2), y);
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    box.Paint();
    EXPECT_EQ(box.SelectedText(), family + " c");

    // A selection set from outside that ends inside the sequence takes all of it.
    box.SetSelection(3, 2);
    box.Paint();
    EXPECT_EQ(box.SelectedText(), family);
}

TEST_F(Shaping, PointerQueriesWorkOnClusters)
{
    const QByteArray line = "say he\xcc\x81llo there";
    show(line);
    const qreal cell = advance(QStringLiteral("a"), test::fixedFont());
    const int y = bottomRowTop() + box.RowHeight() / 2;
    // On the accented e (bytes 5..7): the character is the cluster's first byte.
    QMouseEvent move(QEvent::MouseMove, QPointF(2 + 5.5 * cell, y), QPointF(), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&box, &move);
    EXPECT_EQ(box.CharUnderPointer(), 6);
    EXPECT_EQ(box.WordUnderPointer(), QByteArray("he\xcc\x81llo"));
    // After the accented e the columns are one character each again.
    QMouseEvent later(QEvent::MouseMove, QPointF(2 + 7.5 * cell, y), QPointF(), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&box, &later);
    EXPECT_EQ(box.CharUnderPointer(), 10); // the second "l"
}

TEST_F(Shaping, SmileysSitBetweenShapedTextAndTakeNoBytesOfIt)
{
    auto images = std::make_shared<QList<QPixmap>>();
    QPixmap green(10, 10);
    green.fill(QColor(0, 200, 0));
    images->append(green);
    box.SetImages(images);
    const QByteArray line = "e\xcc\x81\0070x\0079y";
    show(line);
    EXPECT_EQ(box.DisplayedRows().last(), QByteArray("e\xcc\x81"
                                                     "0x9y"));
    // The image stands one cell in, after the accented e; "x" after the image.
    const qreal cell = advance(QStringLiteral("a"), test::fixedFont());
    const QImage img = client();
    const int y = bottomRowTop() + box.RowHeight() / 2;
    EXPECT_EQ(img.pixelColor(int(2 + cell + 5), y), QColor(0, 200, 0));
    // Selecting from the accented e to the end copies the text without the smiley codes.
    box.SetSelection(0, int(line.size()));
    box.Paint();
    EXPECT_EQ(box.SelectedText(), QByteArray("e\xcc\x81xy"));
}

TEST_F(Shaping, AsciiFastPathGivesTheSamePixelsAsShaping)
{
    const QByteArray line = "plain ASCII text, 123 [hh:mm] <nick>";
    show(line);
    const QImage ref = reference(QString::fromLatin1(line), test::fixedFont());
    EXPECT_EQ(unmatched(client(), ref), 0);
    EXPECT_EQ(unmatched(ref, client()), 0);
}

TEST_F(Shaping, ConversationViewShowsTheTable)
{
    // A conversation view as the settings make it (UTF-8 on), with the table's lines behind a
    // nick, some coloured and bold. KIVO_SHAPING_PNG names a file to keep a picture of it in.
    DisplaySettings s;
    s.parseutf8 = true;
    ConversationFrame frame;
    frame.ApplyDisplaySettings(s);
    Tircrtfview view;
    view.setSettings(s.conversation);
    view.Lines().Append(QByteArray()); // a new view holds one empty line
    view.attachTextBox(frame.IRCTextBox1, &frame.IRCTextBox1->Buffer());
    frame.resize(640, 26 * frame.IRCTextBox1->RowHeight());
    frame.show();
    int n = 0;
    for (const Line &l : Table) {
        QByteArray line = "\00312<nick>\003 " + QByteArray(l.name) + ": " + l.utf8;
        if (++n % 3 == 0)
            line += " \002bold " + QByteArray(l.utf8) + "\002 \0034,8 " + l.utf8;
        view.AddLine(line);
    }
    view.AddLine(QByteArray("mixed: ") + Table[7].utf8 + " " + Table[8].utf8 + " " + Table[3].utf8 + " " +
                 Table[9].utf8 + " " + Table[10].utf8 + " " + Table[11].utf8 + " " + Table[2].utf8 + " " +
                 Table[0].utf8 + " " + Table[4].utf8 + " " + Table[5].utf8 + " " + Table[6].utf8);
    view.rndroptiTimer();
    TIRCTextBox &box = *frame.IRCTextBox1;
    box.ScrollToBottom();
    EXPECT_GE(box.DisplayedRows().size(), int(std::size(Table)) + 1);
    const QString png = qEnvironmentVariable("KIVO_SHAPING_PNG");
    if (!png.isEmpty()) {
        EXPECT_TRUE(frame.grab().save(png));
    }
}

} // namespace
} // namespace kivo
