// A server that floods reply 005, against the same amount of ordinary lines, through a server
// window on a socketless connection (engine, dispatch, the window's numerics and its view).
//
//   BM_OrdinaryLinesReference  the reference: 3,200 server notices of the same length as the
//                              005 lines below (about 3.5 MB), then a PING and its PONG
//   BM_ServerParamFlood        3,200 replies 005 of about 1,100 bytes each (75 parameters a
//                              line, every name new), then a PING and its PONG; compare its
//                              time with the reference: the parameters past the cap are shown
//                              but not read, so the flood costs what as many lines do
#include "server/support/fakesession.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <memory>

using kivo::test::FakeSession;

namespace {

constexpr int kLines = 3200;
constexpr int kParamsPerLine = 75;

QByteArray paramLine(int i)
{
    QByteArray line = ":irc.example.net 005 me";
    for (int k = 0; k < kParamsPerLine; ++k)
        line += " PARAM" + QByteArray::number(i) + "X" + QByteArray::number(k) + "=v";
    return line + " :are supported by this server";
}

// A notice of the same length as the 005 line of the same number.
QByteArray noticeLine(int i)
{
    const QByteArray head = ":irc.example.net NOTICE me :";
    const qsizetype length = paramLine(i).size();
    QByteArray line = head;
    while (line.size() < length)
        line += "an ordinary notice from the server ";
    line.truncate(length);
    return line;
}

QByteArrayList makeLines(QByteArray (*make)(int))
{
    QByteArrayList lines;
    lines.reserve(kLines);
    for (int i = 0; i < kLines; ++i)
        lines.append(make(i));
    return lines;
}

void run(benchmark::State &state, const QByteArrayList &lines)
{
    qint64 bytes = 0;
    for (const QByteArray &line : lines)
        bytes += line.size() + 2;
    for (auto _ : state) {
        state.PauseTiming();
        auto session = std::make_unique<FakeSession>();
        session->settings.dcc_autodetectip = false;
        session->connect();
        session->takeSent();
        state.ResumeTiming();
        for (const QByteArray &line : lines)
            session->recv(line);
        session->recv("PING :still-there");
        if (!session->takeSent().contains("PONG :still-there"))
            state.SkipWithError("no PONG");
        state.PauseTiming();
        session.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetItemsProcessed(state.iterations() * lines.size());
}

void BM_OrdinaryLinesReference(benchmark::State &state)
{
    static const QByteArrayList lines = makeLines(noticeLine);
    run(state, lines);
}
BENCHMARK(BM_OrdinaryLinesReference)->Unit(benchmark::kMillisecond);

void BM_ServerParamFlood(benchmark::State &state)
{
    static const QByteArrayList lines = makeLines(paramLine);
    run(state, lines);
}
BENCHMARK(BM_ServerParamFlood)->Unit(benchmark::kMillisecond);

} // namespace

// The window's timers need an application object.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
