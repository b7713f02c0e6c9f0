// Folders only their owner may enter: made so, closed when found open, refused when not ours.
#include "base/privatefiles.h"

#include "support/qtprinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

int modeOf(const QString &path)
{
    struct stat st
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

TEST(PrivateFolders, MissingFoldersAreMadeForTheOwnerAlone)
{
    QTemporaryDir dir;
    const mode_t before = ::umask(0);
    const QString deep = dir.path() + QStringLiteral("/a/b/c");
    EXPECT_TRUE(kivo::makePrivateFolder(deep));
    ::umask(before);
    EXPECT_EQ(modeOf(dir.path() + QStringLiteral("/a")), 0700);
    EXPECT_EQ(modeOf(deep), 0700);
    EXPECT_TRUE(kivo::makePrivateFolder(deep)); // already there
    QFile file(dir.path() + QStringLiteral("/file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(kivo::makePrivateFolder(file.fileName()));
}

TEST(PrivateFolders, AnOpenFolderIsClosedAndALinkOrFileRefused)
{
    QTemporaryDir dir;
    const QString open = dir.path() + QStringLiteral("/open");
    ASSERT_EQ(::mkdir(QFile::encodeName(open).constData(), 0777), 0);
    ::chmod(QFile::encodeName(open).constData(), 0777);
    QString problem;
    EXPECT_TRUE(kivo::ensurePrivateFolder(open, &problem)) << problem.toStdString();
    EXPECT_EQ(modeOf(open), 0700);

    const QString fresh = dir.path() + QStringLiteral("/fresh");
    EXPECT_TRUE(kivo::ensurePrivateFolder(fresh));
    EXPECT_EQ(modeOf(fresh), 0700);

    const QString link = dir.path() + QStringLiteral("/link");
    ASSERT_TRUE(QFile::link(open, link));
    EXPECT_FALSE(kivo::ensurePrivateFolder(link, &problem));
    EXPECT_NE(problem.toStdString().find("not a folder of its own"), std::string::npos);

    QFile file(dir.path() + QStringLiteral("/file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(kivo::ensurePrivateFolder(file.fileName()));
}

} // namespace
