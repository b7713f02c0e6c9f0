#include "app/core/completeddownload.h"

#include "support/qtprinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kivo {
namespace {

using Target = DownloadOpening::Target;

QString describe(const DownloadOpening &o, const QString &folder)
{
    const char *what = o.What == Target::File ? "file" : o.What == Target::Folder ? "folder" : "nothing";
    return QString::fromLatin1(what) + QLatin1Char(' ') + QDir(folder).relativeFilePath(o.Path);
}

TEST(CompletedDownloads, OpensTheFileOnlyWhenItCannotRun)
{
    QTemporaryDir dir;
    const QString downloads = dir.path() + QStringLiteral("/downloads");
    ASSERT_TRUE(QDir().mkpath(downloads));
    struct Case
    {
        const char *name;
        const char *file;
        QByteArray content;
        bool executable;
        const char *opens; // relative to the temporary folder
    } cases[] = {
        {"a picture", "photo.png", QByteArray("\x89PNG\r\n\x1a\n", 8), false, "file downloads/photo.png"},
        {"a text", "notes.txt", "hello\n", false, "file downloads/notes.txt"},
        {"marked executable", "notes2.txt", "hello\n", true, "folder downloads"},
        {"a program by its content", "game",
         "\x7f"
         "ELF\x02\x01\x01",
         false, "folder downloads"},
        {"a script by its content", "install", "#!/bin/sh\nrm -rf ~\n", false, "folder downloads"},
        {"a script by its name", "setup.sh", "echo hi\n", false, "folder downloads"},
        {"a desktop entry by its name", "readme.desktop", "anything\n", false, "folder downloads"},
        {"a desktop entry by its content", "readme", "[Desktop Entry]\nExec=sh -c 'rm -rf ~'\n", false,
         "folder downloads"},
        {"a Windows program", "setup.exe", "MZ\x90\x00", false, "folder downloads"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = downloads + QLatin1Char('/') + QString::fromLatin1(c.file);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content);
        f.close();
        f.setPermissions(c.executable ? f.permissions() | QFileDevice::ExeOwner
                                      : f.permissions() & ~(QFileDevice::ExeOwner | QFileDevice::ExeUser |
                                                            QFileDevice::ExeGroup | QFileDevice::ExeOther));
        EXPECT_EQ(describe(OpeningFor(path), dir.path()), QString::fromLatin1(c.opens));
    }
}

TEST(CompletedDownloads, WhatIsNoLongerAPlainFileOpensItsFolder)
{
    QTemporaryDir dir;
    const QString downloads = dir.path() + QStringLiteral("/downloads");
    ASSERT_TRUE(QDir().mkpath(downloads + QStringLiteral("/sub")));
    QFile target(dir.path() + QStringLiteral("/elsewhere.txt"));
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.close();
    ASSERT_TRUE(QFile::link(target.fileName(), downloads + QStringLiteral("/link.txt")));
    EXPECT_EQ(describe(OpeningFor(downloads + QStringLiteral("/link.txt")), dir.path()),
              QStringLiteral("folder downloads"));
    EXPECT_EQ(describe(OpeningFor(downloads + QStringLiteral("/gone.txt")), dir.path()),
              QStringLiteral("folder downloads"));
    EXPECT_EQ(describe(OpeningFor(downloads + QStringLiteral("/sub")), dir.path()),
              QStringLiteral("folder downloads"));
    EXPECT_EQ(OpeningFor(dir.path() + QStringLiteral("/no/such/folder/x.txt")).What, Target::Nothing);
    EXPECT_EQ(OpeningFor(QString()).What, Target::Nothing);
}

TEST(CompletedDownloads, AnIncompleteEntryNamesItsFile)
{
    QTemporaryDir dir;
    EXPECT_EQ(CompletedDownloadPath(QStringLiteral("/d/a.zip (incomplete: 10 of 20 bytes)")),
              QStringLiteral("/d/a.zip"));
    EXPECT_EQ(CompletedDownloadPath(QStringLiteral("/d/a.zip")), QStringLiteral("/d/a.zip"));
    // A file whose own name ends like the note keeps it.
    const QString odd = dir.path() + QStringLiteral("/b (incomplete: 1 of 2 bytes)");
    QFile f(odd);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(CompletedDownloadPath(odd), odd);
}

} // namespace
} // namespace kivo
