#include "irc/nametable.h"
#include "irc/support/ircenginetest.h"
#include "irc/tidircusers.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <cctype>
#include <limits>
#include <vector>

using namespace kivo::irc;
using kivo::test::IrcEngineTest;

namespace {

// ---- the ordered, indexed table under every collection ----

struct Named
{
    QByteArray name;
};
// Adapter through which the table reads and writes an entry's name. Here every entry is indexed,
// so each can be found by name, and a move needs no action because Named stores no position of its
// own.
struct NamedTraits
{
    static const QByteArray &name(const Named &n) { return n.name; }
    static void setName(Named &n, const QByteArray &v) { n.name = v; }
    static void moved(Named &, int) {}
    static bool indexed(const Named &) { return true; }
};

TEST(NameTable, AgreesWithALinearListUnderRandomChurn)
{
    NameTable<Named, NamedTraits> table;
    std::vector<QByteArray> model; // the plain list the table must behave like
    // The fixed seed makes every run repeat the same sequence, so a failing step number can be
    // reproduced.
    QRandomGenerator rng(1234);
    // Linear search with the same equality the table is expected to use; the position in the
    // vector is the expected index, and -1 means absent.
    const auto modelIndex = [&](const QByteArray &n) {
        for (size_t i = 0; i < model.size(); ++i) {
            if (nickfold::equals(model[i], n))
                return static_cast<int>(i);
        }
        return -1;
    };
    for (int step = 0; step < 20000; ++step) {
        const QByteArray name = "Nick" + QByteArray::number(rng.bounded(600));
        // Ten equally likely values: 0 to 4 append, 5 to 8 erase and 9 renames, which gives half,
        // four tenths and one tenth of the steps.
        const int op = rng.bounded(10);
        if (op < 5) {
            if (modelIndex(name) < 0) {
                // Half the appends take the place their lookup found.
                NameTable<Named, NamedTraits>::Spot spot;
                // The hash and the spot belong to this name and to the table as it is now, so
                // nothing may change the table between this lookup and the append that uses them.
                const std::uint32_t h = nickfold::hash(name);
                ASSERT_LT(table.find(name, h, spot), 0);
                ASSERT_GE(step % 2 ? table.append(Named{name}) : table.append(Named{name}, 0, h, spot), 0);
                model.push_back(name);
            }
        } else if (op < 9) {
            const int i = modelIndex(name);
            // The erase also runs when the name is absent, so it gets the negative result of the
            // failed find. It must then change nothing, or the count check below fails. The
            // lower-case spelling makes the lookup depend on folding.
            table.erase(table.find(name.toLower()));
            if (i >= 0)
                model.erase(model.begin() + i);
        } else {
            const int i = modelIndex(name);
            if (i >= 0) {
                // The step number keeps new names unique. No later step picks a name starting with
                // R, so renamed entries stay to the end and later appends and erases must work
                // around them.
                const QByteArray renamed = "R" + QByteArray::number(step);
                table.rename(table.find(name.toUpper()), renamed);
                model[i] = renamed;
            }
        }
        ASSERT_EQ(table.count(), static_cast<int>(model.size())) << "step " << step;
        // The count is compared at each step, the full contents only at every 97th. Both
        // directions are checked: name to slot to index, and index to slot to name, because a slot
        // number need not equal the position in the order.
        if (step % 97 == 0) {
            for (size_t i = 0; i < model.size(); ++i) {
                ASSERT_EQ(table.indexOfSlot(table.find(model[i])), static_cast<int>(i)) << "step " << step;
                ASSERT_EQ(table.at(table.slotOfIndex(static_cast<int>(i))).name, model[i]) << "step " << step;
            }
        }
    }
}

// A place found before the index was rebuilt is not taken: the name must still be found.
TEST(NameTable, AStalePlaceIsNotTaken)
{
    NameTable<Named, NamedTraits> table;
    const QByteArray late = "late";
    NameTable<Named, NamedTraits>::Spot spot;
    // This spot describes the empty table. It is kept on purpose across all the changes below.
    ASSERT_LT(table.find(late, nickfold::hash(late), spot), 0);
    for (int i = 0; i < 100; ++i) // grows the index several times
        table.append(Named{"n" + QByteArray::number(i)});
    // Leaves n1, n3 up to n99. The final loop looks for each of them, so an append that wrote to
    // the old spot over another entry would show up there.
    for (int i = 0; i < 100; i += 2)
        table.erase(table.find("n" + QByteArray::number(i)));
    const int slot = table.append(Named{late}, 0, nickfold::hash(late), spot);
    EXPECT_EQ(table.find("LATE"), slot);
    for (int i = 1; i < 100; i += 2)
        EXPECT_GE(table.find("n" + QByteArray::number(i)), 0) << i;
}

// ---- case folding ----

// Names are folded a word at a time, in different ways for different lengths; every length
// up to a few words must agree with the byte-wise rules. The characters next to the letters
// ('@' '[' '`' '{') differ from letters by the case bit only and must stay distinct.
TEST(NickFold, EveryLengthFoldsLikeByteWiseText)
{
    // Fourteen characters, repeated for longer names. The longest length, 26, goes past three
    // 8-byte words, so whole words and every size of remainder are covered.
    const QByteArray alphabet = "aZ@[`{zA09-_|^";
    for (int len = 0; len <= 26; ++len) {
        QByteArray name;
        for (int i = 0; i < len; ++i)
            name += alphabet[i % alphabet.size()];
        const QByteArray other = name.toUpper();
        SCOPED_TRACE(name.constData());
        EXPECT_TRUE(nickfold::equals(name, other));
        EXPECT_EQ(nickfold::hash(name), nickfold::hash(other));
        EXPECT_EQ(nickfold::folded(name), name.toLower());
        for (int i = 0; i < len; ++i) {
            QByteArray changed = name;
            // Flipping the lowest bit never gives the other case of the same letter: 'a' becomes
            // '`', 'Z' becomes '[' and '0' becomes '1'. The names must therefore differ at
            // whichever byte was changed.
            changed[i] = static_cast<char>(changed[i] ^ 1);
            EXPECT_FALSE(nickfold::equals(name, changed)) << "byte " << i;
            QByteArray caseBit = name;
            // Bit 0x20 separates the two cases of an ASCII letter, so 'a' becomes 'A' and still
            // matches. For other characters it gives a different one, such as '@' to '`' or '[' to
            // '{', which must not match.
            caseBit[i] = static_cast<char>(caseBit[i] ^ 0x20);
            const bool letter = std::isalpha(static_cast<unsigned char>(name[i])) != 0;
            EXPECT_EQ(nickfold::equals(name, caseBit), letter) << "byte " << i;

            // A letter beyond ASCII at this position, in UTF-8 of either case and in Latin-1.
            const QByteArray upperAe = name.left(i) + "\xC3\x86" + name.mid(i + 1);
            // Built from the upper-case copy, so the ASCII letters around the two-byte character
            // differ in case as well. One byte is replaced by two, which also shifts everything
            // after it against the word boundaries.
            const QByteArray lowerAe = other.left(i) + "\xC3\xA6" + other.mid(i + 1);
            // A lone 0xE6 followed by ASCII or by the end is not valid UTF-8, so it has to be read
            // as the Latin-1 letter.
            const QByteArray latin1Ae = name.left(i) + "\xE6" + name.mid(i + 1);
            EXPECT_TRUE(nickfold::equals(upperAe, lowerAe)) << "byte " << i;
            EXPECT_EQ(nickfold::hash(upperAe), nickfold::hash(lowerAe)) << "byte " << i;
            EXPECT_TRUE(nickfold::equals(upperAe, latin1Ae)) << "byte " << i;
            EXPECT_EQ(nickfold::hash(upperAe), nickfold::hash(latin1Ae)) << "byte " << i;
            EXPECT_FALSE(nickfold::equals(upperAe, name)) << "byte " << i;
        }
    }
    // Folding beyond ASCII can give ASCII: the Kelvin sign is a k.
    EXPECT_TRUE(nickfold::equals("\xE2\x84\xAA"
                                 "elvin",
                                 "KELVIN"));
    // The literal is split because 'e' is a hex digit and would otherwise be taken into the \xAA
    // escape. The sign takes three bytes and folds to one, so 8 bytes equal the 6 of KELVIN; names
    // of different byte length can still be the same name.
    EXPECT_EQ(nickfold::hash("\xE2\x84\xAA"
                             "elvin"),
              nickfold::hash("KELVIN"));
    EXPECT_EQ(nickfold::hash("\xE2\x84\xAA"), nickfold::hash("k"));
}

// ---- users ----

TEST(Users, HoldsCountAndTheLastReleaseFrees)
{
    TIdIRCUsers users;
    // Three Adds under different spellings give one record with three holds. The nick keeps its
    // first spelling, and the record can be found until the third Remove.
    TIdIRCUser *a = users.Add("Alice", "a@host");
    EXPECT_EQ(a->HoldCount, 1);
    EXPECT_EQ(users.Add("ALICE", {}), a);
    EXPECT_EQ(a->HoldCount, 2);
    EXPECT_EQ(a->Address, "a@host") << "an empty address never replaces one";
    EXPECT_EQ(users.Add("alice", "a@other"), a);
    EXPECT_EQ(a->Address, "a@other");
    EXPECT_EQ(a->Nick, "Alice");
    users.Remove(a);
    users.Remove(a);
    EXPECT_EQ(users.Find("alice"), a);
    users.Remove(a);
    EXPECT_EQ(users.Find("alice"), nullptr);
    EXPECT_EQ(users.Count(), 0);
}

TEST(Users, IndexOfFollowsCreationOrderAcrossRemovals)
{
    TIdIRCUsers users;
    std::vector<TIdIRCUser *> all;
    for (int i = 0; i < 300; ++i)
        all.push_back(users.Add("u" + QByteArray::number(i), {}));
    // Removes u0, u3 and so on, 100 of the 300. The rest close up in creation order: u1, u2 and u4
    // move to 0, 1 and 2, and u299 ends at 199.
    for (int i = 0; i < 300; i += 3)
        users.Remove(all[i]);
    EXPECT_EQ(users.Count(), 200);
    EXPECT_EQ(users.IndexOf("u1"), 0);
    EXPECT_EQ(users.IndexOf("U2"), 1);
    EXPECT_EQ(users.IndexOf("u4"), 2);
    EXPECT_EQ(users.IndexOf("u3"), -1);
    EXPECT_EQ(users.Items(199)->Nick, "u299");
    EXPECT_EQ(users.Items(200), nullptr);
}

// Records freed in the middle are handed out again; a Clear afterwards frees them all.
TEST(Users, FreedRecordsAreReusedAndClearedWithTheRest)
{
    TIdIRCUsers users;
    std::vector<TIdIRCUser *> all;
    for (int i = 0; i < 600; ++i)
        all.push_back(users.Add("u" + QByteArray::number(i), "x@h"));
    for (int i = 0; i < 600; i += 2)
        users.Remove(all[i]);
    // 400 new users against 300 freed records, so reuse alone cannot serve them all. With the 300
    // odd-numbered users still there, the count becomes 700. Pointers in the vector to removed
    // users must not be used from here on.
    for (int i = 0; i < 400; ++i) {
        TIdIRCUser *u = users.Add("v" + QByteArray::number(i), {});
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(u->HoldCount, 1);
        EXPECT_TRUE(u->Address.isEmpty()) << "a reused record starts blank";
        EXPECT_TRUE(u->Reason.isEmpty());
    }
    EXPECT_EQ(users.Count(), 700);
    EXPECT_EQ(users.Find("U1")->Address, "x@h");
    EXPECT_EQ(users.Find("u2"), nullptr);
    EXPECT_EQ(users.Find("V399")->Nick, "v399");
    users.Clear();
    EXPECT_EQ(users.Count(), 0);
    // A hold count of 1 shows that this is a fresh record and not the u1 from before the Clear.
    EXPECT_EQ(users.Add("u1", {})->HoldCount, 1);
}

TEST(Users, NamesCompareAsTextWithCaseIgnored)
{
    TIdIRCUsers users;
    TIdIRCUser *u = users.Add("\xC3\x86r\xC3\xB8", {}); // "Ærø" in UTF-8
    EXPECT_EQ(users.Find("\xC3\xA6R\xC3\x98"), u);      // "æRØ"
    EXPECT_EQ(users.Find("\xC6r\xD8"), u) << "the same name in Latin-1 bytes";
    EXPECT_EQ(users.Find("[x]"), nullptr);
    TIdIRCUser *b = users.Add("[x]", {});
    // The traditional IRC mapping treats [ and { as two cases of one letter; here they are
    // different names.
    EXPECT_EQ(users.Find("{x}"), nullptr) << "no IRC case mapping";
    EXPECT_EQ(users.Find("[X]"), b);
}

TEST(Users, RenameOntoALeftoverRecordTakesItsNickOver)
{
    TIdIRCUsers users;
    TIdIRCUser *stale = users.Add("bob", {});
    TIdIRCUser *alice = users.Add("alice", {});
    // After this both records exist but the nick leads to alice only. Removing the stale record,
    // which has the same nick, must not take alice's index entry with it.
    users.Rename(alice, "Bob");
    EXPECT_EQ(users.Find("bob"), alice);
    EXPECT_EQ(users.Count(), 2);
    users.Remove(stale); // the leftover is freed with its last hold all the same
    EXPECT_EQ(users.Count(), 1);
    EXPECT_EQ(users.Find("BOB"), alice);
    users.Remove(alice);
    EXPECT_EQ(users.Count(), 0);
}

// ---- channels through the engine ----

class Registry : public IrcEngineTest
{
protected:
    // The channel updates since the last call: "channel update user info".
    QByteArrayList updates()
    {
        // The list is taken before the clear, which empties the whole record and not just the
        // channel updates.
        const QByteArrayList out = events->of("OnChannelUpdate");
        events->clear();
        return out;
    }
    TIdIRCChannel *chan() { return irc.Channels().Find("#c"); }
    // Needs the channel to exist, since the result of the lookup is used unchecked. In the result
    // 1 is operator, 2 is voice and 3 is both.
    int flags(const QByteArray &nick) { return chan()->Names.FlagsOf(nick); }
};

TEST_F(Registry, NamesReplyWordsGiveFlagsAndNames)
{
    // The marks count before or after the name, so "@carol+" gives 1 + 2 = 3. A '%' is no known
    // mark and stays part of the name, with flags 0.
    joinWithNames("#c", "@alice +bob @carol+ dave %erin");
    TIdIRCChannel *c = chan();
    ASSERT_TRUE(c);
    ASSERT_EQ(c->Names.Count(), 5);
    const QByteArrayList names{"alice", "bob", "carol", "dave", "%erin"};
    const int want[] = {1, 2, 3, 0, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(c->Names.Strings(i), names[i]);
        EXPECT_EQ(c->Names.Flags(i), want[i]) << names[i].toStdString();
    }
    // Names-reply members keep a record (with a hold) after the line.
    ASSERT_TRUE(irc.Users().Find("carol"));
    EXPECT_EQ(irc.Users().Find("carol")->HoldCount, 1);

    // Listed again, alice keeps her entry and flags; empty words are no members.
    fake->feed(":irc.example.net 353 me = #c :alice  +dave @");
    EXPECT_EQ(c->Names.Count(), 5);
    EXPECT_EQ(flags("alice"), 1);
    // The line above lists her without '@' and dave with '+', yet neither changes: flags in a
    // names reply apply only when a member is first added.
    EXPECT_EQ(flags("dave"), 0);
    int index = -1;
    EXPECT_TRUE(c->Find("ALICE", index));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(irc.Channels().Find("#C"), c);
}

TEST_F(Registry, NamesOutsideTheListReadAsEmpty)
{
    joinWithNames("#c", "@alice bob");
    const IrcNames &names = chan()->Names;
    // Two members make 0 and 1 the valid positions. The list tries both sides next to that range
    // and the extremes of int.
    for (int index : {-1, 2, 3, 1000, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(names.Strings(index), "");
        EXPECT_EQ(names.Flags(index), 0);
    }
    EXPECT_EQ(names.Strings(1), "bob");
    fake->feed(":alice!a@h PART #c");
    EXPECT_EQ(names.Strings(1), "") << "the list got shorter";
    EXPECT_EQ(names.Flags(1), 0);
}

TEST_F(Registry, ModeParametersAreConsumedInOrder)
{
    joinWithNames("#c", "alice +bob");
    // The parameters go to the letters in turn: +o takes alice, -v takes bob and +k takes s3cret.
    fake->feed(":op!o@h MODE #c +o-v+k alice bob s3cret");
    EXPECT_EQ(flags("alice"), 1);
    EXPECT_EQ(flags("bob"), 0);
    EXPECT_EQ(chan()->Key, "s3cret");
    EXPECT_TRUE(chan()->Mode.contains(mdKey));

    // +l takes "x", which is no number, so the limit becomes 0 while the limit mode is still set;
    // "10" is left over.
    fake->feed(":op!o@h MODE #c -k+l x 10");
    EXPECT_EQ(chan()->Key, "");
    EXPECT_FALSE(chan()->Mode.contains(mdKey));
    EXPECT_EQ(chan()->Limit, 0) << "-k takes no parameter, so the limit is read from x";
    EXPECT_TRUE(chan()->Mode.contains(mdLimit));

    fake->feed(":op!o@h MODE #c +hv alice");
    EXPECT_EQ(flags("alice"), 1 | 2) << "h is ignored and takes no parameter";

    fake->feed(":op!o@h MODE #c +nt-l");
    EXPECT_TRUE(chan()->Mode.contains(mdNoOutside));
    EXPECT_TRUE(chan()->Mode.contains(mdTopicLock));
    EXPECT_FALSE(chan()->Mode.contains(mdLimit));
}

// The member prefixes follow the server's PREFIX: names, joins, parts and modes of members
// whose symbols are not the classic @ and +.
struct PrefixRow
{
    const char *name;
    const char *prefix; // the PREFIX value of a 005 reply (nullptr: none sent)
    const char *names;  // the names reply
    const char *then;   // one more line from the server (empty: none)
    const char *want;   // every member as "nick=symbols", in list order
};

class MemberPrefixTest : public IrcEngineTest, public ::testing::WithParamInterface<PrefixRow>
{
};

TEST_P(MemberPrefixTest, RegistryFollowsTheServersPrefixes)
{
    const PrefixRow &row = GetParam();
    connectOnline();
    if (row.prefix)
        fake->feed(QByteArray(":irc.example.net 005 me CHANTYPES=# PREFIX=") + row.prefix +
                   " NETWORK=Example :are supported by this server");
    fake->feed(":me!u@h JOIN #c");
    fake->feed(QByteArray(":irc.example.net 353 me = #c :") + row.names);
    fake->feed(":irc.example.net 366 me #c :End of /NAMES list.");
    if (*row.then)
        fake->feed(row.then);
    TIdIRCChannel *c = irc.Channels().Find("#c");
    ASSERT_NE(c, nullptr);
    QByteArrayList got;
    c->Names.ForEach(
        [&](const QByteArray &nick, int flags) { got << nick + '=' + c->Prefixes().SymbolsOf(flags); });
    EXPECT_EQ(got.join(' '), QByteArray(row.want));
}

const PrefixRow kPrefixRows[] = {
    {"WithoutPrefixTheClassicTableHolds", nullptr, "@a +b @c+ %d", "", "a=@ b=+ c=@+ %d="},
    {"EverySymbolOfTheServerIsAPrefix", "(qaohv)~&@%+", "%erin ~own &adm @op +v plain", "",
     "erin=% own=~ adm=& op=@ v=+ plain="},
    {"SeveralPrefixesAreAllKept", "(qaohv)~&@%+", "~@own +%half", "", "own=~@ half=%+"},
    {"QuitOfAHalfOperatorLeavesTheList", "(qaohv)~&@%+", "me %erin", ":erin!e@h QUIT :bye", "me="},
    {"PartOfAnOwnerLeavesTheList", "(qaohv)~&@%+", "me ~own", ":own!o@h PART #c", "me="},
    {"JoinOfAListedHalfOperatorIsOneEntry", "(qaohv)~&@%+", "%erin", ":erin!e@h JOIN #c", "erin=%"},
    {"HalfOperatorModeTakesItsParameter", "(ohv)@%+", "erin alice", ":op!o@h MODE #c +hv erin alice",
     "erin=% alice=+"},
    {"TakingOneRankKeepsTheOthers", "(qaohv)~&@%+", "~@+own", ":op!o@h MODE #c -o own", "own=~+"},
    {"AnUnreadablePrefixKeepsTheTable", "(ov)@", "%x @y", "", "%x= y=@"},
};

INSTANTIATE_TEST_SUITE_P(Rows, MemberPrefixTest, ::testing::ValuesIn(kPrefixRows),
                         [](const ::testing::TestParamInfo<PrefixRow> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(Registry, ANewConnectionStartsFromTheClassicPrefixes)
{
    connectOnline();
    fake->feed(":irc.example.net 005 me PREFIX=(qaohv)~&@%+ :are supported by this server");
    EXPECT_EQ(irc.Channels().Prefixes.Symbols(), "~&@%+");
    irc.Disconnect(true);
    connectOnline();
    EXPECT_EQ(irc.Channels().Prefixes.Modes(), "ov");
    EXPECT_EQ(irc.Channels().Prefixes.Symbols(), "@+");
}

TEST_F(Registry, ModeEventsCarrySetterChannelAndTarget)
{
    joinWithNames("#c", "@op alice");
    // The record is compared as a whole below, so the noisier events named here have to stay out
    // of it.
    recordEvents({"OnReceive", "OnRaw", "OnChannelMode"});
    fake->feed(":op!o@h MODE #c +ob-b+v-o alice *!*@bad *!*@ok alice alice");
    EXPECT_EQ(events->take(),
              (QByteArrayList{"OnOp op #c alice", "OnBan op #c *!*@bad", "OnUnban op #c *!*@ok",
                              "OnVoice op #c alice", "OnDeop op #c alice"}));
    // Alice goes from 0 to 1 with +o, to 3 with +v and to 2 with -o.
    EXPECT_EQ(flags("alice"), 2);
}

TEST_F(Registry, ModeForAMemberWhoJoinedAfterTheNamesStillSetsTheFlag)
{
    joinWithNames("#c", "@me");
    fake->feed(":late!l@h JOIN #c");
    EXPECT_EQ(irc.Users().Find("late"), nullptr) << "a joiner holds no record";
    TIdIRCUser *target = nullptr;
    QByteArray targetNick;
    // The handler copies the nick because the record is released once the change is done; the
    // pointer must not be followed afterwards.
    irc.OnOp = [&](TIdIRC *, TIdIRCUser *, TIdIRCChannel *, TIdIRCUser *t) {
        target = t;
        targetNick = t ? t->Nick : QByteArray();
    };
    fake->feed(":me!u@h MODE #c +o late");
    EXPECT_EQ(targetNick, "late");
    EXPECT_EQ(flags("late"), 1);
    EXPECT_EQ(irc.Users().Find("late"), nullptr) << "the record held for the change is released";
    (void)target;
    // A mode for a nick that is not a member raises the event with a nil target.
    targetNick = "unset";
    // The "unset" value set before proves that the event fired: the handler replaces it with an
    // empty nick for a nil target.
    fake->feed(":me!u@h MODE #c +o ghost");
    EXPECT_EQ(targetNick, "");
    // Too many mode letters for the parameters do not read past the slots.
    fake->feed(":me!u@h MODE #c +oooooooooooooooooooooooooooooooooooooooo a b c");
    // Only me and late: a mode for an unknown nick adds no member.
    EXPECT_EQ(chan()->Names.Count(), 2);
}

TEST_F(Registry, UnchangedModesDoNotReportAModeChange)
{
    joinWithNames("#c", "alice");
    recordEvents();
    // The channel was joined before recording began, so it has to be given the handler here. The
    // next test records first and needs no such step.
    chan()->OnChannelUpdate = irc.OnChannelUpdate;
    fake->feed(":op!o@h MODE #c +o alice");
    EXPECT_EQ(updates(), QByteArrayList{"#c cuUser alice 1"});
    fake->feed(":op!o@h MODE #c +n");
    EXPECT_EQ(updates(), QByteArrayList{"#c cuMode nil 0"});
    // The mode is already set, so the same line a second time reports nothing.
    fake->feed(":op!o@h MODE #c +n");
    EXPECT_TRUE(updates().isEmpty());
}

TEST_F(Registry, MembershipChangesAreReportedWithPositions)
{
    recordEvents();
    joinWithNames("#c", "@me alice bob");
    EXPECT_EQ(updates(), QByteArrayList{"#c cuNames nil 0"});
    fake->feed(":carol!c@h JOIN #c");
    fake->feed(":alice!a@h PART #c :bye");
    fake->feed(":bob!b@h NICK robert");
    fake->feed(":me!u@h KICK #c carol :out");
    fake->feed(":robert!b@h QUIT :gone");
    fake->feed(":irc.example.net 332 me #c :new topic");
    // Positions are those at the moment of the change, and for a removal the place held before it.
    // Carol joins at 3; alice leaves 1, so bob moves to 1 and carol to 2; carol is kicked from 2
    // and robert quits from 1.
    EXPECT_EQ(updates(), (QByteArrayList{"#c cuJoin carol 3", "#c cuPart alice 1", "#c cuNick bob 1",
                                         "#c cuKick carol 2", "#c cuQuit robert 1", "#c cuTopic nil 0"}));
    ASSERT_EQ(chan()->Names.Count(), 1);
    EXPECT_EQ(chan()->Names.Strings(0), "me");
    EXPECT_EQ(chan()->Topic, "new topic");
}

TEST_F(Registry, KickVictimRecordIsReleased)
{
    joinWithNames("#c", "@me");
    fake->feed(":joe!j@h JOIN #c");
    QByteArray reason;
    // Joe joined without a record, so the victim passed here is held for the event only. The
    // reason is copied out while it exists.
    irc.OnKick = [&](TIdIRC *, TIdIRCUser *, TIdIRCUser *victim, TIdIRCChannel *) {
        reason = victim->Reason;
    };
    fake->feed(":me!u@h KICK #c joe :flooding");
    EXPECT_EQ(reason, "flooding");
    EXPECT_EQ(irc.Users().Find("joe"), nullptr);
    EXPECT_FALSE(chan()->Names.Contains("joe"));
    // Only the records from the names reply and our own remain.
    EXPECT_EQ(irc.Users().Count(), 1);
}

TEST_F(Registry, ManyMembersComeAndGo)
{
    QByteArray names;
    for (int i = 0; i < 3000; ++i)
        names += "n" + QByteArray::number(i) + ' ';
    connectOnline();
    // Our own JOIN opens the channel but adds no member: the count below is exactly the 3000
    // listed names.
    fake->feed(":me!u@h JOIN #c");
    // Several names lines, as a server sends them.
    for (int start = 0; start < 3000; start += 50) {
        QByteArray line = ":irc.example.net 353 me = #c :";
        for (int i = start; i < start + 50; ++i)
            line += "N" + QByteArray::number(i) + ' ';
        fake->feed(line);
    }
    ASSERT_EQ(chan()->Names.Count(), 3000);
    // The quits use a lower-case n against the listed N, so each removal depends on folding. With
    // the even numbers gone, position i holds number 2i + 1: position 700 is N1401, in the
    // spelling of the names reply.
    for (int i = 0; i < 3000; i += 2)
        fake->feed(":n" + QByteArray::number(i) + "!x@h QUIT :q");
    ASSERT_EQ(chan()->Names.Count(), 1500);
    EXPECT_EQ(chan()->Names.IndexOf("n1"), 0);
    EXPECT_EQ(chan()->Names.IndexOf("n2999"), 1499);
    EXPECT_EQ(chan()->Names.Strings(700), "N1401");
}

} // namespace
