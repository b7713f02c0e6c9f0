// The channel window's nick list on a very large channel.
//
//   BM_CopyNamesReference  the reference: copying the engine's 50,000 member names into a
//                          plain list and sorting it case-insensitively (what a list box of
//                          strings does)
//   BM_RebuildFromNames    the nick list rebuilt from the engine's names after a names reply
//                          of 50,000 members (target: 25 ms at most)
//   BM_JoinPart            one member joins and one leaves a 50,000-member list, per
//                          operation (target: 20 us at most, for 1,000 of them per second)
//   BM_PrefixChange        a member gains and loses "@" (a re-sort of one entry)
#include "conversation/core/nicklistmodel.h"
#include "irc/support/fakeirctransport.h"
#include "irc/tidirc.h"

#include <benchmark/benchmark.h>

#include <QByteArrayList>

#include <algorithm>
#include <memory>

using namespace kivo;
using kivo::test::FakeIrcTransport;

namespace {

constexpr int kMembers = 50000;
constexpr int kNamesPerLine = 40;

// Nicks in no particular order, some with capitals and punctuation, as a network has them.
QByteArray memberNick(int i)
{
    static const char first[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ[]_^`{}|";
    std::uint32_t h = std::uint32_t(i) * 2654435761u;
    QByteArray nick;
    nick += first[h % (sizeof first - 1)];
    h /= 61;
    for (int k = 0; k < 5; ++k) {
        nick += char('a' + h % 26);
        h = h / 26 + std::uint32_t(i) * 40503u;
    }
    nick += QByteArray::number(i);
    return nick;
}

// An engine joined to #big with kMembers members, 1 in 50 an operator and 1 in 10 voiced.
struct BigChannel
{
    BigChannel()
    {
        auto transport = std::make_unique<FakeIrcTransport>();
        fake = transport.get();
        irc.SetTransport(std::move(transport));
        irc.Host = QStringLiteral("irc.example.net");
        irc.SetNick("me");
        irc.Connect();
        fake->feed(":irc.example.net 001 me :Welcome");
        fake->feed(":me!u@h JOIN #big");
        for (int start = 0; start < kMembers; start += kNamesPerLine) {
            QByteArray line = ":irc.example.net 353 me = #big :";
            for (int i = start; i < start + kNamesPerLine && i < kMembers; ++i) {
                if (i % 50 == 0)
                    line += '@';
                else if (i % 10 == 0)
                    line += '+';
                line += memberNick(i) + ' ';
            }
            fake->feed(line);
        }
        fake->feed(":irc.example.net 366 me #big :End of /NAMES list.");
        channel = irc.Channels().Find("#big");
    }

    irc::TIdIRC irc;
    FakeIrcTransport *fake = nullptr;
    irc::TIdIRCChannel *channel = nullptr;
};

BigChannel &big()
{
    static BigChannel b;
    return b;
}

void BM_CopyNamesReference(benchmark::State &state)
{
    const irc::IrcNames &names = big().channel->Names;
    for (auto _ : state) {
        QByteArrayList list;
        list.reserve(names.Count());
        names.ForEach([&](const QByteArray &nick, int flags) {
            list.append((flags & irc::IrcNames::FlagOp ? QByteArray("@") : QByteArray()) + nick);
        });
        std::sort(list.begin(), list.end(), [](const QByteArray &a, const QByteArray &b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["members"] = names.Count();
}
BENCHMARK(BM_CopyNamesReference)->Unit(benchmark::kMillisecond);

void BM_RebuildFromNames(benchmark::State &state)
{
    const irc::IrcNames &names = big().channel->Names;
    NickListModel model;
    for (auto _ : state)
        model.Rebuild(names, '@', '+');
    state.counters["members"] = model.Count();
}
BENCHMARK(BM_RebuildFromNames)->Unit(benchmark::kMillisecond);

void BM_JoinPart(benchmark::State &state)
{
    NickListModel model;
    model.Rebuild(big().channel->Names, '@', '+');
    std::vector<QByteArray> joiners;
    for (int i = 0; i < 1000; ++i)
        joiners.push_back(memberNick(kMembers + i));
    std::size_t next = 0;
    for (auto _ : state) {
        const QByteArray &nick = joiners[next++ % joiners.size()];
        model.AddNick(nick);
        model.RemoveNick(nick);
    }
    // One iteration is a join and a part: an operation takes half the time shown.
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_JoinPart)->Unit(benchmark::kMicrosecond);

void BM_PrefixChange(benchmark::State &state)
{
    NickListModel model;
    model.Rebuild(big().channel->Names, '@', '+');
    const QByteArray nick = memberNick(12345);
    for (auto _ : state) {
        model.SetPrefix(nick, '@');
        model.SetPrefix(nick, 0);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_PrefixChange)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
