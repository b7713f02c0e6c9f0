#include "base/inifile.h"
#include "settings/secretbox.h"
#include "settings/serverlist.h"
#include "settings/settings.h"
#include "settings/settingsstore.h"

#include "support/qtprinters.h"
#include "support/text.h"

#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using ::testing::HasSubstr;

using kivo::test::s;

class ServerListTest : public ::testing::Test
{
protected:
    QString path() const { return dir.filePath(s("servers.ini")); }
    void write(const QByteArray &bytes) const
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray read() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

TEST_F(ServerListTest, MissingFileGivesEmptyListAndAllGroup)
{
    kivo::ServerList list(path());
    EXPECT_TRUE(list.entries().isEmpty());
    EXPECT_EQ(list.groups(), QStringList{s("All")});
    EXPECT_EQ(list.firstFreeKey(), 0);
}

TEST_F(ServerListTest, ReadsEntries)
{
    write("[SERVERS]\n"
          "0=|Libera: Random| irc.libera.chat +6697 Libera\n"
          "1=short.example 6667\n"
          "2=! \n"
          "3=|My server| h.example +6697 ExampleNet\n"
          "4=Pw pw.example 6667 examplenet \xc2\xa0 bob\n"
          "6=after.the.gap 6667 Lost\n");
    kivo::ServerList list(path());
    const QList<kivo::ServerEntry> entries = list.entries();
    ASSERT_EQ(entries.size(), 4); // 2 is deleted; the list ends at the missing key 5
    EXPECT_EQ(entries[0].description, s("Libera: Random"));
    EXPECT_TRUE(entries[0].isSsl());
    EXPECT_EQ(entries[0].portNumber(), s("6697"));
    EXPECT_EQ(entries[1].description, s("short.example"));
    EXPECT_EQ(entries[1].host, s("6667"));
    EXPECT_EQ(entries[1].group, s(""));
    const kivo::ServerEntry mine = entries[2];
    EXPECT_EQ(mine.key, 3);
    EXPECT_EQ(mine.description, s("My server"));
    EXPECT_EQ(kivo::ServerList::connectCommand(mine), s("/SSLSERVER h.example:6697"));
    EXPECT_EQ(entries[3].password, s("")); // the placeholder stands for none
    EXPECT_EQ(entries[3].nick, s("bob"));
    EXPECT_EQ(kivo::ServerList::connectCommand(entries[3]), s("/SERVER pw.example:6667"));
    EXPECT_EQ(list.groups(), (QStringList{s("All"), s("Libera"), s("ExampleNet")}));
    EXPECT_EQ(list.entriesInGroup(u"EXAMPLENET").size(), 2);
    EXPECT_EQ(list.entriesInGroup(u"all").size(), 4);
}

// servers.ini as the Windows version wrote it: Windows-1252, an empty password stored as the
// single byte 0xA0. The marker must read as "no password", never as a literal one.
TEST_F(ServerListTest, Windows1252FileFromTheWindowsVersion)
{
    const QByteArray firstLine = "0=|Caf\xE9 IRC| irc.cafe.example 6667 Caf\xE9Net \xA0 bob\r\n";
    write("[SERVERS]\r\n" + firstLine + "1=Other o.example +6697 Caf\xE9Net\r\n");
    kivo::ServerList list(path());
    ASSERT_EQ(list.entries().size(), 2);
    const kivo::ServerEntry first = list.entries()[0];
    EXPECT_EQ(first.description, s("Café IRC"));
    EXPECT_EQ(first.group, s("CaféNet"));
    EXPECT_EQ(first.password, QString());
    EXPECT_FALSE(first.passwordUnreadable);
    EXPECT_EQ(first.nick, s("bob"));
    EXPECT_EQ(list.groups(), (QStringList{s("All"), s("CaféNet")}));

    // Editing another entry keeps the file Windows-1252 and the other line byte for byte.
    kivo::ServerEntry second = list.entries()[1];
    second.description = s("Zürich");
    ASSERT_TRUE(list.update(1, second));
    const QByteArray expected = "[SERVERS]\r\n" + firstLine + "1=Z\xFCrich o.example +6697 Caf\xE9Net\r\n";
    EXPECT_EQ(read(), expected);
    // Saving the entry without a password writes the marker back as the same byte.
    ASSERT_TRUE(list.update(0, first));
    EXPECT_EQ(read(), expected);
    EXPECT_EQ(kivo::ServerList(path()).entry(0)->password, QString());
}

TEST_F(ServerListTest, DeleteWritesMarkerAndKeyIsReused)
{
    write("[SERVERS]\n0=a a.example 6667 G\n1=b b.example 6667 G\n2=c c.example 6667 G\n");
    kivo::ServerList list(path());
    ASSERT_TRUE(list.remove(1));
    EXPECT_TRUE(read().contains("1=!\n"));
    ASSERT_EQ(list.entries().size(), 2);
    EXPECT_EQ(list.entries()[1].key, 2);
    const auto entry = kivo::ServerList::fromEditor(s("New one"), s("n.example"), s("+7000"), QString(),
                                                    QString(), QString());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->group, s("Servers"));
    EXPECT_EQ(list.add(*entry), 1);
    EXPECT_EQ(list.add(*entry), 3);
    EXPECT_EQ(list.entry(1)->description, s("New one"));
    EXPECT_EQ(list.entry(1)->group, s("Servers"));
    EXPECT_TRUE(read().contains("1=|New one| n.example +7000 Servers \xc2\xa0 ||\n"));
}

// Items that start and end the stored value with a double quote: Kivo.ini-style reading would
// take them for quotes around the value.
TEST_F(ServerListTest, EntryQuotedAtBothEndsReadsBackTheSame)
{
    kivo::ServerList list(path());
    const auto entry = kivo::ServerList::fromEditor(s("\"quoted"), s("q.example"), s("6667"), s("Net"),
                                                    QString(), s("bob\""));
    ASSERT_TRUE(entry);
    ASSERT_EQ(list.add(*entry), 0);
    ASSERT_TRUE(read().contains("0=\"\"quoted q.example 6667 Net \xc2\xa0 bob\"\"\n"));
    ASSERT_TRUE(list.setEntryNetwork(0, s("Other")));
    const auto again = kivo::ServerList(path()).entry(0);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->description, s("\"quoted"));
    EXPECT_EQ(again->host, s("q.example"));
    EXPECT_EQ(again->group, s("Other"));
    EXPECT_EQ(again->nick, s("bob\""));
}

TEST_F(ServerListTest, EditorRefusesEmptyFields)
{
    EXPECT_FALSE(kivo::ServerList::fromEditor(s("d"), s("h"), QString(), s("g"), QString(), QString()));
    EXPECT_FALSE(kivo::ServerList::fromEditor(QString(), s("h"), s("1"), s("g"), QString(), QString()));
    EXPECT_FALSE(kivo::ServerList::fromEditor(s("d"), QString(), s("1"), s("g"), QString(), QString()));
}

TEST_F(ServerListTest, GroupInOtherCaseShowsExistingGroup)
{
    write("[SERVERS]\n0=a a.example 6667 ExampleNet\n1=b b.example 6667 EXAMPLENET\n");
    EXPECT_EQ(kivo::ServerList(path()).groups(), (QStringList{s("All"), s("ExampleNet")}));
}

TEST_F(ServerListTest, NetworkDetection)
{
    write("[SERVERS]\n0=|Some server| irc.example.net 6667 Servers \xc2\xa0 nick\n1=!\n2=x other.example "
          "6667 G\n");
    kivo::ServerList list(path());
    EXPECT_TRUE(list.learnNetwork(s("IRC.example.net"), s("ExampleNet")));
    EXPECT_TRUE(read().contains("0=|Some server| irc.example.net 6667 ExampleNet \xc2\xa0 nick\n"));
    EXPECT_FALSE(list.learnNetwork(s("irc.example.net"), s("ExampleNet"))); // already right
    // The walk stops at the deleted entry 1: a new host goes there.
    EXPECT_TRUE(list.learnNetwork(s("new.example"), s("NewNet"), s("NewNet")));
    EXPECT_TRUE(read().contains("1=|NewNet - new.example| new.example 6667 NewNet\n"));
    EXPECT_TRUE(list.learnNetwork(s("bare.example"), s("Bare")));
    EXPECT_TRUE(read().contains("3=bare.example bare.example 6667 Bare\n"));
    EXPECT_EQ(list.entry(3)->itemCount, 4);
    EXPECT_FALSE(list.learnNetwork(s("bare.example"), s("BARE"))); // network compared without case
}

TEST_F(ServerListTest, DetectionPrimitives)
{
    write("[SERVERS]\n0=a a.example 6667 Net kivo1$opaque n\n1=b b.example 6667\n2=!\n3=c c.example 6667 "
          "Net\n");
    kivo::ServerList list(path());
    const QList<kivo::ServerEntry> walk = list.detectionEntries();
    ASSERT_EQ(walk.size(), 2); // the deleted entry 2 ends the walk
    EXPECT_EQ(list.entries().size(), 3);
    ASSERT_TRUE(list.setEntryNetwork(0, s("Other Net")));
    EXPECT_TRUE(read().contains("0=a a.example 6667 |Other Net| kivo1$opaque n\n")); // password text kept
    ASSERT_TRUE(list.setEntryNetwork(1, s("X")));
    EXPECT_TRUE(read().contains("1=b b.example 6667 X\n"));
    EXPECT_FALSE(list.setEntryNetwork(2, s("X")));
    EXPECT_EQ(list.addDetectedHost(s("Net - d.example"), s("d.example"), s("Net")), 2);
    EXPECT_TRUE(read().contains("2=|Net - d.example| d.example 6667 Net\n"));
}

TEST_F(ServerListTest, PasswordsAreStoredProtected)
{
    const QString keyFile = dir.filePath(s("servers.key"));
    std::optional<kivo::SecretBox> box = kivo::SecretBox::open(keyFile);
    ASSERT_TRUE(box);
    struct stat st = {};
    ASSERT_EQ(::stat(QFile::encodeName(keyFile).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    kivo::ServerList list(path(), box);
    auto entry =
        kivo::ServerList::fromEditor(s("d"), s("h.example"), s("6667"), s("G"), s("s3cret pass"), s("n"));
    ASSERT_EQ(list.add(*entry), 0);
    EXPECT_FALSE(read().contains("s3cret"));
    EXPECT_EQ(list.entry(0)->password, s("s3cret pass"));

    // The same key file opens again; another key cannot read the password.
    kivo::ServerList again(path(), kivo::SecretBox::open(keyFile));
    EXPECT_EQ(again.entry(0)->password, s("s3cret pass"));
    kivo::ServerList stranger(path(), kivo::SecretBox(QByteArray(32, 'x')));
    EXPECT_EQ(stranger.entry(0)->password, s(""));
    EXPECT_TRUE(stranger.entry(0)->passwordUnreadable);

    // A password found unprotected reads as plain text.
    write("[SERVERS]\n0=d h.example 6667 G plain n\n");
    EXPECT_EQ(kivo::ServerList(path(), box).entry(0)->password, s("plain"));
}

// Items 6 to 10: the SASL login. Its password is protected as the server password is; an
// entry of six items reads as before and stays six items when saved without a login.
TEST_F(ServerListTest, SaslLoginItemsFollowTheSixClassicOnes)
{
    const kivo::SecretBox box(QByteArray(32, 'k'));
    write("[SERVERS]\n0=Six six.example 6667 Net \xc2\xa0 bob\n"
          "1=Plain plain.example +6697 Net \xc2\xa0 || plain acct |clear pass| || 1\n");
    kivo::ServerList list(path(), box);
    const kivo::ServerEntry six = *list.entry(0);
    EXPECT_EQ(six.itemCount, 6);
    EXPECT_FALSE(six.hasLogin());
    EXPECT_EQ(six.nick, s("bob"));
    const kivo::ServerEntry plain = *list.entry(1);
    EXPECT_EQ(plain.saslMechanism, s("PLAIN")) << "the mechanism reads in capitals";
    EXPECT_EQ(plain.saslAccount, s("acct"));
    EXPECT_EQ(plain.saslPassword, s("clear pass")) << "a password found in the clear is plain text";
    EXPECT_EQ(plain.clientCertificate, s(""));
    EXPECT_TRUE(plain.saslRequired);
    EXPECT_EQ(plain.nick, s(""));

    ASSERT_TRUE(list.update(0, six));
    EXPECT_THAT(read().toStdString(), HasSubstr("0=Six six.example 6667 Net \xc2\xa0 bob\n"));

    kivo::ServerEntry login = six;
    login.saslMechanism = s("SCRAM-SHA-256");
    login.saslAccount = s("bob");
    login.saslPassword = s("scram secret");
    login.clientCertificate = s("/home/me/my cert.pem");
    ASSERT_TRUE(list.update(0, login));
    const QByteArray file = read();
    EXPECT_FALSE(file.contains("scram secret"));
    EXPECT_THAT(file.toStdString(),
                HasSubstr("0=Six six.example 6667 Net \xc2\xa0 bob SCRAM-SHA-256 bob kivo1$"));
    EXPECT_THAT(file.toStdString(), HasSubstr(" |/home/me/my cert.pem|\n"));
    const kivo::ServerEntry back = *kivo::ServerList(path(), box).entry(0);
    EXPECT_EQ(back.saslPassword, s("scram secret"));
    EXPECT_EQ(back.clientCertificate, s("/home/me/my cert.pem"));
    EXPECT_FALSE(back.saslRequired);
    // Another key cannot read it, and an edit that leaves it empty keeps it.
    kivo::ServerList stranger(path(), kivo::SecretBox(QByteArray(32, 'x')));
    kivo::ServerEntry seen = *stranger.entry(0);
    EXPECT_TRUE(seen.saslPasswordUnreadable);
    seen.saslPassword.clear();
    seen.saslAccount = s("robert");
    ASSERT_TRUE(stranger.update(0, seen));
    EXPECT_EQ(kivo::ServerList(path(), box).entry(0)->saslPassword, s("scram secret"));
    EXPECT_EQ(kivo::ServerList(path(), box).entry(0)->saslAccount, s("robert"));
}

TEST_F(ServerListTest, AConnectionFindsTheEntryOfItsHostAndPort)
{
    write("[SERVERS]\n0=A a.example 6667 Net\n1=B B.Example +6697 Net \xc2\xa0 || PLAIN b pw\n"
          "2=C b.example 6697 Net \xc2\xa0 || EXTERNAL\n");
    kivo::ServerList list(path());
    ASSERT_TRUE(list.entryFor(s("b.example"), 6697));
    EXPECT_EQ(list.entryFor(s("b.example"), 6697)->key, 1) << "the first match, letter case ignored";
    EXPECT_EQ(list.entryFor(s("b.example"), 6697)->saslMechanism, s("PLAIN"));
    EXPECT_FALSE(list.entryFor(s("b.example"), 6667));
    EXPECT_FALSE(list.entryFor(s("c.example"), 6697));
}

// A password the key in use cannot decrypt shows as empty in the editor; saving the entry with
// the field left empty must not drop it, typing a new one replaces it.
TEST_F(ServerListTest, UnreadablePasswordSurvivesAnEdit)
{
    const QString sealed = kivo::SecretBox(QByteArray(32, 'a')).protect(s("old secret"));
    write(("[SERVERS]\n0=a a.example 6667 G " + sealed + " n\n").toUtf8());
    const kivo::SecretBox box(QByteArray(32, 'b'));
    kivo::ServerList list(path(), box);
    ASSERT_TRUE(list.entry(0)->passwordUnreadable);

    // As the editor hands it back: a fresh entry, password field empty.
    auto edited =
        kivo::ServerList::fromEditor(s("a"), s("a.example"), s("6667"), s("Other"), QString(), s("n"));
    ASSERT_TRUE(list.update(0, *edited));
    EXPECT_EQ(read(), ("[SERVERS]\n0=a a.example 6667 Other " + sealed + " n\n").toUtf8());
    // The entry as read, changed and saved.
    kivo::ServerEntry asRead = *list.entry(0);
    asRead.nick = s("m");
    ASSERT_TRUE(list.update(0, asRead));
    EXPECT_EQ(read(), ("[SERVERS]\n0=a a.example 6667 Other " + sealed + " m\n").toUtf8());
    EXPECT_EQ(kivo::ServerList(path(), kivo::SecretBox(QByteArray(32, 'a'))).entry(0)->password,
              s("old secret"));

    asRead.password = s("new secret");
    ASSERT_TRUE(list.update(0, asRead));
    EXPECT_EQ(list.entry(0)->password, s("new secret"));
    EXPECT_FALSE(list.entry(0)->passwordUnreadable);
}

// servers.key is damaged: no password reaches servers.ini in the clear, what is stored stays as
// it is, and the console says so.
TEST_F(ServerListTest, UnusableKeyNeverStoresPasswordsInTheClear)
{
    kivo::AppFolders folders;
    folders.data = dir.path();
    kivo::SettingsStore store(folders);
    QStringList console;
    store.setConsoleLine([&](const QString &line) { console << line; });
    const QString sealed = kivo::SecretBox(QByteArray(32, 'k')).protect(s("old secret"));
    const QByteArray stored =
        ("[SERVERS]\n0=a a.example 6667 G " + sealed + " n\n1=b b.example 6667 G clear n\n").toUtf8();
    write(stored);
    {
        QFile key(store.serverKeyPath());
        ASSERT_TRUE(key.open(QIODevice::WriteOnly));
        key.write("damaged");
    }

    kivo::ServerList list = store.openServerList();
    EXPECT_FALSE(list.canStorePasswords());
    ASSERT_EQ(console.size(), 1);
    EXPECT_THAT(console[0].toStdString(),
                HasSubstr("1 stored password cannot be decrypted (servers.key is damaged"));
    console.clear();

    // Editing without touching the passwords changes nothing about them.
    kivo::ServerEntry first = *list.entry(0);
    kivo::ServerEntry second = *list.entry(1);
    EXPECT_EQ(second.password, s("clear")); // found in the clear, read as such
    ASSERT_TRUE(list.update(0, first));
    ASSERT_TRUE(list.update(1, second));
    EXPECT_EQ(read(), stored);
    EXPECT_TRUE(console.isEmpty());

    // A new or changed password is not written; the entry keeps what it had.
    first.password = s("typed one");
    second.password = s("typed two");
    ASSERT_TRUE(list.update(0, first));
    ASSERT_TRUE(list.update(1, second));
    const int added = list.add(
        *kivo::ServerList::fromEditor(s("c"), s("c.example"), s("6667"), s("G"), s("typed three"), s("n")));
    ASSERT_EQ(added, 2);
    EXPECT_FALSE(read().contains("typed"));
    EXPECT_TRUE(read().startsWith(stored));
    EXPECT_EQ(list.entry(2)->password, QString());
    ASSERT_EQ(console.size(), 3);
    EXPECT_THAT(console[0].toStdString(), HasSubstr("the new password of \"a\" was not saved"));
    EXPECT_THAT(console[0].toStdString(), HasSubstr("keeps its former password"));
    EXPECT_THAT(console[2].toStdString(), HasSubstr("saved without a password"));
    EXPECT_EQ(QFile(store.serverKeyPath()).size(), 7); // the damaged key is left for the user to restore
}

TEST(SecretBox, SaysWhyThereIsNoKey)
{
    QTemporaryDir dir;
    QString problem;
    EXPECT_FALSE(kivo::SecretBox::open(dir.filePath(s("no/such/folder/servers.key")), &problem));
    EXPECT_THAT(problem.toStdString(), HasSubstr("servers.key cannot be made ("));
    QFile damaged(dir.filePath(s("servers.key")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray(33, 'x'));
    damaged.close();
    EXPECT_FALSE(kivo::SecretBox::open(damaged.fileName(), &problem));
    EXPECT_THAT(problem.toStdString(), HasSubstr("servers.key is damaged"));
}

// A key others may read is closed before use; one that is a link is not used.
TEST(SecretBox, AKeyOthersCanReadIsMadePrivateALinkRefused)
{
    QTemporaryDir dir;
    const QString keyFile = dir.filePath(s("servers.key"));
    const std::optional<kivo::SecretBox> made = kivo::SecretBox::open(keyFile);
    ASSERT_TRUE(made);
    ASSERT_EQ(::chmod(QFile::encodeName(keyFile).constData(), 0644), 0);
    QString problem;
    const std::optional<kivo::SecretBox> again = kivo::SecretBox::open(keyFile, &problem);
    ASSERT_TRUE(again) << problem.toStdString();
    struct stat st = {};
    ASSERT_EQ(::stat(QFile::encodeName(keyFile).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(again->unprotect(made->protect(s("same key"))), s("same key"));

    const QString link = dir.filePath(s("linked.key"));
    ASSERT_TRUE(QFile::link(keyFile, link));
    EXPECT_FALSE(kivo::SecretBox::open(link, &problem));
    EXPECT_THAT(problem.toStdString(), HasSubstr("linked.key cannot be read ("));
}

// Passwords written into servers.ini in the clear are protected as soon as a key is there;
// every other item stays, and the console says so once.
TEST_F(ServerListTest, PasswordsFoundInTheClearAreProtectedAtLoad)
{
    const kivo::SecretBox box(QByteArray(32, 'k'));
    write("[SERVERS]\n0=a a.example 6667 G |clear one| n\n"
          "1=b b.example +6697 G \xc2\xa0 n PLAIN acct |clear two|\n2=c c.example 6667 G\n");
    QStringList console;
    kivo::ServerList list(path(), box, [&](const QString &line) { console << line; });
    const QByteArray file = read();
    EXPECT_FALSE(file.contains("clear")) << file.toStdString();
    EXPECT_THAT(file.toStdString(), HasSubstr("0=a a.example 6667 G kivo1$"));
    EXPECT_THAT(file.toStdString(), HasSubstr("1=b b.example +6697 G \xc2\xa0 n PLAIN acct kivo1$"));
    EXPECT_THAT(file.toStdString(), HasSubstr("2=c c.example 6667 G\n"));
    EXPECT_EQ(list.entry(0)->password, s("clear one"));
    EXPECT_EQ(list.entry(1)->saslPassword, s("clear two"));
    EXPECT_EQ(console,
              QStringList{s("[Serverbook]: 2 entries had their passwords in the clear in servers.ini; "
                            "now stored protected.")});
    // Without a key nothing is rewritten.
    write("[SERVERS]\n0=a a.example 6667 G plain n\n");
    kivo::ServerList keyless(path());
    EXPECT_EQ(read(), "[SERVERS]\n0=a a.example 6667 G plain n\n");
}

TEST(ServerListConnect, CustomNickIsUsedForTheConnectionOnly)
{
    kivo::settings record;
    QStringList console;
    QStringList run;
    kivo::ServerEntry entry;
    entry.host = s("h.example");
    entry.port = s("+6697");
    entry.nick = s("bob");
    kivo::connectToServerEntry(
        entry, record, [&](const QString &line) { console << line; },
        [&](const QString &command) { run << command + u' ' + record.nick + u' ' + record.altnick; });
    EXPECT_EQ(run, QStringList{s("/SSLSERVER h.example:6697 bob johndoe")});
    EXPECT_EQ(console, (QStringList{s("Server custom nick, changing nickprefs"),
                                    s("Server custom nick, restoring nickprefs")}));
    EXPECT_EQ(record.nick, s("johndoe"));
    EXPECT_EQ(record.altnick, s("john_doe"));

    entry.nick.clear();
    entry.port = s("6667");
    run.clear();
    console.clear();
    kivo::connectToServerEntry(
        entry, record, [&](const QString &line) { console << line; },
        [&](const QString &command) { run << command; });
    EXPECT_EQ(run, QStringList{s("/SERVER h.example:6667")});
    EXPECT_TRUE(console.isEmpty());
}

TEST_F(ServerListTest, StoreOpensProtectedServerbook)
{
    kivo::AppFolders folders;
    folders.data = dir.path();
    const kivo::SettingsStore store(folders);
    kivo::ServerList list = store.openServerList();
    EXPECT_EQ(list.path(), path());
    ASSERT_EQ(list.add(*kivo::ServerList::fromEditor(s("d"), s("h"), s("1"), s("g"), s("pw"), s("n"))), 0);
    EXPECT_TRUE(QFile::exists(store.serverKeyPath()));
    EXPECT_FALSE(read().contains(" pw "));
    EXPECT_EQ(store.openServerList().entry(0)->password, s("pw"));
}

TEST(SecretBox, DamagedValuesDoNotDecrypt)
{
    const kivo::SecretBox box(QByteArray(32, 'k'));
    const QString sealed = box.protect(s("pw \u00e9"));
    EXPECT_TRUE(kivo::SecretBox::isProtected(sealed));
    EXPECT_EQ(box.unprotect(sealed), s("pw \u00e9"));
    QString tampered = sealed;
    tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == u'A' ? u'B' : u'A';
    EXPECT_FALSE(box.unprotect(tampered));
    EXPECT_FALSE(box.unprotect(s("kivo1$!!!")));
    EXPECT_FALSE(box.unprotect(s("kivo1$")));
    EXPECT_NE(box.protect(s("same")), box.protect(s("same"))); // a fresh nonce each time
}

TEST(ServerListTemplate, ShippedTemplateReads)
{
    const QString source = qEnvironmentVariable("KIVO_TEST_SOURCE_DIR") + s("/resources/servers.ini");
    kivo::ServerList list(source);
    ASSERT_GE(list.entries().size(), 5);
    for (const kivo::ServerEntry &e : list.entries()) {
        EXPECT_FALSE(e.description.isEmpty());
        EXPECT_TRUE(e.host.contains(u'.')) << e.host.toStdString();
        EXPECT_FALSE(e.portNumber().isEmpty());
        EXPECT_FALSE(e.group.isEmpty());
    }
}

} // namespace
