/*
 * Tests UTF-8 validation on a table of byte strings, then conversion between bytes and wide text
 * in the system code page. The conversion tests expect Windows-1252, so they hold only where that
 * is the system code page. Whether text can be encoded is asked separately from encoding it.
 */
#include "base/codepage.h"

#include "support/qtprinters.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

// Without a length the literal ends at its first NUL, so an input such as a\0b has to pass n = 3
// to arrive whole.
QByteArray B(const char *s, qsizetype n = -1)
{
    return n < 0 ? QByteArray(s) : QByteArray(s, n);
}

TEST(IsValidUtf8, Table)
{
    const struct
    {
        const char *name;
        QByteArray in;
        bool valid;
    } cases[] = {
        {"empty", B(""), true},
        {"ascii_with_nul", B("a\0b", 3), true},
        {"two_byte", B("caf\xc3\xa9"), true},
        {"three_byte", B("\xe2\x82\xac"), true},
        {"four_byte_highest", B("\xf4\x8f\xbf\xbf"), true},
        {"byte_order_mark", B("\xef\xbb\xbf"), true},
        {"windows1252_nbsp", B("pw \xa0 nick"), false},
        {"windows1252_accent", B("caf\xe9"), false},
        {"stray_continuation", B("a\x80"), false},
        {"overlong_two_byte", B("\xc0\x80", 2), false},
        {"overlong_three_byte", B("\xe0\x80\xaf"), false},
        {"overlong_four_byte", B("\xf0\x8f\xbf\xbf"), false},
        {"encoded_surrogate", B("\xed\xa0\x80"), false},
        {"above_10ffff", B("\xf4\x90\x80\x80"), false},
        {"lead_f5", B("\xf5\x80\x80\x80"), false},
        {"cut_at_end", B("ok\xe2\x82"), false},
        {"cut_by_ascii", B("\xe2\x82x"), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsValidUtf8(c.in), c.valid) << c.name;
}

TEST(SystemCodePage, EveryByteRoundTrips)
{
    // Windows-1252 assigns no character to five bytes, 0x81 among them. Those must still map to
    // something distinct, or the trip back would not restore all 256 bytes.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString wide = SystemCodePageToWide(all);
    EXPECT_TRUE(SystemCodePageCanEncode(wide));
    EXPECT_EQ(WideToSystemCodePage(wide), all);
}

TEST(SystemCodePage, CanEncode)
{
    EXPECT_TRUE(SystemCodePageCanEncode(u"Zürich € \u00a0 Œ"));
    EXPECT_FALSE(SystemCodePageCanEncode(u"文泉驿"));
    EXPECT_FALSE(SystemCodePageCanEncode(u"\u0080")); // a C1 control Windows-1252 puts the euro in place of
    EXPECT_FALSE(SystemCodePageCanEncode(u"\U0001F600"));
}

} // namespace
} // namespace kivo
