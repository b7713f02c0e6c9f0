#include "settings/appfolders.h"

#include "support/qtprinters.h"
#include "support/tempdatadir.h"
#include "support/text.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using kivo::test::s;

void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(AppFolders, DataFolderFromEnvironment)
{
    kivo::test::TempDataDir temp;
    const kivo::AppFolders folders = kivo::AppFolders::resolve(s("/opt/kivo/"));
    EXPECT_EQ(folders.program, s("/opt/kivo"));
    EXPECT_EQ(folders.data, temp.path() + s("/Kivo"));
    EXPECT_EQ(folders.scripts, temp.path() + s("/Kivo/scripts"));
    EXPECT_EQ(folders.dataFile(u"Kivo.ini"), temp.path() + s("/Kivo/Kivo.ini"));

    const QByteArray appdata = qgetenv("APPDATA");
    qunsetenv("APPDATA");
    qputenv("XDG_CONFIG_HOME", "/xdg/config");
    EXPECT_EQ(kivo::AppFolders::resolve(s("/p")).data, s("/xdg/config/Kivo"));
    qputenv("XDG_CONFIG_HOME", "relative/path");
    EXPECT_EQ(kivo::AppFolders::resolve(s("/p")).data, QDir::homePath() + s("/.config/Kivo"));
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(kivo::AppFolders::resolve(s("/p")).data, QDir::homePath() + s("/.config/Kivo"));
    qputenv("APPDATA", appdata);
}

TEST(AppFolders, PathVariables)
{
    kivo::AppFolders folders;
    folders.program = s("/opt/kivo");
    folders.data = s("/d/Kivo");
    EXPECT_EQ(kivo::expandPathVariables(u"%KIVO%/x %USER%/y", folders.pathVariables()),
              s("/opt/kivo/x /d/Kivo/y"));
}

TEST(AppFolders, FirstStartMigration)
{
    QTemporaryDir dir;
    kivo::AppFolders folders;
    folders.program = dir.filePath(s("program"));
    folders.data = dir.filePath(s("deep/er/Kivo"));
    folders.scripts = folders.data + s("/scripts");
    QDir().mkpath(folders.program);
    writeFile(folders.program + s("/Kivo.ini"), "[general]\nnick=old\n");
    writeFile(folders.program + s("/servers.ini"), "[SERVERS]\n0=a b 1 c\n");
    writeFile(folders.program + s("/boot.ps"), "begin end.");
    writeFile(folders.program + s("/secret.cps"), "xx");
    writeFile(folders.program + s("/notes.txt"), "no");

    const kivo::MigrationResult first = kivo::prepareDataFolder(folders);
    EXPECT_TRUE(first.dataFolderReady);
    EXPECT_TRUE(first.migrated);
    EXPECT_EQ(readFile(folders.dataFile(u"Kivo.ini")), QByteArray("[general]\nnick=old\n"));
    EXPECT_TRUE(QFile::exists(folders.dataFile(u"servers.ini")));
    EXPECT_FALSE(QFile::exists(folders.dataFile(u"colors.ini")));
    EXPECT_TRUE(QFile::exists(folders.scripts + s("/boot.ps")));
    EXPECT_TRUE(QFile::exists(folders.scripts + s("/secret.cps")));
    EXPECT_FALSE(QFile::exists(folders.scripts + s("/notes.txt")));

    // The next start migrates nothing and never overwrites the user's files.
    writeFile(folders.dataFile(u"Kivo.ini"), "[general]\nnick=mine\n");
    const kivo::MigrationResult second = kivo::prepareDataFolder(folders);
    EXPECT_FALSE(second.migrated);
    EXPECT_TRUE(second.copied.isEmpty());
    EXPECT_EQ(readFile(folders.dataFile(u"Kivo.ini")), QByteArray("[general]\nnick=mine\n"));
}

// The shipped servers.ini template and a new, empty scripts folder are every first start's:
// they are copied and made without counting as migrated settings.
TEST(AppFolders, TheServersTemplateAloneIsNoMigration)
{
    QTemporaryDir dir;
    kivo::AppFolders folders;
    folders.program = dir.filePath(s("program"));
    folders.data = dir.filePath(s("Kivo"));
    folders.scripts = folders.data + s("/scripts");
    QDir().mkpath(folders.program);
    writeFile(folders.program + s("/servers.ini"), "[SERVERS]\n0=a b 1 c\n");

    const kivo::MigrationResult result = kivo::prepareDataFolder(folders);
    EXPECT_TRUE(result.dataFolderReady);
    EXPECT_FALSE(result.migrated);
    EXPECT_EQ(result.copied, QStringList{folders.dataFile(u"servers.ini")});
    EXPECT_TRUE(QDir(folders.scripts).exists());
}

} // namespace
