// The channel list window's table over a listing of 100,000 channels.
//
//   BM_CopyRowsReference  the reference: copying the 100,000 rows into a new list and sorting
//                         the copy by channel name without case (what a sort/filter proxy
//                         over copied rows would do for every change)
//   BM_Fill               the table made from a finished listing (user counts read, names
//                         and topics folded for filtering and sorting)
//   BM_Filter             one filter text over all rows (a few hundred match)
//   BM_FilterCleared      the filter removed again: every row shown
//   BM_SortByUsers        sorting the index vector by user count
//   BM_SortByNameFirst    the first sort by channel name: the names' places are found once
//   BM_SortByName         later sorts by channel name (the places are known: numbers compared)
#include "server/core/channellistrows.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

using kivo::server::ChannelListRow;
using kivo::server::ChannelListRows;

namespace {

constexpr int kChannels = 100000;

// Channels with names, user counts and topics in no particular order, some topics coloured.
const QList<ChannelListRow> &listing()
{
    static const QList<ChannelListRow> rows = [] {
        QList<ChannelListRow> out;
        out.reserve(kChannels);
        for (int i = 0; i < kChannels; ++i) {
            const std::uint32_t h = std::uint32_t(i) * 2654435761u;
            ChannelListRow row;
            row.channel = "#chan" + QByteArray::number(h % 1000003u) + (i % 7 == 0 ? "Ops" : "");
            row.users = QByteArray::number(h % 4000u);
            row.topic = (i % 5 == 0 ? QByteArray("\x03"
                                                 "4")
                                    : QByteArray()) +
                        "Welcome to channel " + QByteArray::number(i) + " - rules at https://example.org/" +
                        QByteArray::number(h % 977u);
            out.append(row);
        }
        return out;
    }();
    return rows;
}

void BM_CopyRowsReference(benchmark::State &state)
{
    const QList<ChannelListRow> &rows = listing();
    for (auto _ : state) {
        QList<ChannelListRow> copy(rows.cbegin(), rows.cend());
        std::stable_sort(copy.begin(), copy.end(), [](const ChannelListRow &a, const ChannelListRow &b) {
            return a.channel.compare(b.channel, Qt::CaseInsensitive) < 0;
        });
        benchmark::DoNotOptimize(copy.constData());
    }
    state.SetItemsProcessed(state.iterations() * kChannels);
}
BENCHMARK(BM_CopyRowsReference)->Unit(benchmark::kMillisecond);

void BM_Fill(benchmark::State &state)
{
    const QList<ChannelListRow> &rows = listing();
    for (auto _ : state) {
        ChannelListRows table(rows);
        benchmark::DoNotOptimize(table.Count());
    }
    state.SetItemsProcessed(state.iterations() * kChannels);
}
BENCHMARK(BM_Fill)->Unit(benchmark::kMillisecond);

void BM_Filter(benchmark::State &state)
{
    ChannelListRows table(listing());
    for (auto _ : state) {
        table.SetFilter("org/12");
        benchmark::DoNotOptimize(table.Count());
    }
    state.counters["shown"] = table.Count();
    state.SetItemsProcessed(state.iterations() * kChannels);
}
BENCHMARK(BM_Filter)->Unit(benchmark::kMillisecond);

void BM_FilterCleared(benchmark::State &state)
{
    ChannelListRows table(listing());
    for (auto _ : state) {
        table.SetFilter("x", 0);
        table.SetFilter({}, 0);
        benchmark::DoNotOptimize(table.Count());
    }
    state.SetItemsProcessed(state.iterations() * kChannels);
}
BENCHMARK(BM_FilterCleared)->Unit(benchmark::kMillisecond);

void BM_SortByUsers(benchmark::State &state)
{
    ChannelListRows table(listing());
    bool descending = false;
    for (auto _ : state) {
        table.Sort(ChannelListRows::UsersColumn, descending = !descending);
        benchmark::DoNotOptimize(table.StoredIndex(0));
    }
    state.SetItemsProcessed(state.iterations() * kChannels);
}
BENCHMARK(BM_SortByUsers)->Unit(benchmark::kMillisecond);

void BM_SortByNameFirst(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto table = std::make_unique<ChannelListRows>(listing());
        state.ResumeTiming();
        table->Sort(ChannelListRows::ChannelColumn);
        benchmark::DoNotOptimize(table->StoredIndex(0));
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kChannels);
}
BENCHMARK(BM_SortByNameFirst)->Unit(benchmark::kMillisecond);

void BM_SortByName(benchmark::State &state)
{
    ChannelListRows table(listing());
    bool descending = false;
    for (auto _ : state) {
        table.Sort(ChannelListRows::ChannelColumn, descending = !descending);
        benchmark::DoNotOptimize(table.StoredIndex(0));
    }
    state.SetItemsProcessed(state.iterations() * kChannels);
}
BENCHMARK(BM_SortByName)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
