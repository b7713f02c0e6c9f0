// The conversation log files: where lines go, when they reach the system, and what happens
// when a file cannot be written.
#include "base/consolesink.h"
#include "features/core/kepttextfiles.h"
#include "features/core/logfiles.h"
#include "support/qtprinters.h"
#include "support/text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kivo {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

using kivo::test::fileBytes;

// Collects the console messages so that tests can count the reports of failed writes.
class Console : public ConsoleSink
{
public:
    void WriteLine(const QByteArray &text) override { lines.append(text); }
    QByteArrayList lines;
};

class LogFilesTest : public ::testing::Test
{
protected:
    // Neither of the two levels exists at the start of a test, so a successful write also proves
    // that the folders were made.
    QString folder() const { return dir.path() + QStringLiteral("/logs/deep"); }
    QString path(const char *name) const { return folder() + u'/' + QString::fromUtf8(name); }

    QTemporaryDir dir;
    Console console;
    // Declared last so that it is destroyed first: its destructor still flushes, and needs the
    // folder and the console at that moment.
    LogFiles logs{&console};
};

// Names come from servers and other users, so a slash or NUL in them must not choose the folder.
// These become underscores while dots stay: #../../../escape.log turns into #.._.._.._escape.log,
// a single harmless path component.
TEST_F(LogFilesTest, FileNamesFromTheNetworkStayInTheLogFolder)
{
    const struct
    {
        const char *name;
        QString fileName;
        QString file;
    } cases[] = {
        {"channel", QStringLiteral("#chat.log"), QStringLiteral("#chat.log")},
        {"query", QStringLiteral("bob.log"), QStringLiteral("bob.log")},
        {"server", QStringLiteral("irc.example.net.log"), QStringLiteral("irc.example.net.log")},
        {"climbing_channel", QStringLiteral("#../../../escape.log"), QStringLiteral("#.._.._.._escape.log")},
        {"absolute_nick", QStringLiteral("/tmp/x.log"), QStringLiteral("_tmp_x.log")},
        {"nul_in_name", QStringLiteral("#a") + QChar(0) + QStringLiteral(".log"), QStringLiteral("#a_.log")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(LogFiles::PathFor(folder(), c.fileName), folder() + u'/' + c.file) << c.name;
        // The case name is the content, so a line that landed in another case's file would show up
        // below.
        logs.WriteLogLine(folder(), c.fileName, c.name);
    }
    logs.Flush();
    for (const auto &c : cases)
        EXPECT_EQ(fileBytes(folder() + u'/' + c.file), QByteArray(c.name) + "\r\n") << c.name;
    // Nothing was written anywhere else.
    EXPECT_THAT(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
                ElementsAre(QStringLiteral("logs")));
    // As many files as cases: no two names fell together and no stray file appeared.
    EXPECT_THAT(QDir(folder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
                SizeIs(std::size(cases)));
}

TEST_F(LogFilesTest, LinesWaitForTheFlushThenReachTheirFiles)
{
    logs.WriteLogLine(folder(), QStringLiteral("#a.log"), "one");
    logs.WriteLogLine(folder(), QStringLiteral("#b.log"), "\00304two");
    logs.WriteLogLine(folder(), QStringLiteral("#a.log"), "three");
    // Each line counts with its CRLF. The colour code \003 is one byte, so the second line has 6
    // and the sum is 20.
    EXPECT_EQ(logs.PendingBytes(), 3 + 2 + 6 + 2 + 5 + 2);
    EXPECT_FALSE(QFile::exists(path("#a.log"))) << "the missing folder is made at the flush";
    logs.Flush();
    EXPECT_EQ(logs.PendingBytes(), 0);
    // Lines for different files were interleaved, yet each file keeps its own in the order they
    // were added.
    EXPECT_EQ(fileBytes(path("#a.log")), QByteArray("one\r\nthree\r\n"));
    EXPECT_EQ(fileBytes(path("#b.log")), QByteArray("\00304two\r\n"));
    EXPECT_THAT(console.lines, IsEmpty());
}

TEST_F(LogFilesTest, LinesAddedOutsideABatchAreFlushedWhenTheEventLoopRuns)
{
    logs.WriteLogLine(folder(), QStringLiteral("#a.log"), "idle");
    // No Flush call here: the first line queued must have arranged for a flush that runs with the
    // pending events.
    QCoreApplication::processEvents();
    EXPECT_EQ(logs.PendingBytes(), 0);
    EXPECT_EQ(fileBytes(path("#a.log")), QByteArray("idle\r\n"));
}

TEST_F(LogFilesTest, ALargeBatchIsWrittenAsItGrows)
{
    const QByteArray line(1000, 'x');
    // Counts 1002 bytes a line and stops as soon as the total reaches FlushSize. The file can
    // therefore be that large only if the last line set off a write, without a Flush call or the
    // event loop.
    for (qsizetype written = 0; written < LogFiles::FlushSize; written += line.size() + 2)
        logs.WriteLogLine(folder(), QStringLiteral("#big.log"), line);
    EXPECT_LT(logs.PendingBytes(), LogFiles::FlushSize);
    EXPECT_GE(QFileInfo(path("#big.log")).size(), LogFiles::FlushSize);
}

TEST_F(LogFilesTest, ExistingFilesAreAppendedToNeverTruncated)
{
    // The test writes the old file itself, before LogFiles has had a reason to create the folder.
    QDir().mkpath(folder());
    {
        QFile f(path("#old.log"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("yesterday\r\n");
    }
    logs.WriteLogLine(folder(), QStringLiteral("#old.log"), "today");
    logs.Flush();
    EXPECT_EQ(fileBytes(path("#old.log")), QByteArray("yesterday\r\ntoday\r\n"));
}

// Log files can stay open between flushes, and on Unix an open handle follows a renamed file and
// outlives a deleted one. Without a check that the path still leads to the same file, second would
// end up in #r.log.1 and third would vanish.
TEST_F(LogFilesTest, AMovedOrDeletedFileStartsAnewInTheLogFolder)
{
    logs.WriteLogLine(folder(), QStringLiteral("#r.log"), "first");
    logs.Flush();
    ASSERT_TRUE(QFile::rename(path("#r.log"), path("#r.log.1")));
    logs.WriteLogLine(folder(), QStringLiteral("#r.log"), "second");
    logs.Flush();
    EXPECT_EQ(fileBytes(path("#r.log.1")), QByteArray("first\r\n"));
    EXPECT_EQ(fileBytes(path("#r.log")), QByteArray("second\r\n"));

    // This takes away the folder as well, so both levels have to be made again before the file.
    ASSERT_TRUE(QDir(dir.path() + QStringLiteral("/logs")).removeRecursively());
    logs.WriteLogLine(folder(), QStringLiteral("#r.log"), "third");
    logs.Flush();
    EXPECT_EQ(fileBytes(path("#r.log")), QByteArray("third\r\n"));
}

TEST_F(LogFilesTest, AFileThatCannotBeWrittenIsReportedOnce)
{
    // A folder in the file's place: no rights get around that (the tests may run as root).
    ASSERT_TRUE(QDir().mkpath(path("#blocked.log")));
    // Five failing flushes may give one message, not five. The other file is written in the same
    // rounds to show that one failure does not hold up the rest.
    for (int i = 0; i < 5; ++i) {
        logs.WriteLogLine(folder(), QStringLiteral("#blocked.log"), "lost");
        logs.WriteLogLine(folder(), QStringLiteral("#fine.log"), "kept");
        logs.Flush();
    }
    ASSERT_THAT(console.lines, SizeIs(1));
    EXPECT_THAT(console.lines[0].toStdString(), HasSubstr("[LOG]: unable to write "));
    EXPECT_THAT(console.lines[0].toStdString(), HasSubstr("#blocked.log"));
    EXPECT_EQ(fileBytes(path("#fine.log")), QByteArray("kept\r\nkept\r\nkept\r\nkept\r\nkept\r\n"));

    // Writable again: its lines go on, and a later failure is reported again.
    ASSERT_TRUE(QDir(path("#blocked.log")).removeRecursively());
    // A successful write has to clear the memory of the earlier report; otherwise the second
    // failure below would stay silent.
    logs.WriteLogLine(folder(), QStringLiteral("#blocked.log"), "back");
    logs.Flush();
    EXPECT_EQ(fileBytes(path("#blocked.log")), QByteArray("back\r\n"));
    // The regular file must go first, because a folder cannot be made under a name already taken.
    ASSERT_TRUE(QFile::remove(path("#blocked.log")));
    ASSERT_TRUE(QDir().mkpath(path("#blocked.log")));
    logs.WriteLogLine(folder(), QStringLiteral("#blocked.log"), "lost again");
    logs.Flush();
    EXPECT_THAT(console.lines, SizeIs(2));
}

TEST_F(LogFilesTest, AFolderThatCannotBeMadeIsReportedOnce)
{
    // A plain file where the folder logs should be, so that logs/deep cannot be created below it.
    QFile blocker(dir.path() + QStringLiteral("/logs"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    for (int i = 0; i < 3; ++i) {
        logs.WriteLogLine(folder(), QStringLiteral("#a.log"), "lost");
        logs.Flush();
    }
    ASSERT_THAT(console.lines, SizeIs(1));
    EXPECT_THAT(console.lines[0].toStdString(), HasSubstr("the log folder cannot be created"));
}

TEST_F(LogFilesTest, OnlySoManyFilesStayOpen)
{
    // One flush has to serve ten files more than may be open, so some must be closed on the way
    // while their lines are still written.
    for (int i = 0; i < LogFiles::MaxOpenFiles + 10; ++i)
        logs.WriteLogLine(folder(), QStringLiteral("q%1.log").arg(i), "hi");
    logs.Flush();
    EXPECT_EQ(logs.OpenFileCount(), LogFiles::MaxOpenFiles);
    // A closed one opens again when it has lines.
    logs.WriteLogLine(folder(), QStringLiteral("q0.log"), "again");
    logs.Flush();
    // The earlier hi must survive: a file that is opened again is appended to, and the limit still
    // holds afterwards.
    EXPECT_EQ(fileBytes(path("q0.log")), QByteArray("hi\r\nagain\r\n"));
    EXPECT_EQ(logs.OpenFileCount(), LogFiles::MaxOpenFiles);
}

TEST_F(LogFilesTest, DestructionFlushes)
{
    {
        LogFiles scoped(&console);
        scoped.WriteLogLine(folder(), QStringLiteral("#end.log"), "last words");
    }
    EXPECT_EQ(fileBytes(path("#end.log")), QByteArray("last words\r\n"));
}

// Host and channel each become exactly one path component. A host of .. would climb and an empty
// one would drop a level, so they turn into ___ and _. Dots inside #a_.._.._b can stay, since a
// component climbs only when it is exactly two dots.
TEST(KeptTextFiles, PathsStayTwoLevelsBelowStateData)
{
    const struct
    {
        const char *name;
        QString host;
        QString channel;
        QString path;
    } cases[] = {
        {"plain", QStringLiteral("irc.example.net"), QStringLiteral("#chat"),
         QStringLiteral("/StateData/irc.example.net/#chat")},
        {"host_dot_dot", QStringLiteral(".."), QStringLiteral("#chat"),
         QStringLiteral("/StateData/___/#chat")},
        {"climbing_channel", QStringLiteral("irc.example.net"), QStringLiteral("#a/../../b"),
         QStringLiteral("/StateData/irc.example.net/#a_.._.._b")},
        {"absolute_host", QStringLiteral("/etc"), QStringLiteral("#x"), QStringLiteral("/StateData/_etc/#x")},
        {"empty_host", QString(), QStringLiteral("#x"), QStringLiteral("/StateData/_/#x")},
        {"nul_in_channel", QStringLiteral("h"), QStringLiteral("#a") + QChar(0),
         QStringLiteral("/StateData/h/#a_")},
    };
    // This folder need not exist, as PathFor just computes a path.
    const KeptTextFiles kept(QStringLiteral("/data"));
    for (const auto &c : cases)
        EXPECT_EQ(kept.PathFor(c.host, c.channel), QStringLiteral("/data") + c.path) << c.name;
}

TEST(KeptTextFiles, SavedLinesComeBackAndOtherNamesFindNone)
{
    QTemporaryDir dir;
    KeptTextFiles kept(dir.path());
    // The empty first line is deliberate: it is stored as a bare CRLF and must come back as a
    // line, not be skipped.
    const QList<QByteArray> lines{"", "\0033* Now talking in #chat", "<bob> hi"};
    ASSERT_TRUE(kept.SaveKeptText(QStringLiteral("irc.example.net"), QStringLiteral("#chat"), lines));
    EXPECT_EQ(fileBytes(kept.PathFor(QStringLiteral("irc.example.net"), QStringLiteral("#chat"))),
              QByteArray("\r\n\0033* Now talking in #chat\r\n<bob> hi\r\n"));

    QList<QByteArray> back;
    ASSERT_TRUE(kept.LoadKeptText(QStringLiteral("irc.example.net"), QStringLiteral("#chat"), back));
    EXPECT_EQ(back, lines);
    EXPECT_FALSE(kept.LoadKeptText(QStringLiteral("irc.other.net"), QStringLiteral("#chat"), back));
    EXPECT_FALSE(kept.LoadKeptText(QStringLiteral("irc.example.net"), QStringLiteral("#other"), back));

    // A later save replaces the text.
    ASSERT_TRUE(kept.SaveKeptText(QStringLiteral("irc.example.net"), QStringLiteral("#chat"), {"new"}));
    // The list passed in was already used by the loads above, and must end up holding the new line
    // alone.
    ASSERT_TRUE(kept.LoadKeptText(QStringLiteral("irc.example.net"), QStringLiteral("#chat"), back));
    EXPECT_THAT(back, ElementsAre("new"));
}

} // namespace
} // namespace kivo
