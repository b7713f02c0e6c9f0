#include "base/atomicfile.h"
#include "base/inifile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/qtprinters.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using kivo::IniFile;

namespace {

using kivo::test::s;

// The inode number: a replaced file gets a new one.
quint64 inode(const QString &path)
{
    struct stat st = {};
    // A failed stat gives 0, so two missing files would compare equal; the tests that compare
    // inodes create the file first.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return quint64(st.st_ino);
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void writeAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    // ASSERT_TRUE returns from this helper only, which is why the helper must return void. The
    // calling test runs on after a failure here.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

class IniFileTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(s("Kivo.ini")); }
};

TEST_F(IniFileTest, MissingFileReadsDefaultsAndIsCreatedByFirstWrite)
{
    IniFile ini(path());
    EXPECT_EQ(ini.readString(u"general", u"nick", s("johndoe")), s("johndoe"));
    EXPECT_FALSE(QFile::exists(path()));
    EXPECT_TRUE(ini.removeKey(u"general", u"nick"));
    EXPECT_FALSE(QFile::exists(path())); // nothing to write, nothing created
    EXPECT_TRUE(ini.writeString(u"general", u"nick", u"bob"));
    EXPECT_EQ(readAll(path()), QByteArray("[general]\nnick=bob\n"));
}

TEST_F(IniFileTest, EachWriteReachesTheFileAndKeepsOtherWritersKeys)
{
    IniFile mine(path());
    IniFile other(path());
    ASSERT_TRUE(mine.writeString(u"general", u"nick", u"bob"));
    // `other` took its snapshot before; its write must not lose bob.
    ASSERT_TRUE(other.writeInteger(u"Infobar", u"height", 200));
    ASSERT_TRUE(mine.writeBool(u"general", u"invisible", true));
    IniFile fresh(path());
    EXPECT_EQ(fresh.readString(u"general", u"nick"), s("bob"));
    // Written as Infobar and read as infobar: section names match without regard to case.
    EXPECT_EQ(fresh.readInteger(u"infobar", u"height", 0), 200);
    EXPECT_TRUE(fresh.readBool(u"general", u"invisible", false));
}

TEST_F(IniFileTest, BatchIsOneReplacement)
{
    writeAll(path(), "; mine\n[general]\nnick=a\n");
    const auto inodeOf = [&] { return inode(path()); };
    const auto before = inodeOf();
    IniFile ini(path());
    ASSERT_TRUE(ini.update([](kivo::IniDocument &d) {
        for (int i = 0; i < 100; ++i)
            d.writeInteger(u"many", QString::number(i), i);
    }));
    const auto after = inodeOf();
    EXPECT_NE(before, after); // replaced, not rewritten in place
    EXPECT_EQ(IniFile(path()).readInteger(u"many", u"99", 0), 99);
    // No temporary files are left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{s("Kivo.ini")});
}

TEST_F(IniFileTest, UnchangedWriteDoesNotTouchTheFile)
{
    // The CRLF line ends and loose spacing make any reformatting show up in the byte comparison.
    // The stored value reads as bob, so writing bob is no change and must keep the inode.
    writeAll(path(), "[general]\r\n  nick =  bob\r\n");
    const auto before = inode(path());
    IniFile ini(path());
    EXPECT_TRUE(ini.writeString(u"general", u"nick", u"bob"));
    EXPECT_EQ(inode(path()), before);
    EXPECT_EQ(readAll(path()), QByteArray("[general]\r\n  nick =  bob\r\n"));
}

TEST_F(IniFileTest, UnopenableFileIsNeverReplaced)
{
    // A folder where the file should be: it exists but cannot be read as a file.
    ASSERT_TRUE(QDir().mkpath(path()));
    writeAll(path() + s("/inside"), "keep");
    IniFile ini(path());
    EXPECT_FALSE(ini.reload());
    EXPECT_FALSE(ini.writeString(u"general", u"nick", u"x"));
    EXPECT_EQ(readAll(path() + s("/inside")), QByteArray("keep"));
    EXPECT_TRUE(QFileInfo(path()).isDir());
}

TEST_F(IniFileTest, UnreadableFileIsNeverReplaced)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    writeAll(path(), "[general]\nnick=precious\n");
    // Write permission without read permission: the refusal has to come from not being able to
    // read the current contents. Writing anyway would drop keys that the program never saw.
    QFile::setPermissions(path(), QFileDevice::WriteOwner);
    IniFile ini(path());
    EXPECT_FALSE(ini.writeString(u"general", u"nick", u"x"));
    // Read access has to come back before the comparison, as readAll would otherwise give an empty
    // array.
    QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(readAll(path()), QByteArray("[general]\nnick=precious\n"));
}

TEST_F(IniFileTest, WriteFailureKeepsOldFile)
{
    writeAll(path(), "[general]\nnick=old\n");
    const QString folder = dir.filePath(s("ro"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString inRo = folder + s("/Kivo.ini");
    writeAll(inRo, "[general]\nnick=old\n");
    // Without write permission on the folder, the file in it can still be read, but no new file
    // can be created or renamed there, so the replacement fails.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (::geteuid() != 0) {
        IniFile ini(inRo);
        EXPECT_FALSE(ini.writeString(u"general", u"nick", u"new"));
        EXPECT_FALSE(ini.errorString().isEmpty());
        EXPECT_EQ(readAll(inRo), QByteArray("[general]\nnick=old\n"));
        EXPECT_EQ(ini.readString(u"general", u"nick"), s("new")); // the snapshot has the change
    }
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(IniFileTest, TooLargeFileReadsEmptyAndIsKept)
{
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(IniFile::maxFileSize + 1)); // sparse
    f.close();
    IniFile ini(path());
    EXPECT_FALSE(ini.reload());
    EXPECT_FALSE(ini.writeString(u"a", u"b", u"c"));
    EXPECT_EQ(QFileInfo(path()).size(), IniFile::maxFileSize + 1);
}

TEST_F(IniFileTest, AtomicWriteReplacesWholeFile)
{
    // The old content is far longer than the new, so leftover bytes would show if the file was
    // overwritten without being cut.
    writeAll(path(), QByteArray(100000, 'o'));
    QString error;
    ASSERT_TRUE(kivo::writeFileAtomically(path(), "new", &error)) << error.toStdString();
    EXPECT_EQ(readAll(path()), QByteArray("new"));
    QByteArray data;
    EXPECT_EQ(kivo::readWholeFile(dir.filePath(s("missing")), 10, data), kivo::ReadResult::Missing);
    // The file now holds 3 bytes: a limit of 2 is too small and a limit of 3 is enough, so the
    // limit is inclusive.
    EXPECT_EQ(kivo::readWholeFile(path(), 2, data), kivo::ReadResult::TooLarge);
    EXPECT_EQ(kivo::readWholeFile(path(), 3, data), kivo::ReadResult::Ok);
    EXPECT_EQ(data, QByteArray("new"));
}

} // namespace
