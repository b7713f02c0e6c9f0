/*
 * Checks the sort order, the changes, the item roles and the signals of NickListModel, a list of
 * nicks with an optional prefix symbol in front. The tests flatten a model into byte strings
 * through entries() and compare whole lists, so a wrong position, a lost entry and a leftover one
 * fail alike. Most of them fill the model from hand-written pairs; the last one takes the names of
 * a channel that the engine holds, where the bytes must be shared and not just equal.
 */
#include "conversation/core/nicklistmodel.h"
#include "irc/support/ircenginetest.h"
#include "support/qtprinters.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace kivo {
namespace {

// Reads the rows in model order with the prefix in front of the nick, so one comparison covers
// order and prefixes together.
QByteArrayList entries(const NickListModel &model)
{
    QByteArrayList out;
    for (int row = 0; row < model.Count(); ++row)
        out.append(model.Entry(row));
    return out;
}

using Entries = std::vector<std::pair<QByteArray, char>>;

// Runs each case through Rebuild and again through single AddNick calls; both ways must end in the
// same list, duplicates and empty nicks included. With {"bob", '@'} followed by {"bob", 0} the
// second entry is dropped, so the result is "@bob" and not "bob".
TEST(NickListModel, Order)
{
    const struct
    {
        const char *name;
        Entries in;
        QByteArrayList out;
    } cases[] = {
        {"prefix_groups_stand_together_at_before_plus",
         {{"dave", 0}, {"cat", '+'}, {"carl", '@'}},
         {"@carl", "+cat", "dave"}},
        {"letter_case_ignored",
         {{"bob", 0}, {"Alice", 0}, {"carol", 0}, {"Bea", 0}},
         {"Alice", "Bea", "bob", "carol"}},
        {"symbols_in_list_box_order",
         {{"a", '+'}, {"b", '~'}, {"c", '@'}, {"d", '%'}, {"e", '&'}},
         {"%d", "&e", "@c", "~b", "+a"}},
        {"punctuation_before_digits_before_letters",
         {{"zed", 0}, {"9lives", 0}, {"[away]", 0}, {"_x", 0}},
         {"[away]", "_x", "9lives", "zed"}},
        {"plain_nicks_after_every_prefixed_one", {{"[x]", 0}, {"zz", '+'}, {"aa", 0}}, {"+zz", "[x]", "aa"}},
        {"shorter_first_when_equal_so_far",
         {{"bobby", 0}, {"bob", 0}, {"bobb", 0}},
         {"bob", "bobb", "bobby"}},
        {"long_nicks_compared_past_the_key",
         {{"averylongnick2", 0}, {"averylongnick1", 0}, {"AVERYLONGNICK0", 0}},
         {"AVERYLONGNICK0", "averylongnick1", "averylongnick2"}},
        {"case_twins_both_listed_in_byte_order", {{"bob", 0}, {"Bob", 0}}, {"Bob", "bob"}},
        {"high_bytes_after_letters", {{"\xC3\xA9t\xC3\xA9", 0}, {"zoe", 0}}, {"zoe", "\xC3\xA9t\xC3\xA9"}},
        {"listed_twice_keeps_first", {{"bob", '@'}, {"bob", 0}}, {"@bob"}},
        {"empty_nick_left_out", {{"", '@'}, {"x", 0}}, {"x"}},
    };
    for (const auto &c : cases) {
        NickListModel model;
        model.Rebuild(c.in);
        EXPECT_EQ(entries(model), c.out) << c.name;
        // The same list built one by one.
        NickListModel added;
        // The result of AddNick is ignored here, because some cases hold entries that must be left
        // out.
        for (const auto &[nick, prefix] : c.in)
            added.AddNick(nick, prefix);
        EXPECT_EQ(entries(added), c.out) << c.name << " (added one by one)";
    }
}

// The steps build on one another: each expected list is the one before it with a single change
// applied.
TEST(NickListModel, ChangesKeepTheOrder)
{
    NickListModel model;
    // Watches the signals and indexes of the model during the changes below. In Warning mode it
    // logs what it finds and does not fail the test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    model.Rebuild(Entries{{"carl", '@'}, {"cat", '+'}, {"dave", 0}, {"alice", 0}, {"zoe", 0}});
    EXPECT_EQ(entries(model), (QByteArrayList{"@carl", "+cat", "alice", "dave", "zoe"}));

    // The new prefix takes zoe out of the plain nicks at row 4 and into the @ group behind carl,
    // row 1.
    EXPECT_TRUE(model.SetPrefix("zoe", '@'));
    EXPECT_EQ(entries(model), (QByteArrayList{"@carl", "@zoe", "+cat", "alice", "dave"}));
    // A prefix of 0 makes carl a plain nick, so he is sorted in between alice and dave.
    EXPECT_TRUE(model.SetPrefix("carl", 0));
    EXPECT_EQ(entries(model), (QByteArrayList{"@zoe", "+cat", "alice", "carl", "dave"}));
    EXPECT_EQ(model.PrefixOf("zoe"), '@');
    EXPECT_EQ(model.PrefixOf("carl"), 0);

    // A rename keeps the prefix: cat was listed with '+', so the entry becomes "+aardvark" and
    // stays in its group.
    EXPECT_TRUE(model.RenameNick("cat", "aardvark"));
    EXPECT_EQ(entries(model), (QByteArrayList{"@zoe", "+aardvark", "alice", "carl", "dave"}));
    EXPECT_TRUE(model.RenameNick("alice", "zed"));
    EXPECT_EQ(entries(model), (QByteArrayList{"@zoe", "+aardvark", "carl", "dave", "zed"}));
    // A new nick that is listed already: that entry goes, the renamed one stays.
    EXPECT_TRUE(model.RenameNick("dave", "carl"));
    EXPECT_EQ(entries(model), (QByteArrayList{"@zoe", "+aardvark", "carl", "zed"}));

    EXPECT_TRUE(model.RemoveNick("zoe"));
    // The second removal finds nothing and reports that with false; the calls for "nobody" do the
    // same.
    EXPECT_FALSE(model.RemoveNick("zoe"));
    EXPECT_FALSE(model.RenameNick("nobody", "x"));
    EXPECT_FALSE(model.SetPrefix("nobody", '@'));
    // carl is listed since the rename of dave, so adding him is refused and the list stays as it
    // was.
    EXPECT_FALSE(model.AddNick("carl"));
    // Found by exact bytes only.
    EXPECT_EQ(model.IndexOfNick("CARL"), -1);
    // Row 1, since zoe is gone and "+aardvark" alone stands before him.
    EXPECT_EQ(model.IndexOfNick("carl"), 1);
    EXPECT_EQ(entries(model), (QByteArrayList{"+aardvark", "carl", "zed"}));
}

TEST(NickListModel, RolesAndSignals)
{
    NickListModel model;
    ColorRoles colors = defaultColorRoles();
    // The palette number must come from the colours handed to SetColors, so one of them is changed
    // from its default table here.
    colors[cOpNick] = 9;
    model.SetColors(colors);
    model.Rebuild(Entries{{"op", '@'}, {"voice", '+'}, {"half", '%'}, {"owner", '~'}, {"plain", 0}});
    // Of the prefixes used here @, + and % have a colour role of their own; ~ is coloured like a
    // plain nick.
    const struct
    {
        const char *nick;
        int role;
    } rows[] = {
        {"op", cOpNick}, {"voice", cVoNick}, {"half", cHopNick}, {"owner", cNickList}, {"plain", cNickList}};
    for (const auto &r : rows) {
        // Looked up by nick, because Rebuild sorts and the rows are not in the order of the input.
        const QModelIndex index = model.index(model.IndexOfNick(r.nick));
        EXPECT_EQ(index.data(NickListModel::ColorRoleRole).toInt(), r.role) << r.nick;
        EXPECT_EQ(index.data(NickListModel::PaletteIndexRole).toInt(), colors[r.role]) << r.nick;
        EXPECT_EQ(index.data(NickListModel::NickRole).toByteArray(), QByteArray(r.nick));
    }
    EXPECT_EQ(model.index(0).data().toString(), QStringLiteral("%half"));

    model.Rebuild(Entries{{"caf\xE9", '@'}});
    EXPECT_EQ(model.index(0).data().toString(), QStringLiteral("@caf\u00E9")); // Windows-1252
    // Set before the next Rebuild, so the two bytes C3 A9 are read as one character and not as
    // two.
    model.SetParseUtf8(true);
    model.Rebuild(Entries{{"caf\xC3\xA9", 0}});
    EXPECT_EQ(model.index(0).data().toString(), QStringLiteral("caf\u00E9"));

    // The spies start after the last Rebuild; otherwise its reset would be counted along with the
    // one from Clear.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.AddNick("zz");
    // zz moves from behind the plain nick to the top. That must be reported as one move, not as a
    // removal and an insertion.
    model.SetPrefix("zz", '@');
    model.Clear();
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(reset.count(), 1);
}

class NickListFromEngine : public kivo::test::IrcEngineTest
{
};

TEST_F(NickListFromEngine, RebuildSharesTheEngineNames)
{
    joinWithNames("#c", "@op +voice @both+ plain");
    const irc::TIdIRCChannel *channel = irc.Channels().Find("#c");
    ASSERT_NE(channel, nullptr);
    NickListModel model;
    // Someone with both modes gets the op symbol, so "both" is listed as "@both".
    model.Rebuild(channel->Names, '@', '+');
    EXPECT_EQ(entries(model), (QByteArrayList{"@both", "@op", "+voice", "plain"}));
    // The nick bytes are the engine's, not a copy.
    const int index = channel->Names.IndexOf("plain");
    // Compares addresses, not text: they are equal only while both byte arrays share one buffer.
    EXPECT_EQ(model.Nick(model.IndexOfNick("plain")).constData(), channel->Names.Strings(index).constData());
    // Without a voice symbol "voice" counts as a plain nick and sorts behind "plain".
    model.Rebuild(channel->Names, '@');
    EXPECT_EQ(entries(model), (QByteArrayList{"@both", "@op", "plain", "voice"}));
}

} // namespace
} // namespace kivo
