#include "base/delimitedtext.h"

#include "support/qtprinters.h"
#include "support/text.h"

#include <gtest/gtest.h>

using kivo::joinDelimited;
using kivo::splitDelimited;

namespace {

// Separator and quote come last and have defaults, so a case names them only when it departs from
// comma and double quote.
struct SplitCase
{
    const char *name;
    QString text;
    QStringList items;
    QChar separator = u',';
    QChar quote = u'"';
};

class SplitTest : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(SplitTest, ReadsItems)
{
    const SplitCase &c = GetParam();
    EXPECT_EQ(splitDelimited(c.text, c.separator, c.quote), c.items) << c.name;
}

using kivo::test::s;

// The lambda turns the case name into the test name, so names must be unique and hold only
// letters, digits and underscores. Two close cases differ on purpose: "a," gives a and an empty
// item, while "a, " gives a alone. Where c follows \x01 the literal is cut in two, because c would
// otherwise be read as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTest,
    ::testing::Values(
        SplitCase{"empty_text_no_items", s(""), {}}, SplitCase{"blanks_only_no_items", s("  \t "), {}},
        SplitCase{"plain_items", s("a,b,c"), {s("a"), s("b"), s("c")}},
        SplitCase{"quoted_item_keeps_blank", s("a,\"b c\",d"), {s("a"), s("b c"), s("d")}},
        SplitCase{"doubled_quote_is_one", s("\"say \"\"hi\"\"\",x"), {s("say \"hi\""), s("x")}},
        SplitCase{"blank_ends_unquoted_item", s("a b,c"), {s("a"), s("b"), s("c")}},
        SplitCase{"leading_blanks_skipped", s("   a,b"), {s("a"), s("b")}},
        SplitCase{"blanks_around_separator", s("a , b"), {s("a"), s("b")}},
        SplitCase{"empty_middle_item", s("a,,b"), {s("a"), s(""), s("b")}},
        SplitCase{"separator_at_end_adds_empty", s("a,"), {s("a"), s("")}},
        SplitCase{"separator_then_blank_at_end", s("a, "), {s("a")}},
        SplitCase{"lone_separator", s(","), {s(""), s("")}},
        SplitCase{"two_quotes_empty_item", s("\"\""), {s("")}},
        SplitCase{"unterminated_quote_runs_to_end", s("a,\"b c"), {s("a"), s("b c")}},
        SplitCase{"text_after_closing_quote_is_new_item", s("\"ab\"cd,e"), {s("ab"), s("cd"), s("e")}},
        SplitCase{"control_chars_split",
                  s("a\tb\x01"
                    "c"),
                  {s("a"), s("b"), s("c")}},
        SplitCase{"quoted_separator", s("\"a,b\",c"), {s("a,b"), s("c")}},
        SplitCase{"blank_separator", s("a b  \"c d\""), {s("a"), s("b"), s("c d")}, u' '},
        SplitCase{"colon_separator", s("host:6667:pw"), {s("host"), s("6667"), s("pw")}, u':'},
        SplitCase{"at_separator", s("nick@host"), {s("nick"), s("host")}, u'@'},
        SplitCase{"equals_separator", s("key=value"), {s("key"), s("value")}, u'='},
        SplitCase{"pipe_quote",
                  s("|EFnet: Random|,irc.efnet.org,|a \"q\"|"),
                  {s("EFnet: Random"), s("irc.efnet.org"), s("a \"q\"")},
                  u',',
                  u'|'},
        SplitCase{"pipe_quote_doubled", s("|a||b|"), {s("a|b")}, u',', u'|'},
        SplitCase{
            "non_ascii_kept", s("\u00e9t\u00e9,\u65e5\u672c"), {s("\u00e9t\u00e9"), s("\u65e5\u672c")}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DelimitedText, WriterQuotesOnlyWhenNeeded)
{
    // Quotes appear only around items holding a blank, the separator or a quote, and an inner
    // quote is doubled. The empty last item needs none, since the trailing comma already makes the
    // reader add one.
    EXPECT_EQ(joinDelimited(QStringList{s("a"), s("b c"), s("d,e"), s("f\"g"), s("")}),
              s("a,\"b c\",\"d,e\",\"f\"\"g\","));
    EXPECT_EQ(joinDelimited(QStringList{}), s(""));
    // A single empty item must be written as two quotes, because empty text reads back as no items
    // at all.
    EXPECT_EQ(joinDelimited(QStringList{s("")}), s("\"\""));
    EXPECT_EQ(joinDelimited(QStringList{s("a:b"), s("c")}, u':'), s("\"a:b\":c"));
    // With the bar as quote character, it is the bar that gets doubled: x|y becomes |x||y|.
    EXPECT_EQ(joinDelimited(QStringList{s("x|y"), s("z w")}, u',', u'|'), s("|x||y|,|z w|"));
    EXPECT_EQ(joinDelimited(QStringList{s("tab\there")}), s("\"tab\there\""));
}

TEST(DelimitedText, RoundTripsAwkwardItems)
{
    const QList<QStringList> lists = {
        {s("")},
        {s(""), s("")},
        {s("a"), s(""), s("")},
        {s(" lead"), s("trail "), s("\"\""), s(",,,")},
        {s("\"unbalanced"), s("x\ny")},
    };
    for (const QStringList &items : lists) {
        // The blank is the hardest separator: a run of blanks does not create empty items, so the
        // writer has to mark those in some other way for the lists above to survive.
        for (QChar sep : {QChar(u','), QChar(u' '), QChar(u':')}) {
            EXPECT_EQ(splitDelimited(joinDelimited(items, sep), sep), items)
                << joinDelimited(items).toStdString();
            EXPECT_EQ(splitDelimited(joinDelimited(items, sep, u'|'), sep, u'|'), items);
        }
    }
}

// The script functions StringSplit, AddStrItem and DelStrItem work on the same text.
TEST(DelimitedText, ScriptListExamples)
{
    const QStringList items = splitDelimited(s("a,\"b c\",d"));
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items.value(1), s("b c"));
    // QList::value returns a default-constructed string for an index past the end, so a list that
    // is too short reads as an empty item.
    EXPECT_EQ(items.value(3), s(""));

    QString data;
    // The function changes data in place and returns the index of the new item, so the first
    // append gives 0.
    EXPECT_EQ(kivo::appendDelimitedItem(data, s("x y")), 0);
    EXPECT_EQ(data, s("\"x y\""));
    EXPECT_EQ(kivo::appendDelimitedItem(data, s("z")), 1);
    EXPECT_EQ(data, s("\"x y\",z"));

    // Removing an index past the end writes the list back in normalized form.
    QStringList list = splitDelimited(s(" a , \"b\""));
    // QList::removeAt requires a valid index. The list has two items, so the guard skips the
    // removal and only the normalizing join has an effect.
    if (list.size() > 2)
        list.removeAt(2);
    EXPECT_EQ(joinDelimited(list), s("a,b"));
}

TEST(DelimitedText, AppendKeepsEmptyItemsCountable)
{
    QString data;
    // The first empty item has to leave some text behind. If data stayed empty, the next append
    // would count no items and return 0 again instead of 1.
    EXPECT_EQ(kivo::appendDelimitedItem(data, s("")), 0);
    EXPECT_EQ(kivo::appendDelimitedItem(data, s("")), 1);
    EXPECT_EQ(kivo::appendDelimitedItem(data, s("q\"r")), 2);
    EXPECT_EQ(splitDelimited(data), (QStringList{s(""), s(""), s("q\"r")}));
}

TEST(DelimitedText, BytesFollowTheSameRules)
{
    // The last item is not valid UTF-8, so it survives only if the byte version never goes through
    // QString.
    const QList<QByteArray> items = splitDelimited(QByteArrayView("a,\"b \"\"c\"\"\",\xff\xfe"));
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[1], QByteArray("b \"c\""));
    EXPECT_EQ(items[2], QByteArray("\xff\xfe"));
    EXPECT_EQ(kivo::joinDelimited(items), QByteArray("a,\"b \"\"c\"\"\",\xff\xfe"));
    // A NUL byte is a control character: it ends an unquoted item but never the text.
    const QList<QByteArray> withNul = splitDelimited(QByteArrayView("a\0b", 3));
    EXPECT_EQ(withNul, (QList<QByteArray>{"a", "b"}));
}

TEST(DelimitedText, HugeQuotedInputIsLinear)
{
    // The first quote opens the item and the last one closes it. The 199998 between them form
    // 99999 doubled pairs, and each pair yields one quote.
    const QString quotes(200000, u'"');
    const QStringList items = splitDelimited(quotes);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].size(), 99999);
}

} // namespace
