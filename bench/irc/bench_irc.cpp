// Engine throughput on a generated transcript, and the cost of a large names burst.
//
//   BM_SplitLinesOnly      the reference: only finding the line ends of the transcript
//   BM_TokenizeDispatch    the same transcript through tokenizer, dispatcher and registry,
//                          every event assigned; compare its lines/s with the reference
//   BM_TokenizeDispatchTagged  the same transcript with server-time, msgid and account tags on
//                          every message, as a server with those capabilities sends it;
//                          compare its lines/s with BM_TokenizeDispatch
//   BM_TokenizeDispatchTaggedNegotiated  the tagged transcript on a connection that enabled
//                          the capabilities (account-tag read on every line, labels and
//                          batches looked for); compare with BM_TokenizeDispatchTagged
//   BM_NamesBurst          one names burst of 50,000 members into a joined channel, with
//                          the memory the registry keeps per member
//   BM_NamesBurstCold      the same burst on pages the process gets fresh from the system
#include "irc/support/fakeirctransport.h"
#include "irc/tidirc.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <memory>

using namespace kivo::irc;
using kivo::test::FakeIrcTransport;

namespace {

// Generates server text in memory and measures how fast the engine takes it in, with a bare search
// for line ends as the yardstick. The input is built before timing begins; Engine wraps a TIdIRC
// on a fake transport and hands it that input in pieces of kReadSize. assignEveryEvent sets
// handlers that add to one shared sink, which has to outlive the engine. Each pass of the engine
// benchmarks starts from a new engine, and its set-up, check and teardown happen with the clock
// paused.
constexpr int kMembers = 5000;
constexpr int kMessages = 200000;
constexpr qsizetype kReadSize = 16384; // bytes per read, as a socket hands them over
constexpr int kNamesPerLine = 40;      // names lines stay within the 512-byte line limit

// Pads to five digits, so 42 becomes nick00042. A full names line of the transcript is then 32
// bytes of header, 40 * 10 of nicks with their spaces, 2 prefixes and the line end: 436 bytes.
QByteArray memberNick(int i)
{
    return "nick" + QByteArray::number(i).rightJustified(5, '0');
}

// The join of a channel with kMembers members, then kMessages channel messages from
// kMembers distinct senders; `tagged`: every message with the tags a modern server adds.
QByteArray makeTranscript(bool tagged)
{
    {
        QByteArray t;
        t += ":irc.example.net 001 me :Welcome to the network\r\n";
        t += ":me!u@client.example JOIN :#big\r\n";
        for (int start = 0; start < kMembers; start += kNamesPerLine) {
            t += ":irc.example.net 353 me = #big :";
            for (int i = start; i < start + kNamesPerLine && i < kMembers; ++i) {
                if (i % 100 == 0)
                    t += '@';
                else if (i % 20 == 0)
                    t += '+';
                t += memberNick(i) + ' ';
            }
            t += "\r\n";
        }
        t += ":irc.example.net 366 me #big :End of /NAMES list.\r\n";
        for (int i = 0; i < kMessages; ++i) {
            const int s = (i * 7919) % kMembers;
            if (tagged)
                t += "@account=" + memberNick(s) + ";msgid=Xy7" + QByteArray::number(i) +
                     "Qz;time=2027-01-04T15:" + QByteArray::number(10 + i % 50) + ":" +
                     QByteArray::number(10 + i % 50) + ".123Z ";
            t += ':' + memberNick(s) + "!~u" + QByteArray::number(s) + "@host-" + QByteArray::number(s) +
                 ".example.net PRIVMSG #big :message number " + QByteArray::number(i) +
                 " with some text :)\r\n";
        }
        return t;
    }
}

const QByteArray &transcript()
{
    static const QByteArray text = makeTranscript(false);
    return text;
}

const QByteArray &taggedTranscript()
{
    static const QByteArray text = makeTranscript(true);
    return text;
}

// Jumps from one line feed to the next until memchr finds none and returns null. Text after the
// last line feed is not counted. The transcript gives 2 + 125 + 1 + 200000 = 200128 lines.
qsizetype countLines(const QByteArray &t)
{
    qsizetype n = 0;
    const char *p = t.constData();
    const char *end = p + t.size();
    while (const char *lf = static_cast<const char *>(std::memchr(p, '\n', static_cast<size_t>(end - p)))) {
        ++n;
        p = lf + 1;
    }
    return n;
}

// Every event of the engine assigned to a handler that only looks at its arguments.
void assignEveryEvent(TIdIRC &irc, std::uint64_t &sink)
{
    using B = const QByteArray &;
    using U = TIdIRCUser *;
    using C = TIdIRCChannel *;
    // The handlers copy this pointer, so they stay usable after the function returns, as long as
    // the caller's counter lives.
    auto s = &sink;
    irc.OnConnect = irc.OnDisconnect = irc.OnDisconnected = irc.OnStateChange = irc.OnUserModeChanged =
        irc.OnPingPong = [s](TIdIRC *) { ++*s; };
    irc.OnReceive = irc.OnSend = irc.OnNickChanged = irc.OnUserMode = irc.OnNowAway =
        irc.OnUnAway = [s](TIdIRC *, B t) { *s += t.size(); };
    irc.OnError = [s](TIdIRC *, U, B, B e) { *s += e.size(); };
    irc.OnNicksInUse = [s](TIdIRC *, QByteArray &) { ++*s; };
    irc.OnRaw = [s](TIdIRC *, U u, B, B c, bool &) { *s += c.size() + (u != nullptr); };
    irc.OnMessage = irc.OnNotice =
        irc.OnAction = [s](TIdIRC *, U u, C c, B t) { *s += t.size() + (u != nullptr) + (c != nullptr); };
    irc.OnJoin = irc.OnPart = irc.OnKicked = [s](TIdIRC *, U, C) { ++*s; };
    irc.OnJoined = irc.OnParted = [s](TIdIRC *, C) { ++*s; };
    irc.OnKick = [s](TIdIRC *, U, U, C) { ++*s; };
    irc.OnNickChange = [s](TIdIRC *, U, B) { ++*s; };
    irc.OnTopic = [s](TIdIRC *, U, C, B, B) { ++*s; };
    irc.OnNoTopic = [s](TIdIRC *, C, B) { ++*s; };
    irc.OnQuit = irc.OnAway = [s](TIdIRC *, U) { ++*s; };
    irc.OnNames = [s](TIdIRC *, TIdIRCUsers *, C) { ++*s; };
    irc.OnInvite = [s](TIdIRC *, U, B) { ++*s; };
    irc.OnInviting = [s](TIdIRC *, B, B) { ++*s; };
    irc.OnKill = [s](TIdIRC *, U, B, B) { ++*s; };
    irc.OnWallops = [s](TIdIRC *, U, B) { ++*s; };
    irc.OnSystem = [s](TIdIRC *, U, int, B, B t) { *s += t.size(); };
    irc.OnUnknownCommand = [s](TIdIRC *, U, B, B) { ++*s; };
    irc.OnChannelMode = [s](TIdIRC *, U, C, B, B) { ++*s; };
    irc.OnLinks = [s](TIdIRC *, B, B, B, B) { ++*s; };
    irc.OnList = [s](TIdIRC *, const QByteArrayList &l, int, bool) { *s += l.size(); };
    irc.OnOp = irc.OnDeop = irc.OnVoice = irc.OnDevoice = [s](TIdIRC *, U, C, U) { ++*s; };
    irc.OnBan = irc.OnUnban = [s](TIdIRC *, U, C, B) { ++*s; };
    irc.OnCTCPQuery = [s](TIdIRC *, U, C, B, B, bool &) { ++*s; };
    irc.OnCTCPReply = [s](TIdIRC *, U, C, B, B) { ++*s; };
    irc.OnDCCSend = [s](TIdIRC *, B, B, B, B, B, B) { ++*s; };
    irc.OnDCCChat = [s](TIdIRC *, B, B, B) { ++*s; };
    irc.OnDCCResume = irc.OnDCCAccept = [s](TIdIRC *, B, B, B, B) { ++*s; };
    irc.OnChannelUpdate = [s](TIdIRCChannel *, TIdIRCChannelUpdateType, U, int i) { *s += i; };
}

struct Engine
{
    TIdIRC irc;
    FakeIrcTransport *fake;
    explicit Engine(bool negotiated = false)
    {
        auto t = std::make_unique<FakeIrcTransport>();
        fake = t.get();
        irc.SetTransport(std::move(t));
        irc.SetNick("me");
        irc.CapNegotiation = negotiated;
        irc.CapTimeout = 0; // no timer: no event loop runs here
        irc.Connect();
        if (negotiated) {
            const QByteArray caps = "server-time message-tags account-tag account-notify away-notify batch "
                                    "echo-message labeled-response extended-join multi-prefix";
            fake->feed(":irc.example.net CAP * LS :" + caps);
            fake->feed(":irc.example.net CAP me ACK :" + caps);
        }
        fake->takeSent();
    }
    void feed(const QByteArray &bytes)
    {
        for (qsizetype at = 0; at < bytes.size(); at += kReadSize)
            fake->feedRaw(QByteArrayView(bytes).sliced(at, std::min(kReadSize, bytes.size() - at)));
    }
};

void BM_SplitLinesOnly(benchmark::State &state)
{
    const QByteArray &t = transcript();
    qsizetype lines = 0;
    for (auto _ : state) {
        lines = countLines(t);
        benchmark::DoNotOptimize(lines);
    }
    state.SetItemsProcessed(state.iterations() * lines);
    state.SetBytesProcessed(state.iterations() * t.size());
    state.counters["lines/s"] =
        benchmark::Counter(double(state.iterations() * lines), benchmark::Counter::kIsRate);
}

void tokenizeDispatch(benchmark::State &state, const QByteArray &t, bool negotiated = false)
{
    const qsizetype lines = countLines(t);
    std::uint64_t sink = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<Engine>(negotiated);
        assignEveryEvent(engine->irc, sink);
        state.ResumeTiming();
        engine->feed(t);
        state.PauseTiming();
        TIdIRCChannel *big = engine->irc.Channels().Find("#big");
        if (!big || big->Names.Count() != kMembers) {
            state.SkipWithError("the names burst did not fill the channel");
            break;
        }
        engine.reset();
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(state.iterations() * lines);
    state.SetBytesProcessed(state.iterations() * t.size());
    state.counters["lines/s"] =
        benchmark::Counter(double(state.iterations() * lines), benchmark::Counter::kIsRate);
}

void BM_TokenizeDispatch(benchmark::State &state)
{
    tokenizeDispatch(state, transcript());
}

void BM_TokenizeDispatchTagged(benchmark::State &state)
{
    tokenizeDispatch(state, taggedTranscript());
}

void BM_TokenizeDispatchTaggedNegotiated(benchmark::State &state)
{
    tokenizeDispatch(state, taggedTranscript(), true);
}

constexpr int kBurst = 50000;

QByteArray namesBurst()
{
    QByteArray t;
    for (int start = 0; start < kBurst; start += kNamesPerLine) {
        t += ":irc.example.net 353 me = #huge :";
        for (int i = start; i < start + kNamesPerLine && i < kBurst; ++i) {
            if (i % 100 == 0)
                t += '@';
            else if (i % 20 == 0)
                t += '+';
            t += "member" + QByteArray::number(i) + ' ';
        }
        t += "\r\n";
    }
    t += ":irc.example.net 366 me #huge :End of /NAMES list.\r\n";
    return t;
}

// With cold false, memory freed by one pass can be reused by the next; with cold true it is given
// back in between.
void namesBurst(benchmark::State &state, bool cold)
{
    const QByteArray burst = namesBurst();
    std::uint64_t sink = 0;
    double bytesPerMember = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<Engine>();
        assignEveryEvent(engine->irc, sink);
        engine->feed(":irc.example.net 001 me :Welcome\r\n:me!u@h JOIN #huge\r\n");
        // Taken after the join and the handlers, so that their memory is not charged to the burst.
        const size_t before = mallinfo2().uordblks;
        state.ResumeTiming();
        engine->feed(burst);
        state.PauseTiming();
        const size_t after = mallinfo2().uordblks;
        // Growth of 5000000 bytes would give 100 per member. Overwritten on each pass, so the
        // counter reports the last one.
        bytesPerMember = double(after - before) / kBurst;
        TIdIRCChannel *huge = engine->irc.Channels().Find("#huge");
        if (!huge || huge->Names.Count() != kBurst) {
            state.SkipWithError("the burst did not fill the channel");
            break;
        }
        // The engine has to go before malloc_trim, which can only return memory that is already
        // free.
        engine.reset();
        if (cold)
            malloc_trim(0); // hands the freed pages back, so the next burst faults them in again
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(state.iterations() * kBurst);
    state.counters["bytes/member"] = bytesPerMember;
}

void BM_NamesBurst(benchmark::State &state)
{
    namesBurst(state, false);
}

// The same on memory the process has not touched yet, as in a client that just started.
void BM_NamesBurstCold(benchmark::State &state)
{
    namesBurst(state, true);
}

} // namespace

BENCHMARK(BM_SplitLinesOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TokenizeDispatch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TokenizeDispatchTagged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TokenizeDispatchTaggedNegotiated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NamesBurst)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NamesBurstCold)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
