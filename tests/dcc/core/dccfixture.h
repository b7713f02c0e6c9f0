#pragma once

#include "base/consolesink.h"
#include "base/scriptcalls.h"
#include "dcc/core/dccsystem.h"
#include "settings/policy.h"
#include "settings/settings.h"

#include "support/qtprinters.h"
#include "support/wait.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace kivo::dcc::test {

using kivo::DccRequest;

// A server window as DCC sees it: what it sent and showed.
class FakeLink : public DccLink
{
public:
    QByteArrayList privmsgs; // "nick :text"
    QByteArrayList lines;
    QByteArray nick = "me";
    void SendPrivmsg(const QByteArray &to, const QByteArray &text) override { privmsgs << to + " :" + text; }
    void AddViewLine(const QByteArray &line) override { lines << line; }
    QByteArray CurrentNick() override { return nick; }
};

class RecordingConsole : public ConsoleSink
{
public:
    QByteArrayList lines;
    void WriteLine(const QByteArray &text) override { lines << text; }
};

class RecordingScripts : public ScriptCalls
{
public:
    QStringList events; // "name(arg, arg, ...)"
    bool CallScript(const QString &name, const QStringList &arguments, bool) override
    {
        events << name + u'(' + arguments.join(u", ") + u')';
        return true;
    }
};

// Answers questions from a queue (yes/no/cancel), recording each; an empty queue answers no.
class ScriptedPrompts : public DccPrompts
{
public:
    std::deque<Answer> answers;
    QStringList asked; // "title|text|warning"
    void AskYesNo(const QString &title, const QString &text, bool warning,
                  std::function<void(bool)> answer) override
    {
        asked << title + u'|' + text + (warning ? u"|warning" : u"");
        const Answer a = next();
        answer(a == Answer::Yes);
    }
    void AskYesNoCancel(const QString &title, const QString &text,
                        std::function<void(Answer)> answer) override
    {
        asked << title + u'|' + text;
        answer(next());
    }

private:
    Answer next()
    {
        if (answers.empty())
            return Answer::No;
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }
};

// A peer that sends a file when this client connects: listens on loopback, writes `data`
// from the requested start (all of it, or `closeAfter` bytes and then closes) and records
// the acknowledgements.
class FakeSender : public QObject
{
public:
    QTcpServer server;
    QByteArray data;
    qint64 start = 0;
    qint64 closeAfter = -1;
    QList<quint32> acks;
    bool connected = false;
    bool closed = false;

    explicit FakeSender(QByteArray content) : data(std::move(content))
    {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *s = server.nextPendingConnection();
            connected = true;
            QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] {
                m_ackBuffer += s->readAll();
                while (m_ackBuffer.size() >= 4) {
                    const auto *b = reinterpret_cast<const uchar *>(m_ackBuffer.constData());
                    acks << (quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | b[3]);
                    m_ackBuffer.remove(0, 4);
                }
            });
            QObject::connect(s, &QTcpSocket::disconnected, this, [this] { closed = true; });
            QByteArray part = data.mid(start);
            if (closeAfter >= 0) {
                part = part.left(closeAfter);
                s->write(part);
                s->flush();
                s->disconnectFromHost();
                return;
            }
            s->write(part);
        });
    }
    quint16 port() const { return server.serverPort(); }

private:
    QByteArray m_ackBuffer;
};

// A peer that receives from the DCC server: connects, reads, and acknowledges like the wire's
// receiver (the total after each `ackEvery` bytes and at the end), recording the most bytes
// ever in flight beyond the last acknowledgement.
class FakeReceiver : public QObject
{
public:
    QTcpSocket socket;
    QByteArray received;
    qint64 expected = 0;
    qint64 start = 0;
    qint64 ackEvery = 32768;
    qint64 lastAck = 0;
    qint64 maxInFlight = 0;
    QList<qint64> acks;
    bool closed = false;
    // Stop acknowledging (a stalled peer) once this many bytes arrived; -1 never.
    qint64 stallAt = -1;

    FakeReceiver(quint16 port, qint64 expectedSize, qint64 startAt = 0)
        : expected(expectedSize), start(startAt)
    {
        lastAck = start;
        QObject::connect(&socket, &QTcpSocket::readyRead, this, [this] {
            received += socket.readAll();
            const qint64 total = start + received.size();
            maxInFlight = std::max(maxInFlight, total - lastAck);
            if (stallAt >= 0 && total >= stallAt)
                return;
            while (total - lastAck >= ackEvery || (total == expected && lastAck < total)) {
                lastAck = std::min(total, lastAck + ackEvery);
                const quint32 v = quint32(quint64(lastAck));
                const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
                socket.write(b, 4);
                acks << lastAck;
            }
        });
        QObject::connect(&socket, &QTcpSocket::disconnected, this, [this] { closed = true; });
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
};

inline QByteArray pattern(qint64 size, int seed = 7)
{
    QByteArray data(size, Qt::Uninitialized);
    quint32 x = quint32(seed) * 2654435761u + 1;
    for (qint64 i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        data[i] = char(x >> 16);
    }
    return data;
}

inline quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A DCC system on loopback with a temporary download folder, a fake server window and
// recording sinks. The updater runs on demand (pump) and from its timer.
class DccFixture : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    settings s;
    policy p;
    RecordingConsole console;
    RecordingScripts scripts;
    ScriptedPrompts prompts;
    FakeLink link;
    QList<QByteArrayList> dccMessages;
    QStringList completed;
    std::unique_ptr<DccSystem> dcc;

    void SetUp() override
    {
        s.dccpath = dir.path() + u"/downloads";
        s.dcc_remoteip = QStringLiteral("127.0.0.1");
        s.dccaccept = 1;
        s.dccresume = 0;
        DccEnvironment env;
        env.Settings = &s;
        env.Policy = &p;
        env.Console = &console;
        env.Scripts = &scripts;
        env.Prompts = &prompts;
        env.OwnNick = [] { return QByteArray("me"); };
        env.AddDccMessage = [this](const QString &, const QByteArray &nick, const QByteArray &message) {
            dccMessages << QByteArrayList{nick, message};
        };
        env.AddCompletedDownload = [this](const QString &, const QByteArray &nick, const QString &path) {
            completed << QString::fromUtf8(nick) + u' ' + path;
        };
        env.IsIgnored = [this](const QByteArray &nick) { return ignored.contains(nick); };
        dcc = std::make_unique<DccSystem>(env);
        dcc->ListenAddress = QHostAddress(QHostAddress::LocalHost);
        dcc->UpdaterTimer.start();
    }
    void TearDown() override { dcc.reset(); }

    QByteArrayList ignored;

    QString downloads() const { return dir.path() + u"/downloads"; }
    QByteArray readDownload(const QString &name) const
    {
        QFile f(downloads() + u'/' + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QStringList downloadNames() const { return QDir(downloads()).entryList(QDir::Files | QDir::System); }
    // Every file anywhere under the temporary folder, relative to it.
    QStringList allFiles() const
    {
        QStringList out;
        std::function<void(const QString &)> walk = [&](const QString &folder) {
            for (const QFileInfo &i :
                 QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
                if (i.isDir() && !i.isSymLink())
                    walk(i.filePath());
                else
                    out << QDir(dir.path()).relativeFilePath(i.filePath());
            }
        };
        walk(dir.path());
        out.sort();
        return out;
    }

    DccRequest send(const QByteArray &name, quint16 port, qint64 size, const QByteArray &nick = "bob")
    {
        DccRequest r;
        r.kind = DccRequest::Kind::Send;
        r.nick = nick;
        r.ip = "2130706433"; // 127.0.0.1
        r.port = QByteArray::number(port);
        r.fileName = name;
        r.fileSize = QByteArray::number(size);
        r.id = "0";
        r.senderAddress = "b@127.0.0.1";
        return r;
    }

    bool consoleHas(const char *text) const
    {
        for (const QByteArray &l : console.lines) {
            if (l.contains(text))
                return true;
        }
        return false;
    }
    bool eventsHave(QStringView start) const { return eventsHave(start.toString()); }
    bool eventsHave(const QString &start) const
    {
        for (const QString &e : scripts.events) {
            if (e.startsWith(start))
                return true;
        }
        return false;
    }
    void waitForCompletion(int count = 1, int timeoutMs = 20000)
    {
        ASSERT_TRUE(kivo::test::waitUntil(
            [&] {
                int n = 0;
                for (const QString &e : scripts.events)
                    n += e.startsWith(u"OnDCCClientComplete") ? 1 : 0;
                return n >= count;
            },
            timeoutMs))
            << console.lines.join('\n').toStdString();
    }
};

inline QByteArray sha(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

} // namespace kivo::dcc::test
