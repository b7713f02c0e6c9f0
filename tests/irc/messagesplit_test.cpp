#include "irc/messagesplit.h"

#include <gtest/gtest.h>

using namespace kivo::irc;

namespace {

struct SplitRow
{
    const char *name;
    QByteArray text;
    qsizetype maxBytes;
    QByteArrayList want;
};

class SplitTest : public ::testing::TestWithParam<SplitRow>
{
};

TEST_P(SplitTest, Parts)
{
    const SplitRow &row = GetParam();
    const QByteArrayList parts = SplitMessageText(row.text, row.maxBytes);
    EXPECT_EQ(parts, row.want);
    for (const QByteArray &part : parts)
        EXPECT_LE(part.size(), std::max<qsizetype>(row.maxBytes, 16));
}

const QByteArray a14(14, 'a');
const QByteArray a15(15, 'a');
const QByteArray a16(16, 'a');

const SplitRow kSplits[] = {
    {"TextThatFitsIsOnePart", "hello", 16, {"hello"}},
    {"EmptyTextIsOneEmptyPart", "", 16, {""}},
    {"AtTheLastBlankThatFits", "aaaa bbbb cccc dddd eeee", 16, {"aaaa bbbb cccc", "dddd eeee"}},
    {"WithoutABlankAsLateAsFits", a16 + "bbbb", 16, {a16, "bbbb"}},
    {"NeverInsideATwoByteCharacter",
     a15 + "\xC3\xA9"
           "bbb",
     16,
     {a15, "\xC3\xA9"
           "bbb"}},
    {"NeverInsideAFourByteCharacter",
     a14 + "\xF0\x9F\x98\x80"
           "b",
     16,
     {a14, "\xF0\x9F\x98\x80"
           "b"}},
    {"NeverInsideAColourCode",
     a14 + "\x03"
           "04,12red",
     16,
     {a14, "\x03"
           "04,12red"}},
    {"NeverInsideAHexColourCode",
     a14 + "\x04"
           "ff0000x",
     16,
     {a14, "\x04"
           "ff0000x"}},
    {"ABlankInFrontOfAColourIsTaken",
     "aaaaaaaaaaaa \x03"
     "4red text",
     16,
     {"aaaaaaaaaaaa", "\x03"
                      "4red text"}},
    {"BytesOfAnotherCodePageDoNotHoldTheCut",
     QByteArray(20, '\xA9'),
     16,
     {QByteArray(16, '\xA9'), QByteArray(4, '\xA9')}},
    {"ABudgetBelowSixteenIsSixteen", a16 + "b", 3, {a16, "b"}},
};

INSTANTIATE_TEST_SUITE_P(Rows, SplitTest, ::testing::ValuesIn(kSplits),
                         [](const ::testing::TestParamInfo<SplitRow> &info) {
                             return std::string(info.param.name);
                         });

TEST(MessageTextBudget, IsWhatALineOf512LeavesBehindTheServersPrefix)
{
    // ":me!u@h PRIVMSG #c :" is 20 bytes, CR LF 2.
    EXPECT_EQ(MessageTextBudget("me", "u@h", "PRIVMSG", "#c"), 490);
    // Without an address, a user name of 10 and a host name of 63 bytes.
    EXPECT_EQ(MessageTextBudget("me", "", "PRIVMSG", "#c"), 490 - (10 + 1 + 63 - 3));
}

} // namespace
