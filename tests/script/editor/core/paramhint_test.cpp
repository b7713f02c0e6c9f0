/*
 * Checks which known call the caret stands in and which of its arguments is being typed. Each case
 * marks the caret in a line of Pascal, and the expected pair holds the index into the name list
 * and the argument number, both from zero.
 */
#include "script/editor/core/paramhint.h"

#include <gtest/gtest.h>

using kivo::script::FindParamHint;
using kivo::script::ParamHint;

namespace {

struct HintCase
{
    const char *name;
    const char *line; // "|" marks the caret
    ParamHint expected;
};

class ParamHintTable : public testing::TestWithParam<HintCase>
{
};

TEST_P(ParamHintTable, FindsTheCallAndArgument)
{
    const QStringList names{QStringLiteral("SENDCMD"), QStringLiteral("COPY"), QStringLiteral("ÄPFEL")};
    QString line = QString::fromUtf8(GetParam().line);
    const qsizetype caret = line.indexOf(u'|');
    line.remove(caret, 1);
    EXPECT_EQ(FindParamHint(line, caret, names), GetParam().expected);
}

// With an unknown inner call the outer one counts: in SendCMD(x, Foo(1, 2 the comma inside Foo is
// ignored and the one after x gives argument 1.
const HintCase hintCases[] = {
    {"FirstArgument", "  SendCMD(|", {0, 0}},
    {"ThirdArgument", "Copy(s, 1, |", {1, 2}},
    {"BlankBeforeParenthesis", "Copy (s, |", {1, 1}},
    {"SkipsBalancedGroups", "Copy(Length(a, b), |", {1, 1}},
    {"UnknownInnerCallScansOutwards", "SendCMD(x, Foo(1, 2|", {0, 1}},
    {"KnownInnerCallWins", "SendCMD(Copy(s, |", {1, 1}},
    {"NotInACall", "x := 1; |", {}},
    {"UnknownNameOnly", "Foo(|", {}},
    {"ClosedCall", "Copy(s, 1, 2)|", {}},
    {"LatinOneLetters", "äpfel(a, |", {2, 1}},
    {"CaretAtStart", "|Copy(", {}},
};

INSTANTIATE_TEST_SUITE_P(Lines, ParamHintTable, testing::ValuesIn(hintCases),
                         [](const testing::TestParamInfo<HintCase> &info) { return info.param.name; });

} // namespace
