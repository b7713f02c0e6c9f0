// The checks every channel message passes: 1,000 ignore rules and 200 highlight rules, against
// a sender that matches none of them (the common case, and the slowest: every rule is tried).
#include "features/core/highlightrules.h"
#include "features/core/ignorelist.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void BM_IgnoreAndHighlightPerMessage(benchmark::State &state)
{
    QTemporaryDir dir;
    kivo::IgnoreList ignores(dir.path());
    for (int i = 0; i < 1000; ++i)
        ignores.add("nick" + QByteArray::number(i), "user" + QByteArray::number(i) + "@host.example");
    kivo::HighlightRules highlights;
    QStringList rules;
    for (int i = 0; i < 200; ++i)
        rules.append(kivo::HighlightRule{QStringLiteral("word%1").arg(i), 0, i % 16}.toText());
    highlights.reload(rules);
    const QByteArray nick = "sender42";
    const QByteArray address = "~someone@client.example.org";
    const QByteArray text = "a channel message of ordinary length, with nothing anyone asked to highlight";
    for (auto _ : state) {
        benchmark::DoNotOptimize(ignores.IsIgnored(nick, address));
        benchmark::DoNotOptimize(highlights.MatchHighlight(nick, text));
    }
    state.counters["ignore_rules"] = 1000;
    state.counters["highlight_rules"] = 200;
}
BENCHMARK(BM_IgnoreAndHighlightPerMessage)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
