// The stored session in Kivo.ini: written at shutdown, replayed at start.
#include "server/core/sessionstore.h"

#include "base/inifile.h"
#include "settings/keptvalues.h"
#include "support/qtprinters.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace kivo;
namespace SessionStore = kivo::server::SessionStore;

namespace {

class SessionStoreTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("Kivo.ini")); }
    int asked = 0;
    SessionStore::Question answer(bool yes)
    {
        return [this, yes](const QString &, const QString &) {
            ++asked;
            return yes;
        };
    }
    const QStringList twoServers{QStringLiteral("irc.a.example:6667/chat,dev"),
                                 QStringLiteral("irc.b.example:+6697/")};
};

TEST_F(SessionStoreTest, TwoConnectionsOneSslComeBackInOrder)
{
    IniFile ini(path());
    ASSERT_TRUE(SessionStore::Store(ini, 2, twoServers, answer(true)));
    EXPECT_EQ(asked, 0);
    IniFile again(path());
    EXPECT_EQ(SessionStore::Restore(again, 2, answer(true)),
              (QStringList{QStringLiteral("/URLCONNECT irc://irc.a.example:6667/chat,dev"),
                           QStringLiteral("/URLCONNECT irc://irc.b.example:+6697/")}));
    EXPECT_EQ(asked, 0);
}

TEST_F(SessionStoreTest, NoWhenAskedAtShutdownStoresAnEmptySession)
{
    IniFile ini(path());
    SessionStore::Store(ini, 2, twoServers, {});
    SessionStore::Store(ini, 1, twoServers, answer(false));
    EXPECT_EQ(asked, 1);
    IniFile again(path());
    EXPECT_EQ(again.readInteger(u"sessiondata", u"objects", -1), 0);
    EXPECT_TRUE(SessionStore::Restore(again, 2, {}).isEmpty());
}

TEST_F(SessionStoreTest, DisabledLeavesAnEarlierSessionAndRestoresNothing)
{
    IniFile ini(path());
    SessionStore::Store(ini, 2, twoServers, {});
    SessionStore::Store(ini, 0, {}, answer(true));
    IniFile again(path());
    EXPECT_EQ(again.readInteger(u"sessiondata", u"objects", -1), 2);
    EXPECT_TRUE(SessionStore::Restore(again, 0, answer(true)).isEmpty());
    EXPECT_EQ(asked, 0);
}

TEST_F(SessionStoreTest, AskingAtStartUp)
{
    IniFile ini(path());
    SessionStore::Store(ini, 2, twoServers, {});
    EXPECT_TRUE(SessionStore::Restore(ini, 1, answer(false)).isEmpty());
    EXPECT_EQ(SessionStore::Restore(ini, 1, answer(true)).size(), 2);
    EXPECT_EQ(asked, 2);
}

TEST_F(SessionStoreTest, NothingStoredAsksNothing)
{
    IniFile ini(path());
    EXPECT_TRUE(SessionStore::Restore(ini, 1, answer(true)).isEmpty());
    EXPECT_EQ(asked, 0);
}

TEST_F(SessionStoreTest, ACountBeyondReasonReadsABoundedSession)
{
    IniFile ini(path());
    ini.update([](IniDocument &doc) {
        doc.writeString(u"sessiondata", u"objects", u"2147483647");
        doc.writeString(u"sessiondata", u"session0", u"irc.a.example:6667/chat");
    });
    const QStringList commands = SessionStore::Restore(IniFile(path()), 2, {});
    ASSERT_EQ(commands.size(), maxIndexedItems);
    EXPECT_EQ(commands[0], QStringLiteral("/URLCONNECT irc://irc.a.example:6667/chat"));
}

TEST_F(SessionStoreTest, KeepsOtherSectionsOfTheFile)
{
    IniFile ini(path());
    ini.writeString(u"general", u"nick", u"me");
    SessionStore::Store(ini, 2, twoServers, {});
    IniFile again(path());
    EXPECT_EQ(again.readString(u"general", u"nick"), QStringLiteral("me"));
}

} // namespace
