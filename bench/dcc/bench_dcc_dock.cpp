// The transfer dock while a download runs, side by side in one run with the same window and
// timers while nothing moves (the reference): the worst lateness of a 10 ms user-interface
// timer (TimerLatenessProbe) and the dock's paints per pass of the 200 ms updater. A sender
// thread pushes 1 GiB (KIVO_DCC_BENCH_MIB) over loopback as fast as the socket takes it; the
// file goes to /dev/shm. The dock is shown on the offscreen platform.
#include "app/core/timerlatenessprobe.h"
#include "dcc/core/dccsystem.h"
#include "dcc/widgets/transferdockview.h"
#include "settings/settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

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
    return qint64(mib > 0 ? mib : 1024) << 20;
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

// Sends `size` bytes of a pattern as fast as the socket takes them, draining the
// acknowledgements on the side.
void blast(int s, qint64 size)
{
    std::thread drain([s] {
        char buf[65536];
        while (::recv(s, buf, sizeof buf, 0) > 0) {
        }
    });
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (int i = 0; i < block.size(); ++i)
        block[i] = char(i * 131 + 7);
    for (qint64 done = 0; done < size;) {
        const ssize_t n =
            ::send(s, block.constData(), size_t(std::min<qint64>(block.size(), size - done)), MSG_NOSIGNAL);
        if (n <= 0)
            break;
        done += n;
    }
    ::shutdown(s, SHUT_WR);
    drain.join();
    ::close(s);
}

class NullLink : public dcc::DccLink
{
public:
    void SendPrivmsg(const QByteArray &, const QByteArray &) override {}
    void AddViewLine(const QByteArray &) override {}
    QByteArray CurrentNick() override { return "me"; }
};

class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

struct Outcome
{
    qint64 worstMs = 0;
    int paints = 0;
    int passes = 0;
    qint64 ns = 0;
};

qint64 g_transferNs = 0; // the reference runs as long as the transfer did

// One run of the dock with its timers: with a download of `size` bytes, or idle for `idleNs`.
Outcome run(qint64 size, qint64 idleNs)
{
    QTemporaryDir dir(QStringLiteral("/dev/shm/kivo-dcc-dock.XXXXXX"));
    settings s;
    s.dccpath = dir.path() + u"/dl";
    s.dcc_remoteip = QStringLiteral("127.0.0.1");
    s.dccaccept = 1;
    dcc::DccEnvironment env;
    env.Settings = &s;
    dcc::DccSystem system(env);
    system.ListenAddress = QHostAddress(QHostAddress::LocalHost);
    system.Start();

    dcc::TransferDockView dock(system);
    dock.resize(225, 393);
    dock.show();
    QCoreApplication::processEvents();
    PaintCounter counter;
    dock.DCCStats->installEventFilter(&counter);
    Outcome out;
    QObject::connect(&system, &dcc::DccSystem::slotsUpdated, [&out] { ++out.passes; });
    TimerLatenessProbe probe(dir.path() + u"/lateness");

    QElapsedTimer t;
    t.start();
    std::thread sender;
    int l = -1;
    if (size > 0) {
        quint16 port = 0;
        l = listenLoopback(port);
        sender = std::thread([l, size] { blast(::accept(l, nullptr, nullptr), size); });
        NullLink link;
        DccRequest r;
        r.nick = "peer";
        r.ip = "2130706433";
        r.port = QByteArray::number(port);
        r.fileName = "in.bin";
        r.fileSize = QByteArray::number(size);
        r.id = "0";
        r.senderAddress = "p@127.0.0.1";
        system.RequestReceived(link, r);
    }
    // The event loop runs as the program's does; a check every 50 ms ends it.
    QEventLoop loop;
    QTimer check;
    check.setInterval(50);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        const bool done = size > 0 ? system.RunningWorkers() == 0 : t.nsecsElapsed() >= idleNs;
        if (done)
            loop.quit();
    });
    check.start();
    loop.exec();
    out.ns = t.nsecsElapsed();
    out.worstMs = probe.WorstLatenessMs();
    out.paints = counter.paints;
    if (sender.joinable())
        sender.join();
    if (l >= 0)
        ::close(l);
    if (size > 0 && QFile(dir.path() + u"/dl/in.bin").size() != size)
        out.worstMs = -1; // not received whole: no figure
    return out;
}

void report(benchmark::State &state, const Outcome &o, qint64 size)
{
    state.SetIterationTime(double(o.ns) / 1e9);
    state.counters["worst_late_ms"] = double(o.worstMs);
    state.counters["paints"] = o.paints;
    state.counters["updater_passes"] = o.passes;
    state.counters["paints_per_pass"] = o.passes > 0 ? double(o.paints) / o.passes : 0;
    if (size > 0)
        state.counters["MB/s"] = double(size) / 1e6 / (double(o.ns) / 1e9);
}

void DockDuringReceive(benchmark::State &state)
{
    for (auto _ : state) {
        const Outcome o = run(benchBytes(), 0);
        g_transferNs = o.ns;
        report(state, o, benchBytes());
    }
}

// The reference: the same dock, timers and probe for as long, with nothing moving.
void DockIdle(benchmark::State &state)
{
    for (auto _ : state)
        report(state, run(0, std::max<qint64>(g_transferNs, 1'000'000'000)), 0);
}

} // namespace

BENCHMARK(DockDuringReceive)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(DockIdle)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
