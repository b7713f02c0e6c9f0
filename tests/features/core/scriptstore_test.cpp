// The store browser's files: groups, sections and values, edits, backups and restores, and
// names that would leave the store's folders.
#include "features/core/scriptstore.h"

#include "base/inifile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/qtprinters.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

using Group = ScriptStore::Group;

class ScriptStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        write(QStringLiteral("ScriptFiles/greeter.ini"), "[greet]\r\ntext=hello\r\nchannel=#chat\r\n");
        write(QStringLiteral("Kivo.ini"), "[general]\r\nnick=jane\r\n");
        store.OnChanged = [this](const QString &path) { changed.append(path); };
    }
    void write(const QString &relative, const QByteArray &bytes)
    {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray read(const QString &relative) const
    {
        QFile file(dir.filePath(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir;
    ScriptStore store{dir.path()};
    QStringList changed;
};

TEST_F(ScriptStoreTest, GroupsListTheirIniFilesAndShowSectionsAndValues)
{
    EXPECT_EQ(store.Files(Group::ScriptFiles), QStringList{QStringLiteral("greeter.ini")});
    EXPECT_EQ(store.Files(Group::MainFiles), QStringList{QStringLiteral("Kivo.ini")});
    EXPECT_EQ(store.Files(Group::BackupStore), QStringList()) << "not shown";
    const QString path = store.Path(Group::ScriptFiles, QStringLiteral("greeter.ini"));
    EXPECT_EQ(ScriptStore::Sections(path), QStringList{QStringLiteral("greet")});
    const auto values = ScriptStore::Values(path, QStringLiteral("greet"));
    ASSERT_EQ(values.size(), 2);
    EXPECT_EQ(values[0].first, QStringLiteral("text"));
    EXPECT_EQ(values[0].second, QStringLiteral("hello"));

    ASSERT_TRUE(store.SetValue(Group::ScriptFiles, QStringLiteral("greeter.ini"), QStringLiteral("greet"),
                               QStringLiteral("text"), QStringLiteral("hi there")));
    EXPECT_EQ(IniFile(path).readString(u"greet", u"text"), QStringLiteral("hi there"));
    EXPECT_EQ(changed, QStringList{path});
}

TEST_F(ScriptStoreTest, BackupAndRestoreCopyWholeFiles)
{
    using R = ScriptStore::BackupResult;
    EXPECT_EQ(store.Backup(Group::MainFiles, QStringLiteral("Kivo.ini"), QStringLiteral("before"), false),
              R::Copied);
    EXPECT_EQ(read(QStringLiteral("BackupStore/before.ini")), read(QStringLiteral("Kivo.ini")));
    write(QStringLiteral("Kivo.ini"), "[general]\r\nnick=bob\r\n");
    EXPECT_EQ(store.Backup(Group::MainFiles, QStringLiteral("Kivo.ini"), QStringLiteral("before"), false),
              R::Exists);
    EXPECT_EQ(read(QStringLiteral("BackupStore/before.ini")), "[general]\r\nnick=jane\r\n");

    ASSERT_TRUE(store.Restore(QStringLiteral("before.ini"), Group::MainFiles, QStringLiteral("Kivo.ini")));
    EXPECT_EQ(read(QStringLiteral("Kivo.ini")), "[general]\r\nnick=jane\r\n");
    EXPECT_EQ(changed, QStringList{dir.filePath(QStringLiteral("Kivo.ini"))}) << "the settings are reloaded";

    EXPECT_EQ(store.Backup(Group::MainFiles, QStringLiteral("Kivo.ini"), QStringLiteral("before"), true),
              R::Copied);
    EXPECT_EQ(read(QStringLiteral("BackupStore/before.ini")), "[general]\r\nnick=jane\r\n");
}

TEST_F(ScriptStoreTest, NamesThatLeaveTheStoreAreRefused)
{
    using R = ScriptStore::BackupResult;
    const struct
    {
        const char *name;
        const char *item;
    } cases[] = {
        {"up", "../escape"}, {"slash", "a/b"}, {"backslash", "a\\b"}, {"empty", ""}, {"dot dot", ".."}};
    for (const auto &c : cases) {
        EXPECT_EQ(
            store.Backup(Group::MainFiles, QStringLiteral("Kivo.ini"), QString::fromUtf8(c.item), false),
            R::InvalidName)
            << c.name;
        EXPECT_FALSE(store.Restore(QString::fromUtf8(c.item), Group::MainFiles, QStringLiteral("Kivo.ini")))
            << c.name;
        EXPECT_FALSE(store.SetValue(Group::ScriptFiles, QString::fromUtf8(c.item), QStringLiteral("s"),
                                    QStringLiteral("k"), QStringLiteral("v")))
            << c.name;
    }
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("../escape.ini"))));
    EXPECT_EQ(changed, QStringList());
}

} // namespace
} // namespace kivo
