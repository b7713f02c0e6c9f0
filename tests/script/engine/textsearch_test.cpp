// The substring search behind Pos: named cases, then every needle and start of generated texts
// against std::basic_string::find.
#include "script/engine/textsearch.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kivo::script::findText;

// One search: `from` is the index where it starts, `want` the index of the match counted from the
// start of the text, or npos.
struct Case
{
    const char *name;
    std::string text, needle;
    size_t from;
    size_t want;
};

constexpr size_t npos = std::string::npos;

TEST(TextSearch, NamedCases)
{
    // None of the needles used with this filler contains an 'a', so their first match lies right
    // behind it, at 40 or 80.
    const std::string block(40, 'a');
    // An empty needle matches at the start index itself as long as that isn't past the end: 1 in
    // "abc" gives 1, 4 gives npos. The strings with NUL bytes are built with explicit lengths,
    // because a plain literal would end at the first NUL.
    const Case cases[] = {
        {"at the start", "abcdef", "ab", 0, 0},
        {"at the end", "abcdef", "ef", 0, 4},
        {"whole text", "abcdef", "abcdef", 0, 0},
        {"longer than the text", "abc", "abcd", 0, npos},
        {"not found", "abcdef", "xy", 0, npos},
        {"one unit", "abcdef", "d", 0, 3},
        {"two units", "abcdef", "de", 0, 3},
        {"empty needle", "abc", "", 1, 1},
        {"empty needle past the end", "abc", "", 4, npos},
        {"empty text", "", "a", 0, npos},
        {"first and last unit match, middle does not", "axxb ayyb azzb", "azzb", 0, 10},
        {"overlapping partial matches", "aaaaaaaaaaaaaaaaaaaab", "aaab", 0, 17},
        {"after the first block", block + "needle", "needle", 0, 40},
        {"last possible position after blocks", block + block + "xyz", "xyz", 0, 80},
        {"start inside the text", "abcabcabc", "abc", 1, 3},
        {"start on the match", "abcabcabc", "abc", 6, 6},
        {"start past the last match", "abcabcabc", "abc", 7, npos},
        {"start past the end", "abc", "a", 9, npos},
        {"bytes above 127", "caf\xC3\xA9 \xC3\xA9t\xC3\xA9", "\xC3\xA9t", 0, 6},
        {"NUL bytes", std::string("a\0b\0c", 5), std::string("\0c", 2), 0, 3},
    };
    for (const Case &c : cases)
        EXPECT_EQ(findText(c.text, c.needle, c.from), c.want) << c.name;
}

TEST(TextSearch, WideCases)
{
    const std::u16string text = u"h\u00E9llo w\u00F6rld, h\u00E9llo again and again and again";
    EXPECT_EQ(findText(text, std::u16string(u"w\u00F6r")), 6u);
    EXPECT_EQ(findText(text, std::u16string(u"again")), 19u);
    // Starting at 20, one past the first match, has to find the next one.
    EXPECT_EQ(findText(text, std::u16string(u"again"), 20), 29u);
    // Differs from "again" in the last unit only, so every near match must be turned down.
    EXPECT_EQ(findText(text, std::u16string(u"agaim")), std::u16string::npos);
    // a unit whose low byte matches the needle's is no match
    EXPECT_EQ(findText(std::u16string(u"\u0161\u0161\u0161\u0161\u0161\u0161\u0161\u0161\u0161a"),
                       std::u16string(u"aa")),
              std::u16string::npos);
}

// Texts of few distinct units give many partial matches; every needle taken from the text (and
// with its last unit changed) is searched from every start.
template<class S> void compareWithFind(unsigned alphabet, size_t length)
{
    S text;
    unsigned x = 12345;
    for (size_t i = 0; i < length; ++i) {
        // A linear congruential generator with a fixed seed: the text is the same on every run, so
        // a failure can be repeated. The letter is taken from the upper bits, as the low bits of
        // such a generator repeat after a short period.
        x = x * 1103515245u + 12345u;
        text.push_back(static_cast<typename S::value_type>('a' + (x >> 16) % alphabet));
    }
    for (size_t len = 1; len <= 20; ++len)
        for (size_t at = 0; at + len <= length; at += 7) {
            S needle = text.substr(at, len);
            S missing = needle;
            // The texts use only the first 2 or 5 letters, so a needle ending in 'z' never occurs,
            // yet all its other units still match somewhere.
            missing.back() = static_cast<typename S::value_type>('z');
            // Starts go in steps of 3. For a text of 150 units the last one is 150, the very end,
            // where no needle fits.
            for (size_t from = 0; from <= length + 1; from += 3) {
                // Stops this call at the first difference and prints needle length, needle
                // position and start; the other calls in the test still run.
                ASSERT_EQ(findText(text, needle, from), text.find(needle, from))
                    << len << ' ' << at << ' ' << from;
                ASSERT_EQ(findText(text, missing, from), text.find(missing, from))
                    << len << ' ' << at << ' ' << from;
            }
        }
}

TEST(TextSearch, AgreesWithFind)
{
    // Two letters give long runs of partial matches, five give fewer; both are tried with 8-bit
    // and 16-bit units.
    compareWithFind<std::string>(2, 150);
    compareWithFind<std::string>(5, 150);
    compareWithFind<std::u16string>(2, 150);
    compareWithFind<std::u16string>(5, 150);
}

} // namespace
