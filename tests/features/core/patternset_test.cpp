// One pass over a text finds the smallest-numbered pattern in it, also where patterns overlap,
// share prefixes or sit inside each other (the fallback links of the search).
#include "features/core/patternset.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace kivo {
namespace {

struct Case
{
    const char *name;
    std::vector<std::string> patterns; // numbered by position
    std::string text;
    int expected; // -1: none
};

TEST(PatternSet, FindsTheSmallestNumberedPatternInTheText)
{
    const Case cases[] = {
        {"no patterns", {}, "anything", -1},
        {"none occurs", {"abc", "xyz"}, "abxyabc_", 0},
        {"only a later one occurs", {"abc", "xyz"}, "..xyz..", 1},
        {"both occur, the smaller number wins", {"lo w", "hello"}, "hello world", 0},
        {"a pattern inside a longer one", {"abcd", "bc"}, "xabcx", 1},
        {"the fallback finds a suffix", {"abcx", "bcd"}, "abcd", 1},
        {"shared prefixes", {"user@a", "user@b"}, "~user@b.example", 1},
        {"pattern longer than the text", {"abcdef"}, "abc", -1},
        {"pattern equals the text", {"abc"}, "abc", 0},
        {"repeated letters", {"aab"}, "aaab", 0},
        {"empty pattern is ignored", {"", "q"}, "xyz", -1},
    };
    for (const Case &c : cases) {
        PatternSet<char> set;
        for (size_t i = 0; i < c.patterns.size(); ++i)
            set.Add(std::string_view(c.patterns[i]), int(i));
        set.Build();
        const int found = set.FirstMatch(std::string_view(c.text));
        EXPECT_EQ(found == PatternSet<char>::none ? -1 : found, c.expected) << c.name;
    }
}

} // namespace
} // namespace kivo
