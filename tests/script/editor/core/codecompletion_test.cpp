/*
 * Checks how the editor's completion data is read from ini text. Each section has a COUNT and
 * numbered keys holding two comma-separated items: QUICKHELP gives the proposals, CODEHINT two
 * parallel lists of names and hint texts. A table feeds malformed and odd input to Parse, and
 * single tests cover the lookup by name and loading from disk.
 */
#include "script/editor/core/codecompletion.h"

#include "support/tempdatadir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using kivo::script::CodeCompletion;

namespace {

struct IniCase
{
    const char *name;
    const char *ini;
    QList<CodeCompletion::Proposal> proposals;
    QStringList hintNames;
    QStringList hintTexts;
};

class CodeCompletionTable : public testing::TestWithParam<IniCase>
{
};

TEST_P(CodeCompletionTable, ReadsTheTwoSections)
{
    const IniCase &c = GetParam();
    const CodeCompletion completion = CodeCompletion::Parse(QByteArray(c.ini));
    EXPECT_EQ(completion.Proposals(), c.proposals);
    EXPECT_EQ(completion.HintNames(), c.hintNames);
    EXPECT_EQ(completion.HintTexts(), c.hintTexts);
}

// The inserted text comes first and the text shown in the list second, the same order as in the
// ini line.
CodeCompletion::Proposal p(const char *insert, const char *shown)
{
    return {QString::fromUtf8(insert), QString::fromUtf8(shown)};
}

// Entries come in key order, not file order: with COUNT=4, n3 stands before n1 in the text but n1
// is expected first. The count is an upper bound on the key number, so COUNT=1 admits n0 alone.
// With the huge count, trying every number up to it would make the test crawl.
const IniCase iniCases[] = {
    {"BothSections",
     "[QUICKHELP]\nCOUNT=2\nn0=SendCMD,\"SendCMD (cmd: string)\"\nn1=Beep,Beep\n"
     "[CODEHINT]\nCOUNT=1\nn0=SENDCMD,\"(cmd: string)\"\n",
     {p("SendCMD", "SendCMD (cmd: string)"), p("Beep", "Beep")},
     {QStringLiteral("SENDCMD")},
     {QStringLiteral("(cmd: string)")}},
    {"CountDefaultsToOne", "[QUICKHELP]\nn0=a,b\nn1=c,d\n", {p("a", "b")}, {}, {}},
    {"ThreeItemsAreSkipped", "[QUICKHELP]\nCOUNT=3\nn0=a,b,c\nn1=d,e\nn2=f\n", {p("d", "e")}, {}, {}},
    {"KeysAtOrAboveCountAreIgnored",
     "[CODEHINT]\nCOUNT=1\nn0=A,\"(x)\"\nn1=B,\"(y)\"\n",
     {},
     {QStringLiteral("A")},
     {QStringLiteral("(x)")}},
    {"MissingKeysAreSkipped", "[QUICKHELP]\nCOUNT=4\nn3=x,y\nn1=u,v\n", {p("u", "v"), p("x", "y")}, {}, {}},
    {"HugeCountCostsNothing", "[QUICKHELP]\nCOUNT=2147483647\nn0=a,b\n", {p("a", "b")}, {}, {}},
    {"NegativeCountReadsNothing", "[QUICKHELP]\nCOUNT=-5\nn0=a,b\n", {}, {}, {}},
    {"OnlyCanonicalKeyNames",
     "[QUICKHELP]\nCOUNT=5\nn01=a,b\nnx=c,d\nm0=e,f\nN2=g,h\n",
     {p("g", "h")},
     {},
     {}},
    {"EmptyFile", "", {}, {}, {}},
    {"NotAnIniFile", "\x01\x02garbage=\xff\n[", {}, {}, {}},
};

INSTANTIATE_TEST_SUITE_P(Ini, CodeCompletionTable, testing::ValuesIn(iniCases),
                         [](const testing::TestParamInfo<IniCase> &info) { return info.param.name; });

TEST(CodeCompletion, HintForMatchesUpperCasedNames)
{
    const CodeCompletion completion =
        CodeCompletion::Parse("[CODEHINT]\nCOUNT=1\nn0=SENDCMD,\"(cmd: string)\"\n");
    // The stored name is in capitals; the name asked for is brought to the same form, so SendCmd
    // finds SENDCMD.
    EXPECT_EQ(completion.HintFor(QStringLiteral("SendCmd")), QStringLiteral("(cmd: string)"));
    EXPECT_TRUE(completion.HintFor(QStringLiteral("Other")).isEmpty());
}

TEST(CodeCompletion, MissingFileGivesEmptyLists)
{
    const CodeCompletion completion = CodeCompletion::Load(QStringLiteral("/nonexistent/codecomplete.ini"));
    EXPECT_TRUE(completion.Proposals().isEmpty());
    EXPECT_TRUE(completion.HintNames().isEmpty());
}

TEST(CodeCompletion, LoadsAFile)
{
    kivo::test::TempDataDir dir;
    const QString path = dir.path() + QStringLiteral("/codecomplete.ini");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Windows line ends must leave no carriage return in the second item.
    file.write("[QUICKHELP]\r\nCOUNT=1\r\nn0=Beep,Beep\r\n");
    // Closing flushes the buffered bytes, without which Load could read an empty file.
    file.close();
    EXPECT_EQ(CodeCompletion::Load(path).Proposals(), QList<CodeCompletion::Proposal>{p("Beep", "Beep")});
}

} // namespace
