// Sessions with a real ngircd, recorded as the client received them (one server line per line
// of transcripts/NAME.txt), replayed through the engine and the windows. After every line the
// test notes what the client sent back and what each window added; the whole must equal
// transcripts/NAME.expected. KIVO_UPDATE_TRANSCRIPTS=1 rewrites the .expected files from what
// the windows show (check the difference before committing it).
#include "server/support/servertest.h"

#include "conversation/core/tchatwin.h"
#include "conversation/core/tquerywin.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <vector>

using namespace kivo;
using namespace kivo::test;

namespace {

const QDir kTranscripts(QStringLiteral(KIVO_TRANSCRIPTS_DIR));

QByteArray readFile(const QString &name)
{
    QFile f(kTranscripts.filePath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Control bytes (colours, bold, CTCP quotes) as ^ and a letter: ^C for \003; the Qt version
// the connect step shows as "(version)".
QByteArray visible(const QByteArray &line)
{
    if (line == "Version: " + QByteArray(qVersion()))
        return "Version: (version)";
    QByteArray out;
    for (char ch : line) {
        if (static_cast<unsigned char>(ch) < 0x20)
            out += '^' + QByteArray(1, char(ch + 0x40));
        else
            out += ch;
    }
    return out;
}

class Replay
{
public:
    explicit Replay(FakeSession &session) : m_session(session) {}

    // What the client sent and what each window added since the last call.
    QByteArray step()
    {
        QByteArray out;
        for (const QByteArray &line : m_session.takeSent())
            out += "  > " + visible(line) + '\n';
        struct Window
        {
            const void *id;
            QByteArray name;
            QByteArrayList lines;
        };
        std::vector<Window> windows{{&m_session.win(), "server", m_session.serverLines()}};
        for (Tchatwin *w : m_session.win().ChannelWindows())
            windows.push_back({w, w->ChannelName, w->Lines().Lines()});
        for (TQueryWin *q : m_session.win().queryWindows())
            windows.push_back({q, "query " + q->Nick, q->Lines().Lines()});
        // A window that closed is forgotten (a new one may take its address).
        QHash<const void *, qsizetype> read;
        for (const Window &w : windows) {
            const qsizetype seen = m_read.value(w.id);
            for (const QByteArray &line : w.lines.mid(seen))
                out += "  " + w.name + " | " + visible(line) + '\n';
            read.insert(w.id, w.lines.size());
        }
        m_read = read;
        return out;
    }

private:
    FakeSession &m_session;
    QHash<const void *, qsizetype> m_read;
};

class Transcript : public ServerWindowTest, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(Transcript, WindowsShowWhatTheServerSaid)
{
    const QString name = QString::fromLatin1(GetParam());
    const QByteArray transcript = readFile(name + QStringLiteral(".txt"));
    ASSERT_FALSE(transcript.isEmpty())
        << "missing " << kTranscripts.filePath(name + QStringLiteral(".txt")).toStdString();

    session.create(QStringLiteral("127.0.0.1"));
    Replay replay(session);
    session.win().Connection().ConnectClick();
    QByteArray shown = "(connect)\n" + replay.step();
    for (const QByteArray &line : transcript.split('\n')) {
        if (line.isEmpty())
            continue;
        session.recv(line);
        shown += "< " + visible(line) + '\n' + replay.step();
    }

    const QString expectedFile = name + QStringLiteral(".expected");
    if (qEnvironmentVariableIsSet("KIVO_UPDATE_TRANSCRIPTS")) {
        QFile f(kTranscripts.filePath(expectedFile));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(shown);
    }
    const QByteArray expected = readFile(expectedFile);
    EXPECT_EQ(shown.toStdString(), expected.toStdString()) << "replayed " << name.toStdString();
}

// The transcripts were recorded from a server that offers no capabilities and ignores CAP.
// One that refuses it (421) instead must show exactly the same: the refusal raises nothing,
// and the client sends nothing more than the one "CAP LS 302" it opened with.
TEST_P(Transcript, AServerRefusingCapShowsTheSame)
{
    const QString name = QString::fromLatin1(GetParam());
    const QByteArray transcript = readFile(name + QStringLiteral(".txt"));
    const QByteArray expected = readFile(name + QStringLiteral(".expected"));
    ASSERT_FALSE(transcript.isEmpty());

    session.create(QStringLiteral("127.0.0.1"));
    Replay replay(session);
    session.win().Connection().ConnectClick();
    QByteArray shown = "(connect)\n" + replay.step();
    ASSERT_THAT(shown.toStdString(), ::testing::HasSubstr("  > CAP LS 302\n"));
    session.recv(":irc.kivo.test 421 * CAP :Unknown command");
    EXPECT_EQ(replay.step(), QByteArray()) << "the refusal shows nothing and is answered by nothing";
    for (const QByteArray &line : transcript.split('\n')) {
        if (line.isEmpty())
            continue;
        session.recv(line);
        shown += "< " + visible(line) + '\n' + replay.step();
    }
    EXPECT_EQ(shown.toStdString(), expected.toStdString()) << "replayed " << name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Ngircd, Transcript, ::testing::Values("registration", "channel", "errors"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace
