#include "app/core/instancehandover.h"
#include "app/core/instancename.h"
#include "app/core/instanceserver.h"

#include "support/fakedesktop.h"
#include "support/qtprinters.h"
#include "support/wait.h"

#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace kivo {
namespace {

using ::testing::ElementsAre;

// The sending side blocks until each argument has run, so it runs on a thread of its own
// while the receiving side's event loop runs here.
HandOverResult handOverInBackground(const QString &name, const QStringList &arguments)
{
    // Atomic because the sender thread sets it while this thread polls it. The plain `result`
    // needs no lock: it is read after the join.
    std::atomic<bool> done = false;
    HandOverResult result = HandOverResult::Broken;
    std::thread sender([&] {
        result = handOverArguments(name, arguments);
        done = true;
    });
    // Joining straight away would stop the event loop that serves the sender, and both sides would
    // wait for each other. After 20 seconds the polling ends, but the join still waits for the
    // sender.
    test::waitUntil([&] { return done.load(); }, 20000);
    sender.join();
    return result;
}

class InstanceTest : public ::testing::Test
{
protected:
    test::FakeDesktop desktop; // a runtime folder of this test's own
    QString name = instanceSocketName(QStringLiteral("/home/u/.config/Kivo"));
};

TEST_F(InstanceTest, NameDependsOnTheDataFolderAndLivesInTheRuntimeFolder)
{
    EXPECT_TRUE(name.startsWith(desktop.runtimeDir() + QStringLiteral("/kivo-")));
    EXPECT_NE(name, instanceSocketName(QStringLiteral("/home/u/other profile/Kivo")));
    // A trailing slash names the same folder, so both spellings must lead to the same socket or
    // two instances could share one data folder.
    EXPECT_EQ(name, instanceSocketName(QStringLiteral("/home/u/.config/Kivo/")));
}

// Without a runtime folder the socket goes into a folder of the user's own below the temporary
// folder: made 0700, and closed again when found open to others.
TEST(InstanceName, WithoutARuntimeFolderTheSocketLivesInAPrivateFolder)
{
    QTemporaryDir tmp;
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedTmp = qgetenv("TMPDIR");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    const QString folder = tmp.path() + QStringLiteral("/kivo-") + QString::number(::getuid());
    const auto mode = [&] {
        struct stat st
        {
        };
        return ::lstat(QFile::encodeName(folder).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    };
    const QString name = instanceSocketName(QStringLiteral("/home/u/.config/Kivo"));
    EXPECT_TRUE(name.startsWith(folder + QStringLiteral("/kivo-"))) << name.toStdString();
    EXPECT_EQ(mode(), 0700);
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    EXPECT_EQ(instanceSocketName(QStringLiteral("/home/u/.config/Kivo")), name);
    EXPECT_EQ(mode(), 0700);
    if (savedRuntime.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
    if (savedTmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", savedTmp);
}

TEST_F(InstanceTest, ArgumentsRunInOrderBeforeTheSenderIsDone)
{
    InstanceServer server;
    QStringList ran;
    server.RunCommand = [&](const QString &line) { ran.append(line); };
    ASSERT_TRUE(server.Listen(name));
    // The last argument holds a non-ASCII letter, so the exact comparison below also covers the
    // encoding on both sides.
    EXPECT_EQ(handOverInBackground(name, {QStringLiteral("/OPTION NICKANAME alice"), QStringLiteral("/HELP"),
                                          QStringLiteral("/urlconnect irc://h.example/ä")}),
              HandOverResult::HandedOver);
    EXPECT_THAT(ran, ElementsAre(QStringLiteral("/OPTION NICKANAME alice"), QStringLiteral("/HELP"),
                                 QStringLiteral("/urlconnect irc://h.example/ä")));
}

TEST_F(InstanceTest, ALongArgumentIsCutTo256Bytes)
{
    InstanceServer server;
    QStringList ran;
    server.RunCommand = [&](const QString &line) { ran.append(line); };
    ASSERT_TRUE(server.Listen(name));
    // The slash and 299 letters make 300 bytes. The first 256 are kept, and the second argument
    // shows that the other 44 are not taken for the start of the next command.
    const QString longLine = u'/' + QString(299, u'x');
    ASSERT_EQ(handOverInBackground(name, {longLine, QStringLiteral("/next")}), HandOverResult::HandedOver);
    ASSERT_EQ(ran.size(), 2);
    EXPECT_EQ(ran[0], longLine.left(256));
    EXPECT_EQ(ran[1], QStringLiteral("/next"));
}

TEST_F(InstanceTest, NobodyListeningMeansStartingNormally)
{
    EXPECT_EQ(handOverArguments(name, {QStringLiteral("/HELP")}), HandOverResult::NoInstance);
}

TEST_F(InstanceTest, ASocketLeftByAGoneInstanceIsReplacedALiveOneIsNot)
{
    // A socket file nobody listens on any more, as a crashed instance leaves it.
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(name);
        // Strictly less, so that at least one byte of the zeroed array stays behind the path as
        // its terminator.
        ASSERT_LT(size_t(path.size()), sizeof address.sun_path);
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ::close(fd);
        // Closing a bound Unix socket does not remove its file, so the name is taken although
        // nobody answers on it.
        ASSERT_TRUE(QFile::exists(name));
    }
    InstanceServer first;
    EXPECT_TRUE(first.Listen(name));
    InstanceServer second;
    // The file exists in this case too; the difference is that `first` still answers, so its
    // socket must not be taken away.
    EXPECT_FALSE(second.Listen(name));
    EXPECT_TRUE(first.IsListening());
}

TEST(InstanceArgument, DecodingCutsAtByteLimitWithoutHalfCharacters)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        // In the row with the split four-byte character the limit keeps two of its four bytes, and
        // these are dropped, leaving 254. The whole two-byte letter fills the 256 bytes exactly
        // but counts as one unit, hence 255.
        int expectedLength; // in UTF-16 units
    } cases[] = {
        {"short_ascii", QByteArray("/help"), 5},
        {"exactly_256", QByteArray(256, 'a'), 256},
        {"ascii_cut", QByteArray(300, 'a'), 256},
        // 255 ASCII bytes, then a two-byte letter split by the limit: the half is dropped.
        {"two_byte_letter_split", QByteArray(255, 'a') + "\xc3\xa4", 255},
        {"two_byte_letter_whole", QByteArray(254, 'a') + "\xc3\xa4", 255},
        // A four-byte character split after its second byte.
        {"four_byte_split", QByteArray(254, 'a') + "\xf0\x9f\x98\x80", 254},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = InstanceServer::DecodeArgument(c.bytes);
        EXPECT_EQ(text.size(), c.expectedLength);
        // The length alone could hide a half character decoded to a replacement mark, so its
        // absence is checked as well.
        EXPECT_FALSE(text.contains(QChar::ReplacementCharacter));
    }
}

} // namespace
} // namespace kivo
