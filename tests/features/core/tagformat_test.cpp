/*
 * Runs formatTags over a table of templates with one fixed set of fields and compares the expanded
 * text, then feeds it a very deep nesting. Each row of the table becomes a test named after its
 * first member, so a failure points at the rule that broke.
 */
#include "features/core/tagformat.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

struct Case
{
    const char *name;
    const char *format;
    const char *expected;
};

class TagFormat : public ::testing::TestWithParam<Case>
{
};

TEST_P(TagFormat, Expands)
{
    // TITL carries blanks at both ends so that trimming shows, and ALBM is absent, which makes
    // %IFV1(%ALBM,x) expand to nothing.
    const QHash<QString, QString> fields = {{QStringLiteral("TITL"), QStringLiteral("  Night Train ")},
                                            {QStringLiteral("ARTI"), QStringLiteral("kivo band")},
                                            {QStringLiteral("YEAR"), QStringLiteral("1999")}};
    EXPECT_EQ(formatTags(QString::fromUtf8(GetParam().format), fields),
              QString::fromUtf8(GetParam().expected));
}

// In the nested row YEAR has a value, so %IFV2 picks its second argument, y plus the trimmed
// title, and %IUPC turns "yNight Train" into "YNIGHT TRAIN".
INSTANTIATE_TEST_SUITE_P(
    Cases, TagFormat,
    ::testing::Values(
        Case{"PlainText", "no fields here", "no fields here"},
        Case{"Fields", "%ARTI/%YEAR", "kivo band/1999"}, Case{"MissingFieldIsEmpty", "[%ALBM]", "[]"},
        Case{"PercentEscapes", "100%% %, %( %)", "100% , ( )"},
        Case{"UnknownWordStays", "%ABCD %", "%ABCD %"},
        Case{"Ifv1", "%IFV1(%YEAR,from %YEAR)|%IFV1(%ALBM,x)", "from 1999|"},
        Case{"Ifv2", "%IFV2(%ALBM,%ALBM,single)", "single"},
        Case{"CaseFunctions", "%IUPC(%ARTI) %ICAP(%ARTI) %ILWC(ABC)", "KIVO BAND Kivo Band abc"},
        Case{"Trim", "<%ITRM(%TITL)>", "<Night Train>"},
        Case{"Nested", "%IUPC(%IFV2(%YEAR,y%ITRM(%TITL),n))", "YNIGHT TRAIN"},
        Case{"UnclosedTakesTheRest", "%IUPC(abc", "ABC"}, Case{"TopLevelCommaAndParen", "a,b)", "a,b)"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TagFormatDepth, DeepNestingStaysBounded)
{
    // None of the 5000 calls is closed. Only the end of the result is checked, so the outer levels
    // may come out in whatever form the depth limit gives them.
    QString format;
    for (int i = 0; i < 5000; ++i)
        format += QStringLiteral("%IUPC(");
    format += QStringLiteral("x");
    EXPECT_TRUE(formatTags(format, {}).endsWith(QStringLiteral("X")));
}

} // namespace
} // namespace kivo
