/*
 * Checks how IrcLine splits a raw line into sender, command, raw parameters and numbered slots.
 * The table cases each run through one parameterized test, which reuses a single IrcLine so that
 * leftovers of an earlier line would show. Two separate tests cover the limit on parameters and
 * the reuse of slot buffers. Slot 0 holds the whole prefix, slot 1 the command and the parameters
 * start at slot 2.
 */
#include "irc/ircline.h"

#include <gtest/gtest.h>

#include <QByteArrayList>

using kivo::irc::IrcLine;

namespace {

// One input line and the full result expected of it. `name` becomes part of the test's name, so it
// must be unique in the suite and made of letters, digits or underscores.
struct TokenCase
{
    const char *name;
    QByteArray line;
    QByteArray nick, address, command, raw;
    QByteArrayList want; // slot 0 onwards; every later slot must be empty
};

// Writes the parsed line for failure messages. Empty slots are left out, so a gap in the slot
// numbers means an empty parameter.
std::string show(const IrcLine &l)
{
    std::string s = "nick=[" + l.SenderNick.toStdString() + "] address=[" + l.SenderAddress.toStdString() +
                    "] command=[" + l.Command.toStdString() + "] raw=[" + l.RawParams.toStdString() + "]";
    for (int i = 0; i < IrcLine::kSlotCount; ++i) {
        if (!l.Params[i].isEmpty())
            s += " " + std::to_string(i) + "=[" + l.Params[i].toStdString() + "]";
    }
    return s;
}

// Both steps are needed for each line: SetLine() takes the bytes, Tokenize() fills the fields the
// tests read.
void tokenize(IrcLine &l, const QByteArray &line)
{
    l.SetLine(line.constData(), line.size());
    l.Tokenize();
}

class Tokenizer : public ::testing::TestWithParam<TokenCase>
{
};

TEST_P(Tokenizer, SplitsTheLine)
{
    const TokenCase &c = GetParam();
    IrcLine l;
    // A long line first: none of its slots may survive.
    QByteArray longLine = ":x!y@z CMD";
    // Forty parameters are more than the 28 that are kept, so every parameter slot is filled
    // before the line under test arrives.
    for (int i = 0; i < 40; ++i)
        longLine += " p" + QByteArray::number(i);
    tokenize(l, longLine);
    tokenize(l, c.line);
    SCOPED_TRACE(show(l));
    EXPECT_EQ(l.CurrentLine, c.line);
    EXPECT_EQ(l.SenderNick, c.nick);
    EXPECT_EQ(l.SenderAddress, c.address);
    EXPECT_EQ(l.Command, c.command);
    EXPECT_EQ(l.RawParams, c.raw);
    // Runs over all slots and not just those in `want`, which is how a slot left from the long
    // line is caught.
    for (int i = 0; i < IrcLine::kSlotCount; ++i) {
        const QByteArray expected = i < c.want.size() ? c.want[i] : QByteArray();
        EXPECT_EQ(l.Params[i], expected) << "slot " << i;
    }
}

// Longer than the 512-byte limit, so the cases below that use it are cut.
const QByteArray k600(600, 'x');

// Cases worth knowing: a command with no blank after it is not seen as a command and lands in slot
// 2, as does a prefix without a blank. In the long lines, "PRIVMSG " takes 8 of the 512 bytes
// after a prefix, leaving 504, and "#c :" takes 4 more, leaving 500 for the text. Without a prefix
// the raw parameters themselves keep 512, so the text keeps 508. The address is cut to 512 while
// slot 0 keeps the whole prefix.
INSTANTIATE_TEST_SUITE_P(
    Lines, Tokenizer,
    ::testing::Values(
        TokenCase{"Privmsg",
                  ":nick!user@host PRIVMSG #chan :hello there",
                  "nick",
                  "user@host",
                  "PRIVMSG",
                  "#chan :hello there",
                  {"nick!user@host", "PRIVMSG", "#chan", "hello there"}},
        TokenCase{"ServerNumeric",
                  ":irc.example.net 001 me :Welcome",
                  "",
                  "irc.example.net",
                  "001",
                  "me :Welcome",
                  {"irc.example.net", "001", "me", "Welcome"}},
        TokenCase{"NoPrefix", "PING :12345", "", "", "PING", ":12345", {"", "PING", "12345"}},
        TokenCase{"BareCommandLandsInSlot2", "QUIT", "", "", "", "QUIT", {"", "", "QUIT"}},
        TokenCase{"DoubleBlankGivesEmptyParameter",
                  ":a!b@c MODE #x +o  nick",
                  "a",
                  "b@c",
                  "MODE",
                  "#x +o  nick",
                  {"a!b@c", "MODE", "#x", "+o", "", "nick"}},
        TokenCase{"TrailingKeepsBlanks",
                  ":a!b@c PRIVMSG #x : a  b",
                  "a",
                  "b@c",
                  "PRIVMSG",
                  "#x : a  b",
                  {"a!b@c", "PRIVMSG", "#x", " a  b"}},
        TokenCase{"SeveralBangsSplitAtFirst",
                  ":a!b!c@d NOTICE x :y",
                  "a",
                  "b!c@d",
                  "NOTICE",
                  "x :y",
                  {"a!b!c@d", "NOTICE", "x", "y"}},
        TokenCase{"PrefixWithoutBlank", ":lonely", "", "", "", ":lonely", {"", "", "lonely"}},
        TokenCase{"TabIsNotASeparator", "CMD a\tb c", "", "", "CMD", "a\tb c", {"", "CMD", "a\tb", "c"}},
        TokenCase{"TrailingBlankAfterCommand", "MODE #c ", "", "", "MODE", "#c ", {"", "MODE", "#c"}},
        TokenCase{"EmptyTrailing", "TOPIC #c :", "", "", "TOPIC", "#c :", {"", "TOPIC", "#c"}},
        // The cut applies to the text after the prefix, so the parameters keep 504 bytes.
        TokenCase{"CutTo512AfterPrefix",
                  ":s PRIVMSG #c :" + k600,
                  "",
                  "s",
                  "PRIVMSG",
                  ("#c :" + k600).left(504),
                  {"s", "PRIVMSG", "#c", k600.left(500)}},
        TokenCase{"CutTo512WithoutPrefix",
                  "PRIVMSG #c :" + k600,
                  "",
                  "",
                  "PRIVMSG",
                  ("#c :" + k600).left(512),
                  {"", "PRIVMSG", "#c", k600.left(508)}},
        TokenCase{"LongAddressCutTo512",
                  ":n!" + k600 + " X y",
                  "n",
                  k600.left(512),
                  "X",
                  "y",
                  {"n!" + k600, "X", "y"}}),
    [](const ::testing::TestParamInfo<TokenCase> &info) { return std::string(info.param.name); });

// Parameter n lands in slot n + 1, so p1 is in slot 2 and p28 in slot 29. The rest is not split
// further but stays in WorkText, starting at p29.
TEST(TokenizerLimits, ParametersPast28AreDropped)
{
    IrcLine l;
    QByteArray line = "CMD";
    for (int i = 1; i <= 35; ++i)
        line += " p" + QByteArray::number(i);
    tokenize(l, line);
    EXPECT_EQ(l.Params[2], "p1");
    EXPECT_EQ(l.Params[29], "p28");
    EXPECT_EQ(l.Param(30), QByteArray());
    EXPECT_TRUE(l.WorkText.startsWith("p29")) << l.WorkText.toStdString();

    // A short line afterwards must clear both the slots and the unsplit rest in WorkText.
    tokenize(l, "PING :x");
    EXPECT_EQ(l.Params[2], "x");
    for (int i = 3; i < IrcLine::kSlotCount; ++i)
        EXPECT_TRUE(l.Params[i].isEmpty()) << i;
    EXPECT_TRUE(l.WorkText.isEmpty());
}

TEST(TokenizerLimits, SlotBuffersAreReusedAcrossLines)
{
    IrcLine l;
    tokenize(l, ":bob!b@h PRIVMSG #chat :hello there, a first line");
    // The address of slot 3's bytes, kept only to compare. The next text is shorter and fits the
    // same buffer, so an unchanged address shows that nothing was allocated anew.
    const char *slot3 = l.Params[3].constData();
    tokenize(l, ":bob!b@h PRIVMSG #chat :short");
    EXPECT_EQ(l.Params[3], "short");
    EXPECT_EQ(l.Params[3].constData(), slot3);
    // A slot a handler kept a copy of is not overwritten under it.
    const QByteArray kept = l.Params[3];
    // `kept` shares its bytes with slot 3 through QByteArray's implicit sharing, so writing
    // "other" in place would change `kept` too; the slot must move to a buffer of its own first.
    tokenize(l, ":bob!b@h PRIVMSG #chat :other");
    EXPECT_EQ(kept, "short");
    EXPECT_EQ(l.Params[3], "other");
}

} // namespace
