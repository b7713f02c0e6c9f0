/*
 * Checks the replacement of placeholders in alias lines, and that default-constructed ignore, URL,
 * highlight and alias objects find nothing, so that each acts like an empty list.
 */
#include "base/userlistchecks.h"
#include "support/qtprinters.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

TEST(ExpandAliasLines, Placeholders)
{
    const struct
    {
        const char *name;
        QString line;
        QStringList parameters;
        QString out;
    } cases[] = {
        {"parameters_channel_and_nick",
         QStringLiteral("/kick %channel% %1 :%2 (%mynick%)"),
         {QStringLiteral("joe"), QStringLiteral("spam")},
         QStringLiteral("/kick #test joe :spam (me)")},
        {"missing_parameter_stays",
         QStringLiteral("/join %1 %2"),
         {QStringLiteral("#chan")},
         QStringLiteral("/join #chan %2")},
        {"ten_parameters_replace_one_first",
         QStringLiteral("%10"),
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
          QStringLiteral("e"), QStringLiteral("f"), QStringLiteral("g"), QStringLiteral("h"),
          QStringLiteral("i"), QStringLiteral("j")},
         QStringLiteral("a0")},
        {"every_occurrence",
         QStringLiteral("%1 %1 %channel% %channel%"),
         {QStringLiteral("x")},
         QStringLiteral("x x #test #test")},
        {"no_parameters", QStringLiteral("/topic %channel%"), {}, QStringLiteral("/topic #test")},
    };
    // With ten parameters %10 does not give the tenth, j: %1 is replaced by a and the 0 stays,
    // which makes a0. A number with no parameter stays as written, so /join %1 %2 with only #chan
    // keeps its %2.
    for (const auto &c : cases) {
        // One line goes in and a list of exactly one line must come back, so the number of lines
        // is checked as well as the text.
        EXPECT_EQ(ExpandAliasLines({c.line}, c.parameters, QStringLiteral("#test"), QStringLiteral("me")),
                  QStringList{c.out})
            << c.name;
    }
}

TEST(UserListChecks, DefaultsDoNothing)
{
    EXPECT_FALSE(IgnoreCheck().IsIgnored("bob", "b@h"));
    UrlCatch urls;
    EXPECT_FALSE(urls.CatchUrls("bob", "www.example.org"));
    EXPECT_FALSE(HighlightCheck().MatchHighlight("bob", "bob").found);
    QStringList lines;
    EXPECT_TRUE(AliasSource().AliasNames().isEmpty());
    EXPECT_FALSE(AliasSource().AliasLines(QStringLiteral("j"), lines));
}

} // namespace
} // namespace kivo
