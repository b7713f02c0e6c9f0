// The remote console as a telnet-style peer on loopback drives it: login, password and command
// lines of any bytes (backspaces, CR, overlong lines, bytes that are not UTF-8). A first byte
// chooses whether the right login comes first, so that the command phase is reached as well
// as the refusals. The sanitizers are the check; the peer's bytes also must not make a session
// run a refused word.
#include "services/core/remoteconsole.h"

#include "settings/settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

using kivo::services::RemoteConsole;

namespace {

struct Service
{
    int argc = 1;
    char name[8] = "fuzz";
    char *argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    kivo::settings record;
    QStringList lines;
    qint64 now = 0;
    int executed = 0;
    std::unique_ptr<RemoteConsole> rcon;

    Service()
    {
        record.RCON_port = 0;
        record.RCON_listen = QStringLiteral("127.0.0.1");
        record.rconUser = QStringLiteral("admin");
        record.rconPassword = QStringLiteral("s3cret");
        RemoteConsole::Console c;
        c.Execute = [this](const QString &line) {
            const QString word = line.mid(1).section(u' ', 0, 0).toUpper();
            if (line.startsWith(u'/') && RemoteConsole::RefusedWords().contains(word))
                std::abort();
            ++executed;
        };
        c.LinesAdded = [this] { return qint64(lines.size()); };
        c.LastLines = [this](qint64 n) { return lines.mid(std::max<qint64>(0, lines.size() - n)); };
        c.WriteLine = [this](const QString &line) { lines << line; };
        rcon = std::make_unique<RemoteConsole>(record, c);
        rcon->PromptTimeoutMs = 60 * 60 * 1000; // no idle prompts: one prompt per line read
        // Two minutes pass between two peers: failed logins never block the address for long.
        rcon->Now = [this] { return now; };
        QStringList notes;
        if (!rcon->Start(notes))
            std::abort();
    }
};

Service &service()
{
    static Service s;
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0 || size > 12000)
        return 0;
    Service &s = service();
    s.now += 2 * 60 * 1000;
    s.lines.clear();
    QTcpSocket peer;
    QByteArray received;
    QObject::connect(&peer, &QTcpSocket::readyRead, [&] { received += peer.readAll(); });
    peer.connectToHost(QHostAddress::LocalHost, s.rcon->Port());
    if (!peer.waitForConnected(2000))
        std::abort();
    QByteArray sent = (data[0] & 1) ? QByteArray("admin\r\ns3cret\r\n") : QByteArray();
    sent += QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)) + '\n';
    peer.write(sent);
    peer.flush();
    // Every line read gets one prompt (or the session closes): wait for as many.
    const qsizetype lines = sent.count('\n');
    const auto prompts = [&] { return received.count("RCON PASSWORD: ") + received.count("<console>: "); };
    QElapsedTimer clock;
    clock.start();
    while (peer.state() == QAbstractSocket::ConnectedState && prompts() < lines && clock.elapsed() < 2000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        peer.waitForReadyRead(1);
    }
    peer.abort();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    return 0;
}
