#include "textview/core/textdecoding.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

// Without a length the bytes end at the first NUL, so an input holding one, such as the
// "nul_dropped" case, must pass its length.
QByteArray B(const char *s, qsizetype n = -1)
{
    return n < 0 ? QByteArray(s) : QByteArray(s, n);
}

TEST(Utf8ToWide, Table)
{
    const struct
    {
        const char *name;
        QByteArray in;
        QString out;
    } cases[] = {
        {"utf8_accent", B("caf\xc3\xa9"), QStringLiteral("caf\u00e9")},
        {"latin_accent", B("caf\xe9"), QStringLiteral("caf\u00e9")},
        {"lone_lead_at_end", B("\xc3"), QStringLiteral("\u00c3")},
        {"stray_continuation_is_windows_1252", B("a\x80z"), QStringLiteral("a\u20acz")},
        {"windows_1252_quotes", B("\x93hi\x94 \x85"), QStringLiteral("\u201chi\u201d \u2026")},
        {"windows_1252_undefined_byte_is_c1", B("\x81"), QString(QChar(char16_t(0x81)))},
        {"three_byte", B("\xe2\x82\xac"), QStringLiteral("\u20ac")},
        {"cut_three_byte", B("\xe2\x82"), QStringLiteral("\u00e2\u201a")},
        {"overlong_two_byte", B("\xc0\x80x", 3), QString(QChar(char16_t(0))) + QChar(u'x')},
        {"f8_byte", B("\xf8"), QString(QChar(char16_t(0xf8)))},
        {"encoded_surrogate", B("\xed\xa0\x80"), QString(QChar(char16_t(0xd800)))},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Utf8ToWide(c.in), c.out) << c.name;
}

TEST(Utf8ToWide, FourByteFormIsASurrogatePairAndRoundTrips)
{
    const QByteArray smile = B("\xf0\x9f\x98\x80");
    const QString wide = Utf8ToWide(smile);
    ASSERT_EQ(wide.size(), 2);
    // U+1F600 less 0x10000 is 0xF600: its upper ten bits, 0x3D, are added to D800 and its lower
    // ten, 0x200, to DC00.
    EXPECT_EQ(wide[0].unicode(), 0xD83D);
    EXPECT_EQ(wide[1].unicode(), 0xDE00);
    EXPECT_EQ(WideToUtf8(wide), smile);
}

TEST(WideToUtf8, Forms)
{
    EXPECT_EQ(WideToUtf8(u"a\u00e9\u20ac"), B("a\xc3\xa9\xe2\x82\xac"));
    // A lone surrogate is written in the three-byte form of its unit.
    EXPECT_EQ(WideToUtf8(QString(QChar(char16_t(0xd800)))), B("\xed\xa0\x80"));
}

TEST(SystemCodePage, Windows1252)
{
    EXPECT_EQ(SystemCodePageToWide(B("\x80\x93\x94\xe9\x81")),
              QStringLiteral("\u20ac\u201c\u201d\u00e9\u0081"));
    // U+3042 has no byte in this code page and becomes a question mark.
    EXPECT_EQ(WideToSystemCodePage(u"\u20ac\u00e9x\u3042"), B("\x80\xe9x?"));
}

TEST(Iso2022Jp, Detection)
{
    EXPECT_TRUE(LooksLikeIso2022Jp(B("abc\x1b$Bxx")));
    EXPECT_FALSE(LooksLikeIso2022Jp(B("abc\x1b$@\x1b(Jxx")));
}

TEST(Iso2022Jp, Decoding)
{
    const struct
    {
        const char *name;
        QByteArray in;
        // Expected output is UTF-8. Some literals are split because a hex escape would swallow a
        // following letter such as "a".
        QByteArray out;
    } cases[] = {
        {"hiragana_then_ascii", B("\x1b$B\x24\x22\x1b(Ba"),
         B("\xe3\x81\x82"
           "a")},
        {"cut_pair_gives_nothing", B("\x1b$B\x24"), B("")},
        {"unknown_escape_stops", B("abc\x1b(Xdef"), B("abc")},
        {"high_byte_stops",
         B("ab\xa4"
           "cd"),
         B("ab")},
        {"roman_yen_and_overline", B("\x1b(J\x5c\x7e"), B("\xc2\xa5\xe2\x80\xbe")},
        {"row_0x21_col_0x40", B("\x1b$@\x21\x40"), B("\xef\xbc\xbc")},
        {"hiragana_small_a", B("\x1b$B\x24\x21"), B("\xe3\x81\x81")},
        {"kanji_row_0x30", B("\x1b$B\x30\x21"), B("\xe4\xba\x9c")},
        {"unmapped_row_stops", B("x\x1b$B\x29\x21"), B("x")},
        {"unmapped_cell_stops", B("x\x1b$B\x22\x2f"), B("x")},
        {"nul_dropped", B("a\0b", 3), B("ab")},
        {"cut_escape_stops", B("ab\x1b("), B("ab")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DecodeIso2022Jp(c.in), c.out) << c.name;
}

} // namespace
} // namespace kivo
