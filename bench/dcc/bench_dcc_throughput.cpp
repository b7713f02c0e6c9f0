// DCC throughput over loopback, side by side in one run: raw loopback (1 MiB blocks, no
// acknowledgements, written to a file), DCC receiving from a sender that never waits (as
// WeeChat's fast send), and the DCC server sending with one block in flight (plain) and with
// fast send. 256 MiB per case by default (KIVO_DCC_BENCH_MIB), files in /dev/shm; each result
// is compared byte for byte (sha256) after the timing.
#include "dcc/core/dccsystem.h"
#include "settings/settings.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace kivo;

namespace {

qint64 benchBytes()
{
    const int mib = qEnvironmentVariableIntValue("KIVO_DCC_BENCH_MIB");
    return qint64(mib > 0 ? mib : 256) << 20;
}

QByteArray fileSha(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result();
}

QString makeSource(const QString &folder, qint64 size)
{
    const QString path = folder + u"/source.bin";
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (int i = 0; i < block.size(); ++i)
        block[i] = char(i * 131 + 7);
    for (qint64 done = 0; done < size; done += block.size())
        f.write(block.constData(), std::min<qint64>(block.size(), size - done));
    return path;
}

int listenLoopback(quint16 &port)
{
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a);
    ::listen(s, 1);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &len);
    port = ntohs(a.sin_port);
    return s;
}

int connectLoopback(quint16 port)
{
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a);
    return s;
}

// Sends the file as fast as the socket takes it, draining acknowledgements on the side.
void blastFile(int s, const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    std::thread drain([s] {
        char buf[65536];
        while (::recv(s, buf, sizeof buf, 0) > 0) {
        }
    });
    QByteArray block(1 << 20, Qt::Uninitialized);
    qint64 n;
    while ((n = f.read(block.data(), block.size())) > 0)
        ::send(s, block.constData(), size_t(n), MSG_NOSIGNAL);
    ::shutdown(s, SHUT_WR);
    drain.join();
    ::close(s);
}

// Reads everything into a file, acknowledging what arrived after each read (as the wire's
// receivers do); returns when `size` bytes arrived.
void receiveFile(int s, const QString &path, qint64 size)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QByteArray block(1 << 20, Qt::Uninitialized);
    qint64 got = 0;
    while (got < size) {
        const ssize_t n = ::recv(s, block.data(), size_t(block.size()), 0);
        if (n <= 0)
            break;
        f.write(block.constData(), n);
        got += n;
        const quint32 ack = htonl(quint32(quint64(got)));
        ::send(s, &ack, 4, MSG_NOSIGNAL);
    }
    ::close(s);
}

struct Folder
{
    QTemporaryDir dir{QStringLiteral("/dev/shm/kivo-dcc-bench.XXXXXX")};
    QString source;
    qint64 size = benchBytes();
    Folder() { source = makeSource(dir.path(), size); }
};

void finish(benchmark::State &state, qint64 ns, qint64 size, const QString &a, const QString &b)
{
    state.SetIterationTime(double(ns) / 1e9);
    state.counters["MB/s"] = double(size) / 1e6 / (double(ns) / 1e9);
    state.counters["sha_ok"] = fileSha(a) == fileSha(b) ? 1 : 0;
    QFile::remove(b);
}

void RawLoopback(benchmark::State &state)
{
    Folder f;
    for (auto _ : state) {
        quint16 port = 0;
        const int l = listenLoopback(port);
        const QString out = f.dir.path() + u"/raw.bin";
        QElapsedTimer t;
        t.start();
        std::thread sender([&] { blastFile(connectLoopback(port), f.source); });
        const int s = ::accept(l, nullptr, nullptr);
        receiveFile(s, out, f.size);
        sender.join();
        ::close(l);
        finish(state, t.nsecsElapsed(), f.size, f.source, out);
    }
}

struct Dcc
{
    settings s;
    std::unique_ptr<dcc::DccSystem> system;
    explicit Dcc(const QString &folder)
    {
        s.dccpath = folder + u"/dl";
        s.dcc_remoteip = QStringLiteral("127.0.0.1");
        s.dccaccept = 1;
        dcc::DccEnvironment env;
        env.Settings = &s;
        system = std::make_unique<dcc::DccSystem>(env);
        system->ListenAddress = QHostAddress(QHostAddress::LocalHost);
    }
};

class NullLink : public dcc::DccLink
{
public:
    void SendPrivmsg(const QByteArray &, const QByteArray &) override {}
    void AddViewLine(const QByteArray &) override {}
    QByteArray CurrentNick() override { return "me"; }
};

void DccReceive(benchmark::State &state)
{
    Folder f;
    for (auto _ : state) {
        Dcc dcc(f.dir.path());
        NullLink link;
        quint16 port = 0;
        const int l = listenLoopback(port);
        DccRequest r;
        r.nick = "peer";
        r.ip = "2130706433";
        r.port = QByteArray::number(port);
        r.fileName = "in.bin";
        r.fileSize = QByteArray::number(f.size);
        r.id = "0";
        r.senderAddress = "p@127.0.0.1";
        QElapsedTimer t;
        t.start();
        std::thread sender([&] { blastFile(::accept(l, nullptr, nullptr), f.source); });
        dcc.system->RequestReceived(link, r);
        while (dcc.system->RunningWorkers() > 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const qint64 ns = t.nsecsElapsed();
        sender.join();
        ::close(l);
        finish(state, ns, f.size, f.source, f.dir.path() + u"/dl/in.bin");
    }
}

void DccSend(benchmark::State &state)
{
    Folder f;
    for (auto _ : state) {
        Dcc dcc(f.dir.path());
        dcc.system->FastSend = state.range(0) != 0;
        NullLink link;
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        dcc.system->StartServer(port);
        dcc.system->OfferFile(link, "peer", f.source);
        const QString out = f.dir.path() + u"/sent.bin";
        QElapsedTimer t;
        t.start();
        std::thread receiver([&] { receiveFile(connectLoopback(port), out, f.size); });
        while (dcc.system->DccOfferPending() || dcc.system->RunningWorkers() > 0 ||
               dcc.system->GetNrOfDCCs() > 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        receiver.join();
        finish(state, t.nsecsElapsed(), f.size, f.source, out);
    }
}

} // namespace

BENCHMARK(RawLoopback)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(DccReceive)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(DccSend)->Arg(0)->Arg(1)->ArgName("fast")->UseManualTime()->Iterations(1)->Unit(
    benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
