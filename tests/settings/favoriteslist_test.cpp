#include "base/inifile.h"
#include "settings/favoriteslist.h"
#include "settings/settingsstore.h"

#include "settings/support/tempsettings.h"
#include "support/qtprinters.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kivo {
namespace {

QStringList list(std::initializer_list<const char *> texts)
{
    QStringList result;
    for (const char *text : texts)
        result.append(QString::fromUtf8(text));
    return result;
}

TEST(FavoritesListTest, StoredFormIsADelimitedPair)
{
    const Favorite favorite{
        QStringLiteral("#chat"),
        Favorite::makeTarget(QStringLiteral("h.example"), QStringLiteral("+6697"), QStringLiteral("chat"))};
    EXPECT_EQ(favorite.target, QStringLiteral("h.example:+6697/chat"));
    EXPECT_EQ(favorite.toText(), QStringLiteral("#chat,h.example:+6697/chat"));
    EXPECT_EQ(Favorite::fromText(favorite.toText()), favorite);
}

TEST(FavoritesListTest, DescriptionWithCommaOrBlankIsQuotedAndReadBackUnchanged)
{
    const Favorite favorite{QStringLiteral("My, \"best\" chat"), QStringLiteral("h:6667/x")};
    EXPECT_EQ(favorite.toText(), QStringLiteral("\"My, \"\"best\"\" chat\",h:6667/x"));
    FavoritesList favorites;
    favorites.append(favorite);
    EXPECT_EQ(favorites.descriptions(), QStringList{QStringLiteral("My, \"best\" chat")});
}

TEST(FavoritesListTest, MovingStopsAtTheEnds)
{
    FavoritesList favorites(list({"a,h:1/a", "b,h:1/b", "c,h:1/c"}));
    EXPECT_EQ(favorites.moveUp(0), 0);
    EXPECT_EQ(favorites.moveDown(2), 2);
    EXPECT_EQ(favorites.texts(), list({"a,h:1/a", "b,h:1/b", "c,h:1/c"}));
    EXPECT_EQ(favorites.moveUp(2), 1);
    EXPECT_EQ(favorites.descriptions(), list({"a", "c", "b"}));
    EXPECT_EQ(favorites.moveDown(0), 1);
    EXPECT_EQ(favorites.descriptions(), list({"c", "a", "b"}));
    EXPECT_EQ(favorites.moveUp(7), -1);
    EXPECT_FALSE(favorites.remove(3));
    EXPECT_TRUE(favorites.remove(1));
    EXPECT_EQ(favorites.descriptions(), list({"c", "b"}));
}

TEST(FavoritesListTest, ChoosingConnectsThroughTheUrlCommand)
{
    FavoritesList favorites(list({"#chat,h.example:+6697/chat"}));
    EXPECT_EQ(favorites.connectCommand(0), QStringLiteral("/URLCONNECT irc://h.example:+6697/chat"));
    EXPECT_EQ(favorites.hint(0), QStringLiteral("connects to h.example:+6697/chat"));
    EXPECT_EQ(favorites.connectCommand(1), QString());
}

// A description and a target that both need quotes make a stored form that starts and ends
// with a quote, which Kivo.ini would take for quotes around the value.
TEST(FavoritesListTest, FavoriteQuotedAtBothEndsSurvivesARestart)
{
    const test::TempSettingsFolders temp;
    const Favorite favorite{QStringLiteral("My Net"), QStringLiteral("h.example:6667/#a,#b")};
    ASSERT_TRUE(favorite.toText().startsWith(u'"') && favorite.toText().endsWith(u'"'));
    {
        const auto store = temp.loadedStore();
        FavoritesList favorites;
        favorites.append(favorite);
        ASSERT_TRUE(store->saveFavorites(favorites.texts()));
    }
    const auto restarted = temp.loadedStore();
    EXPECT_EQ(FavoritesList(restarted->kept().favorites).at(0), favorite);
}

TEST(FavoritesListTest, DeletingEveryFavoriteLeavesNoneAfterARestart)
{
    const test::TempSettingsFolders temp;
    {
        const auto store = temp.loadedStore();
        FavoritesList favorites;
        favorites.append({QStringLiteral("one"), QStringLiteral("a:1/x")});
        favorites.append({QStringLiteral("two"), QStringLiteral("b:2/y")});
        ASSERT_TRUE(store->saveFavorites(favorites.texts()));
        EXPECT_EQ(IniFile(store->iniPath()).readString(u"favorites", u"i2"), QStringLiteral("two,b:2/y"));
        favorites.remove(0);
        favorites.remove(0);
        ASSERT_TRUE(store->saveFavorites(favorites.texts()));
    }
    const auto restarted = temp.loadedStore();
    EXPECT_TRUE(restarted->kept().favorites.isEmpty());
    const IniFile ini(restarted->iniPath());
    EXPECT_EQ(ini.readInteger(u"favorites", u"count", -1), 0);
    EXPECT_FALSE(ini.hasKey(u"favorites", u"i1"));
}

} // namespace
} // namespace kivo
