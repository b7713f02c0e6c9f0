#include "features/core/aliasstore.h"

#include "support/text.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kivo {
namespace {

using kivo::test::fileBytes;

// Returns void because ASSERT_TRUE needs that. A failed assertion leaves only this helper, and the
// calling test goes on. The file is closed on return, so a load that follows sees all the bytes.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

struct LookupCase
{
    const char *name;
    const char *alias;
    bool found;
    // Compared only when found is true; a failed lookup is checked against the seeded list
    // instead.
    QStringList lines;
};

class AliasLookup : public ::testing::TestWithParam<LookupCase>
{
};

TEST_P(AliasLookup, FindsTheFirstAliasOfTheName)
{
    QTemporaryDir dir;
    AliasStore store(dir.path());
    store.load();
    store.setAlias(QStringLiteral("kb"), {QStringLiteral("/second")}); // replaces, no second kb
    store.setAlias(QStringLiteral("greet"), {QStringLiteral("/me waves"), QStringLiteral("hi %1")});
    // Seeded so that both outcomes show: a hit must replace the list rather than append to it, and
    // a miss must leave it as it was.
    QStringList lines{QStringLiteral("untouched")};
    const LookupCase &c = GetParam();
    EXPECT_EQ(store.AliasLines(QString::fromUtf8(c.alias), lines), c.found);
    EXPECT_EQ(lines, c.found ? c.lines : QStringList{QStringLiteral("untouched")});
}

// Lookup ignores case, so CT finds ct, but the whole name must match: kbx does not find kb.
INSTANTIATE_TEST_SUITE_P(
    Cases, AliasLookup,
    ::testing::Values(LookupCase{"Default", "j", true, {QStringLiteral("/join %1 %2")}},
                      LookupCase{"AnyCase", "CT", true, {QStringLiteral("/topic %channel%")}},
                      LookupCase{"Replaced", "Kb", true, {QStringLiteral("/second")}},
                      LookupCase{
                          "Added", "greet", true, {QStringLiteral("/me waves"), QStringLiteral("hi %1")}},
                      LookupCase{"LongerName", "kbx", false, {}}, LookupCase{"EmptyName", "", false, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(AliasStore, MissingFileGivesTheDefaultsAndWritesThem)
{
    QTemporaryDir dir;
    AliasStore store(dir.path());
    EXPECT_TRUE(store.load());
    EXPECT_EQ(store.AliasNames(), (QStringList{QStringLiteral("j"), QStringLiteral("k"), QStringLiteral("kb"),
                                               QStringLiteral("ct")}));
    EXPECT_EQ(fileBytes(store.filePath()), "j,\"/join %1 %2\"\r\n"
                                           "k,\"/kick %channel% %1 :%2\"\r\n"
                                           "kb,\"/mode %channel% +b %1\",\"/kick %channel% %1 :%2\"\r\n"
                                           "ct,\"/topic %channel%\"\r\n");
    AliasStore again(dir.path());
    EXPECT_TRUE(again.load());
    EXPECT_EQ(again.aliases(), AliasStore::defaultAliases());
}

// An empty file counts as a list without aliases. Unlike a missing file it does not bring the
// defaults back, and load leaves it at zero bytes.
TEST(AliasStore, EmptyFileGivesNoAliases)
{
    QTemporaryDir dir;
    AliasStore store(dir.path());
    writeBytes(store.filePath(), "");
    EXPECT_TRUE(store.load());
    EXPECT_TRUE(store.AliasNames().isEmpty());
    EXPECT_EQ(fileBytes(store.filePath()), "");
}

// KB replaces kb in third place and brings its own spelling along. The alias text is split at
// commas with quotes optional, so "/ban %1" in quotes and a bare /x give two lines.
TEST(AliasStore, ReplacingKeepsThePlaceAndTakesTheNewName)
{
    QTemporaryDir dir;
    AliasStore store(dir.path());
    store.load();
    ASSERT_TRUE(store.setAliasText(QStringLiteral("KB"), QStringLiteral("\"/ban %1\",/x")));
    EXPECT_EQ(store.AliasNames(), (QStringList{QStringLiteral("j"), QStringLiteral("k"), QStringLiteral("KB"),
                                               QStringLiteral("ct")}));
    QStringList lines;
    ASSERT_TRUE(store.AliasLines(QStringLiteral("kb"), lines));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("/ban %1"), QStringLiteral("/x")}));

    ASSERT_TRUE(store.removeAlias(QStringLiteral("J")));
    // Removing an unknown name counts as success, while setting an alias with an empty name is
    // refused.
    EXPECT_TRUE(store.removeAlias(QStringLiteral("nosuch")));
    EXPECT_FALSE(store.setAlias(QString(), {QStringLiteral("/x")}));
    AliasStore again(dir.path());
    again.load();
    EXPECT_EQ(again.AliasNames(),
              (QStringList{QStringLiteral("k"), QStringLiteral("KB"), QStringLiteral("ct")}));
}

// The encoding is chosen line by line. The byte e9 before a comma is not valid UTF-8, so that line
// is read as Windows-1252 and gives é; c3 ab is valid UTF-8 and gives ë.
TEST(AliasStore, ReadsWindows1252LinesAndWritesUtf8)
{
    QTemporaryDir dir;
    AliasStore store(dir.path());
    writeBytes(store.filePath(), "caf\xe9,\"/say caf\xe9\"\r\nzo\xc3\xab,\"/say zo\xc3\xab\"\r\n");
    EXPECT_TRUE(store.load());
    QStringList lines;
    ASSERT_TRUE(store.AliasLines(QStringLiteral("CAFÉ"), lines));
    EXPECT_EQ(lines, QStringList{QStringLiteral("/say café")});
    ASSERT_TRUE(store.AliasLines(QStringLiteral("zoë"), lines));
    EXPECT_EQ(lines, QStringList{QStringLiteral("/say zoë")});

    // Setting one alias rewrites the whole file, so the old e9 line comes out as UTF-8 too. CR and
    // LF each become a space, hence the two spaces in "a  b"; a raw line break would split the
    // record.
    ASSERT_TRUE(store.setAlias(QStringLiteral("x"), {QStringLiteral("a\r\nb")}));
    EXPECT_EQ(fileBytes(store.filePath()), "café,\"/say café\"\r\nzoë,\"/say zoë\"\r\nx,\"a  b\"\r\n");
}

} // namespace
} // namespace kivo
