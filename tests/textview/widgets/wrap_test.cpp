#include "textview/core/textdecoding.h"
#include "textview/widgets/fixedfont.h"
#include "textview/widgets/glyphwidths.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

class Wrap : public ::testing::Test
{
protected:
    GlyphWidths widths{test::fixedFont()};
    // Declared after widths because its initializer calls it.
    qreal c = widths.byteAdvance('x');
    int wrap(const char *text, qreal cells, bool utf8 = false)
    {
        return FindWrapPoint(QByteArrayView(text), cells * c, widths, utf8);
    }
};

TEST_F(Wrap, FontIsFixedPitch)
{
    ASSERT_GT(c, 0);
    EXPECT_EQ(widths.byteAdvance('W'), c);
    EXPECT_EQ(widths.byteAdvance(' '), c);
}

TEST_F(Wrap, BreakPositions)
{
    const struct
    {
        const char *name;
        const char *text;
        // Widths are in cells of one character; halves such as 5.5 keep a case clear of the exact
        // limit, where text as wide as the box does not fit.
        qreal cells;
        // In "aa bb cc dd" at 7.5 cells, seven characters fit and the last space among them is
        // byte 5, so the result is 6. In the codes case, six letters fit and seven code bytes add
        // no width, giving 13.
        int expected;
    } cases[] = {
        {"fits", "hello", 5.5, 5},
        {"exact_width_does_not_fit", "hello", 5, 4},
        {"hell_world_breaks_after_space", "hell world", 9.9, 5},
        {"remainder_fits_alone", "world", 9.9, 5},
        {"last_space_that_fits", "aa bb cc dd", 7.5, 6},
        {"space_that_does_not_fit_stops", "aaaaaaa bb", 6.5, 6},
        {"one_long_word_last_fit", "abcdefghij", 5.5, 5},
        {"first_byte_wider_than_box", "abc", 0.5, 1},
        {"codes_do_not_count", "\0034,12ab\002cd\017ef gh", 6.5, 13},
        {"colour_digits_skipped_after_space", "ab \00312cd", 4.5, 3},
    };
    for (const auto &k : cases)
        EXPECT_EQ(wrap(k.text, k.cells), k.expected) << k.name;
}

TEST_F(Wrap, Utf8SequencesCountAsOneCharacter)
{
    // Four two-byte letters fit in 4.5 cells when read as UTF-8, not as Latin bytes.
    EXPECT_EQ(wrap("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 4.5, true), 8);
    EXPECT_EQ(wrap("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 4.5, false), 4);
    // A sequence that does not fit as a whole is not taken.
    EXPECT_EQ(wrap("\xc3\xa9\xc3\xa9\xc3\xa9", 2.5, true), 4);
}

TEST_F(Wrap, IncrementalWidthMatchesWholeTextWidth)
{
    // Mixes two-, three- and four-byte sequences with a cut-off lead byte and a stray continuation
    // byte.
    const QByteArray text("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xc3 x\x80");
    Utf8WidthAccumulator acc(widths);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Comparing after each byte also covers prefixes that end inside a sequence.
        acc.push(static_cast<unsigned char>(text[i]));
        EXPECT_DOUBLE_EQ(acc.width(), widths.width(QStringView(Utf8ToWide(text.first(i + 1))))) << i;
    }
}

} // namespace
} // namespace kivo
