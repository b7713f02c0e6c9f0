#include "base/colorroles.h"
#include "base/inidocument.h"
#include "base/inifile.h"

#include <QTemporaryDir>

#include "support/qtprinters.h"
#include "support/text.h"

#include <gtest/gtest.h>

namespace {

using kivo::test::s;

TEST(ColorRoles, DefaultsAndKeysInOrder)
{
    // The position in this list is the role's enum value, so reordering the enum breaks the
    // comparison. The only 15 belongs to cTimeStmp, which makes a wrongly read time stamp easy to
    // spot in the next test.
    const kivo::ColorRoles expected = {13, 4, 3, 3, 2, 1, 1, 3, 3, 2, 1, 0, 0, 4, 2, 3, 1, 0, 1, 1, 1, 15};
    EXPECT_EQ(kivo::defaultColorRoles(), expected);
    EXPECT_EQ(kivo::colorRoleKey(kivo::cAction), s("cAction"));
    EXPECT_EQ(kivo::colorRoleKey(kivo::cTimeStmp), s("cTimeStmp"));
    EXPECT_EQ(kivo::colorRoleKey(kivo::cEditBack), s("cEditBack"));
    EXPECT_EQ(kivo::colorRoleFromKey(u"CTIMESTMP"), int(kivo::cTimeStmp));
    EXPECT_EQ(kivo::colorRoleFromKey(u"nope"), -1);
    EXPECT_EQ(kivo::defaultColorIndex(kivo::cOpNick), 4);
}

TEST(ColorRoles, ReadsSchemeWithDefaultsAndPaletteBounds)
{
    // Four of these lines must leave the default in place: 16 and -1 lie just outside 0 to 15, abc
    // is no number, and 99999999999 does not fit in 32 bits.
    const kivo::IniDocument colors = kivo::IniDocument::parse("[Dark]\n"
                                                              "cAction=5\n"
                                                              "cnotice=16\n"
                                                              "cJoin=-1\n"
                                                              "cPart=abc\n"
                                                              "cKick=99999999999\n"
                                                              "cWinBack=1\n"
                                                              "[Other]\n"
                                                              "cTimeStmp=2\n");
    const kivo::ColorRoles dark = kivo::readColorScheme(colors, u"dark");
    kivo::ColorRoles expected = kivo::defaultColorRoles();
    expected[kivo::cAction] = 5;
    expected[kivo::cWinBack] = 1;
    EXPECT_EQ(dark, expected); // cTimeStmp missing: 15, not another scheme's value
    EXPECT_EQ(kivo::readColorScheme(colors, u"missing"), kivo::defaultColorRoles());
    EXPECT_EQ(kivo::readColorScheme(colors, u"Other")[kivo::cTimeStmp], 2);
}

TEST(ColorRoles, WritesScheme)
{
    QTemporaryDir dir;
    kivo::IniFile file(dir.filePath(s("colors.ini")));
    kivo::ColorRoles roles = kivo::defaultColorRoles();
    roles[kivo::cMsg] = 9;
    roles[kivo::cTopic] = 44; // out of the palette: written as the default
    ASSERT_TRUE(kivo::writeColorScheme(file, kivo::defaultColorSchemeName, roles));
    // A fresh object on the same path shows that the write reached the disk. The section is then
    // looked up in lower case.
    kivo::IniFile again(dir.filePath(s("colors.ini")));
    EXPECT_EQ(again.keyNames(u"default kivo colors").size(), kivo::colorRoleCount);
    const kivo::ColorRoles read = kivo::readColorScheme(again.document(), kivo::defaultColorSchemeName);
    EXPECT_EQ(read[kivo::cMsg], 9);
    EXPECT_EQ(read[kivo::cTopic], 1);
}

} // namespace
