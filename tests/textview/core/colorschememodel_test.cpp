/*
 * Checks the colour scheme model against a real INI file in a temporary folder. A test writes the
 * file, opens the model with the name of the configured scheme, then compares the list, the
 * selection and the roles, or the text of the file. Role values are palette indexes, and a missing
 * or out-of-range one reads as that role's default. To see what was really stored, tests reread
 * the file or open a second model on it.
 */
#include "textview/core/colorschememodel.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kivo {
namespace {

class ColorSchemes : public ::testing::Test
{
protected:
    QString path() const { return dir.path() + QStringLiteral("/colors.ini"); }
    void write(const QByteArray &text)
    {
        QFile f(path());
        // ASSERT_TRUE needs a void function, and a failure leaves only this helper, not the
        // calling test.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QByteArray read() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

TEST_F(ColorSchemes, MissingFileIsCreatedWithTheDefaultScheme)
{
    ColorSchemeModel model(path());
    model.Open(QStringLiteral("whatever"));
    EXPECT_EQ(model.Schemes(), QStringList{QStringLiteral("Default Kivo Colors")});
    EXPECT_EQ(model.SelectedIndex(), 0);
    EXPECT_EQ(model.Roles(), defaultColorRoles());
    const QByteArray text = read();
    EXPECT_TRUE(text.contains("[Default Kivo Colors]"));
    EXPECT_TRUE(text.contains("cAction=13"));
    EXPECT_TRUE(text.contains("cTimeStmp=15"));
}

TEST_F(ColorSchemes, SelectsTheSettingIgnoringCaseAndReadsMissingKeysAtDefault)
{
    // Light lacks cAction, which must then read as the default 13 and not as the 5 from Dark.
    write("[Dark]\ncAction=5\ncWinBack=1\n[Light]\ncMsg=2\ncTimeStmp=99\n");
    ColorSchemeModel model(path());
    int changes = 0;
    model.OnChanged = [&] { ++changes; };
    model.Open(QStringLiteral("light"));
    EXPECT_EQ(model.Schemes(), (QStringList{QStringLiteral("Dark"), QStringLiteral("Light")}));
    EXPECT_EQ(model.SchemeText(), QStringLiteral("Light"));
    EXPECT_EQ(model.Roles()[cMsg], 2);
    EXPECT_EQ(model.Roles()[cTimeStmp], 15); // out of the palette: the default
    EXPECT_EQ(model.Roles()[cAction], 13);
    // Opening fills the list, the selection and the roles, but reports one change.
    EXPECT_EQ(changes, 1);

    model.SelectScheme(0);
    EXPECT_EQ(model.Roles()[cAction], 5);
    EXPECT_EQ(model.Roles()[cWinBack], 1);
    EXPECT_EQ(model.Roles()[cTimeStmp], 15); // missing key
}

TEST_F(ColorSchemes, NoMatchingNameSelectsNothing)
{
    write("[Dark]\ncAction=5\n");
    ColorSchemeModel model(path());
    model.Open(QStringLiteral("Other"));
    EXPECT_EQ(model.SelectedIndex(), -1);
    EXPECT_EQ(model.Roles(), defaultColorRoles());
    // With selection -1 the defaults on show belong to no scheme, so Ok() succeeds and must not
    // write them into Dark.
    EXPECT_TRUE(model.Ok()); // nothing to write
    EXPECT_EQ(read(), QByteArray("[Dark]\ncAction=5\n"));
}

TEST_F(ColorSchemes, NewWritesDefaultsButNeverOverAnExistingScheme)
{
    write("[Dark]\ncAction=5\n");
    ColorSchemeModel model(path());
    model.Open(QStringLiteral("Dark"));
    // An empty name is refused, and so is dark, because names are compared without case and Dark
    // exists.
    EXPECT_FALSE(model.New(QString()));
    EXPECT_FALSE(model.New(QStringLiteral("dark")));
    EXPECT_TRUE(model.New(QStringLiteral("Fresh")));
    EXPECT_EQ(model.Schemes().size(), 2);
    EXPECT_EQ(model.SchemeText(), QStringLiteral("Dark")); // the selection stays
    const QByteArray text = read();
    EXPECT_TRUE(text.contains("[Fresh]"));
    EXPECT_TRUE(text.contains("cAction=5"));
}

TEST_F(ColorSchemes, OkWritesTheEditedValues)
{
    ColorSchemeModel model(path());
    model.Open(QString());
    model.SetRole(cMsg, 12);
    // The last palette index is 15, so 16 leaves cNick at its default 3.
    model.SetRole(cNick, 16); // not a palette index: ignored
    ASSERT_TRUE(model.Ok());
    ColorSchemeModel again(path());
    again.Open(QStringLiteral("default kivo colors"));
    EXPECT_EQ(again.Roles()[cMsg], 12);
    EXPECT_EQ(again.Roles()[cNick], 3);
}

TEST_F(ColorSchemes, DeletingTheLastSchemeLeavesAnEmptyList)
{
    write("[A]\ncMsg=4\n[B]\ncMsg=5\n");
    ColorSchemeModel model(path());
    model.Open(QStringLiteral("A"));
    // Deleting index 0 selects the scheme that moves into its place and loads its roles: cMsg goes
    // from 4 to 5.
    model.Delete();
    EXPECT_EQ(model.Schemes(), QStringList{QStringLiteral("B")});
    EXPECT_EQ(model.SelectedIndex(), 0);
    EXPECT_EQ(model.Roles()[cMsg], 5);
    model.Delete();
    EXPECT_TRUE(model.Schemes().isEmpty());
    EXPECT_EQ(model.SelectedIndex(), -1);
    // Delete() reaches the file without a call to Ok().
    EXPECT_FALSE(read().contains("[B]"));
}

} // namespace
} // namespace kivo
