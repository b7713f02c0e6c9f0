#include "textview/core/formatcodes.h"
#include "textview/core/ircpalette.h"
#include "textview/core/styledruns.h"

#include <gtest/gtest.h>

#include <ostream>

namespace kivo {

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of RunState and
// outside the unnamed one below.
void PrintTo(const RunState &s, std::ostream *os)
{
    *os << "{b" << s.bold << " i" << s.italic << " u" << s.underline << " f" << s.fixedPitch << " fg"
        << s.foreground << " bg" << s.background << (s.backgroundOpaque ? " opaque" : " clear") << "}";
}

void PrintTo(const StyledRun &r, std::ostream *os)
{
    *os << (r.kind == StyledRun::Text     ? "text '"
            : r.kind == StyledRun::Smiley ? "smiley '"
                                          : "tab '")
        << r.text.toStdString() << "' #" << r.smiley << " ";
    PrintTo(r.state, os);
}

namespace {

QByteArray B(const char *s)
{
    return QByteArray(s);
}

// Text runs as "text:fg/bg" with the background only when it is opaque.
std::string describe(const QList<StyledRun> &runs)
{
    std::string out;
    for (const StyledRun &r : runs) {
        if (!out.empty())
            out += '|';
        if (r.kind == StyledRun::Smiley) {
            // Only the number is shown, so the table does not compare colours or styles on a
            // smiley.
            out += "<" + std::to_string(r.smiley) + ">";
            continue;
        }
        // Text without a colour prints -1. Bold b in colour 4 on 5 gives b:4/5B, and a plain c
        // gives c:-1.
        out += r.text.toStdString() + ":" + std::to_string(r.state.foreground);
        if (r.state.backgroundOpaque)
            out += "/" + std::to_string(r.state.background);
        if (r.state.bold)
            out += "B";
        if (r.state.italic)
            out += "I";
        if (r.state.underline)
            out += "U";
    }
    return out;
}

TEST(IrcPalette, ValuesAndNumbersAboveFifteen)
{
    // Entries keep red in the low byte; PaletteRgb() moves it to the high colour byte and adds
    // full alpha, so 0x0000FF becomes 0xFFFF0000.
    EXPECT_EQ(IrcPalette[4], 0x0000FFu);
    EXPECT_EQ(PaletteRgb(4), 0xFFFF0000u);  // red
    EXPECT_EQ(PaletteRgb(12), 0xFF0000FCu); // light blue
    EXPECT_EQ(PaletteIndexFor(16), 15);
    EXPECT_EQ(PaletteIndexFor(99), 15);
    // Negative numbers also end at 15, not at 0.
    EXPECT_EQ(PaletteIndexFor(-3), 15);
}

struct GrammarCase
{
    // Becomes the test name suffix through the generator below, so it must be unique and use only
    // letters, digits and underscores.
    const char *name;
    QByteArray line;
    std::string runs;
};

class ColourGrammar : public ::testing::TestWithParam<GrammarCase>
{
};

TEST_P(ColourGrammar, TextBoxRuns)
{
    EXPECT_EQ(describe(ParseStyledRuns(GetParam().line, RunFlavour::TextBox)), GetParam().runs);
}

// A number takes at most two digits: 1234 after the code is colour 12 and text 34, and 112:30 is
// colour 11 and text 2:30. A comma without a digit clears the background when a foreground came
// before it, but changes nothing straight after the code. After a background given alone, a
// further digit starts the foreground: ,045x is x in 5 on 4. Dropped control bytes still split the
// text into separate runs.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColourGrammar,
    ::testing::Values(GrammarCase{"lone_code_at_end_resets", B("\0034red\003"), "red:4"},
                      GrammarCase{"code_then_letter_resets", B("\0034red\003x"), "red:4|x:-1"},
                      GrammarCase{"fg_comma_no_digit_clears_bg", B("\0031,4a\0034,text"), "a:1/4|text:4"},
                      GrammarCase{"comma_bg_only_keeps_fg", B("\0034a\003,12text"), "a:4|text:4/12"},
                      GrammarCase{"comma_without_digit_changes_nothing", B("\0034a\003,text"), "a:4|text:4"},
                      GrammarCase{"ninety_nine_is_light_grey", B("\00399text"), "text:15"},
                      GrammarCase{"black_on_black", B("\0031,1x"), "x:1/1"},
                      GrammarCase{"third_digit_is_text", B("\0031234"), "34:12"},
                      GrammarCase{"bg_then_digit_starts_fg", B("\003,045x"), "x:5/4"},
                      GrammarCase{"bg_then_fg_then_bare_comma", B("\003,045,x"), "x:5"},
                      GrammarCase{"two_digit_bg_after_fg", B("\0033,07x,y"), "x,y:3/7"},
                      GrammarCase{"timestamp_digit_joins_number", B("\003112:30"), "2:30:11"},
                      GrammarCase{"reset_code_restores_base", B("\002\0034,5b\017c"), "b:4/5B|c:-1"},
                      GrammarCase{"colour_reset_also_resets_styles", B("\002\037x\003y"), "x:-1BU|y:-1"},
                      GrammarCase{"double_bold_undoes_itself", B("\002\002a"), "a:-1"},
                      GrammarCase{"both_italic_codes", B("\026a\035b\035c"), "a:-1I|b:-1|c:-1I"},
                      GrammarCase{"smiley_two_digits", B("a\00712b"), "a:-1|<12>|b:-1"},
                      GrammarCase{"smiley_three_digits_keeps_third", B("\0071234"), "<12>|34:-1"},
                      GrammarCase{"smiley_without_digit_dropped", B("\007x"), "x:-1"},
                      GrammarCase{"smiley_last_byte_dropped", B("x\007"), "x:-1"},
                      GrammarCase{"other_controls_dropped", B("a\tb\004c\022d\021e\001f"),
                                  "a:-1|b:-1|c:-1|d:-1|e:-1|f:-1"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(StyledRuns, SingleLineDifferences)
{
    // TAB as three spaces, 0x07 and other control bytes drawn as text.
    const auto runs = ParseStyledRuns(QByteArray("a\tb\007c", 5), RunFlavour::SingleLine);
    ASSERT_EQ(runs.size(), 3);
    EXPECT_EQ(runs[1].kind, StyledRun::Tab);
    EXPECT_EQ(runs[1].text, QByteArray("   "));
    EXPECT_EQ(runs[2].text, QByteArray("b\007c"));

    // Reverse swaps the colours and fills the background; colour reset keeps the styles.
    const auto rev = ParseStyledRuns(QByteArray("\0034,2\002a\022b\003c\017d"), RunFlavour::SingleLine);
    // The runs are a in 4 on 2, b swapped to 2 on 4, c in base colours but still bold, and d after
    // the full reset.
    ASSERT_EQ(rev.size(), 4);
    EXPECT_EQ(rev[1].state.foreground, 2);
    EXPECT_EQ(rev[1].state.background, 4);
    EXPECT_TRUE(rev[1].state.backgroundOpaque);
    EXPECT_TRUE(rev[2].state.bold);
    EXPECT_EQ(rev[2].state.foreground, BaseForeground);
    EXPECT_FALSE(rev[2].state.backgroundOpaque);
    EXPECT_EQ(rev[3].state, RunState{});

    // Fixed pitch toggles only here.
    const auto fixed = ParseStyledRuns(QByteArray("\021a"), RunFlavour::SingleLine);
    EXPECT_TRUE(fixed[0].state.fixedPitch);
}

TEST(StyledRuns, TextBoxStartsFromBaseStyle)
{
    RunState base;
    base.bold = true;
    // The bold code toggles, so on a bold base it turns bold off for b, and the reset code returns
    // to the base style, not to plain text.
    const auto runs = ParseStyledRuns(QByteArray("a\002b\017c"), RunFlavour::TextBox, base);
    ASSERT_EQ(runs.size(), 3);
    EXPECT_TRUE(runs[0].state.bold);
    EXPECT_FALSE(runs[1].state.bold);
    EXPECT_TRUE(runs[2].state.bold);
}

TEST(StripCodes, Table)
{
    const struct
    {
        QByteArray in;
        QByteArray out;
    } cases[] = {
        {B("\0034,12hello \002world\017"), B("hello world")},
        {B("\00312345"), B("")},
        {B("\0031,2,3,4x"), B("x")},
        {B("\00712 smile"), B("12 smile")},
        {B("a\tb\x1f"
           "c\x16"),
         B("abc")},
        {B("caf\xc3\xa9"), B("caf\xc3\xa9")},
        {B("\003"), B("")},
        {B("no codes at all"), B("no codes at all")},
        {B(""), B("")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StripCodes(c.in), c.out) << c.in.toStdString();
}

TEST(ComposedPrefixes, Forms)
{
    EXPECT_EQ(ColourPrefix(3), B("\0033"));
    EXPECT_EQ(TimeStampPrefix(15, "[14:05]"), B("\00315[14:05]\003 "));
    EXPECT_EQ(MessageLine(1, "<bob>", 1, "hi"), B("\0031<bob>\0031 hi"));
    // Padded to two digits, unlike ColourPrefix(). If the text after it starts with 5, an unpadded
    // 3 would read as colour 35, while 03 leaves the 5 as text.
    EXPECT_EQ(HighlightPrefix(3), B("\00303"));
    EXPECT_EQ(HighlightPrefix(12), B("\00312"));
    EXPECT_EQ(SmileyCode(7), B("\0077"));
}

} // namespace
} // namespace kivo
