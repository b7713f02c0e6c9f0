// Host-side costs of the script engine: calling a script routine, compiling a large script.
#include "script/engine/scriptengine.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace kivo::script;

// Times the script engine from the host's side: calls into compiled procedures, and the compiling
// of a long program. The two call benchmarks compile the script below and run its main block once,
// then call one procedure by name over and over on the same engine. The compile benchmark
// generates its source once and gives each pass a new engine.
const char *eventScript = R"(
var
  messages: Integer;
  last: string;

procedure onMessage(ServWin: LongInt; Channel, User, Msg: String);
begin
  messages := messages + 1;
end;

procedure onNotice(Channel, User, Address, Msg: String);
begin
  if Length(Msg) > 0 then
    last := User;
end;

begin
end.
)";

// One call of a script procedure with four string arguments, as the client raises its events.
void BM_HostCallFourStrings(benchmark::State &state)
{
    Engine engine;
    engine.setScript(eventScript, "bench.ps");
    if (!engine.compile() || !engine.runMain()) {
        state.SkipWithError("compile failed");
        return;
    }
    // Built outside the loop, so making the strings is not timed. The order is that of onNotice:
    // Channel, User, Address, Msg. Msg is not empty, so the branch that assigns last is taken.
    const std::vector<Variant> args = {Variant("#kivo"), Variant("bob"), Variant("bob@example.org"),
                                       Variant("hello there, how are you today?")};
    for (auto _ : state) {
        bool ok = engine.call("onNotice", args);
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_HostCallFourStrings);

// The same with the handle and three strings of onMessage.
void BM_HostCallOnMessage(benchmark::State &state)
{
    Engine engine;
    engine.setScript(eventScript, "bench.ps");
    if (!engine.compile() || !engine.runMain()) {
        state.SkipWithError("compile failed");
        return;
    }
    // The integer is passed for ServWin, the strings for Channel, User and Msg.
    const std::vector<Variant> args = {Variant(int64_t(1234)), Variant("#kivo"), Variant("bob"),
                                       Variant("hello there")};
    for (auto _ : state) {
        bool ok = engine.call("onMessage", args);
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_HostCallOnMessage);

// A generated script of 10,000 lines: routines with locals, loops, conditions, string work.
std::string generatedScript(int lines)
{
    std::string s = "program Generated;\nvar\n  total: Integer;\n  text: string;\n";
    int n = 0;
    int count = 0;
    // Each routine is 15 lines, its blank one included. For 10000 lines the loop ends at count
    // 9990 with 666 routines.
    while (count + 15 < lines) {
        std::string k = std::to_string(n++);
        s += "function Work" + k +
             "(a, b: Integer; const s: string): Integer;\n"
             "var\n  i, acc: Integer;\n  t: string;\n"
             "begin\n"
             "  acc := 0;\n"
             "  for i := a to b do\n"
             "    if i mod 3 = 0 then\n"
             "      acc := acc + i * 2\n"
             "    else\n"
             "      acc := acc - 1;\n"
             "  t := s + IntToStr(acc) + Copy(s, 1, 2);\n"
             "  Result := acc + Length(t) + Pos('x', t);\n"
             "end;\n\n";
        count += 15;
    }
    s += "begin\n  total := 0;\n";
    // For 10000 lines, eight calls, Work0 to Work7, take count from 9990 to 9998. i % n needs at
    // least one routine, so lines must be above 15.
    for (int i = 0; count < lines - 2; ++i, ++count)
        s += "  total := total + Work" + std::to_string(i % n) + "(1, 10, 'abc');\n";
    s += "end.\n";
    return s;
}

void BM_Compile10000Lines(benchmark::State &state)
{
    std::string script = generatedScript(10000);
    int lines = 0;
    // Counts the real line ends, 10005 here: count leaves out the four header lines, the two that
    // open the main block and the last one.
    for (char c : script)
        lines += c == '\n';
    for (auto _ : state) {
        Engine engine;
        engine.setScript(script, "generated.ps");
        bool ok = engine.compile();
        if (!ok) {
            state.SkipWithError(engine.messages().empty() ? "compile failed"
                                                          : engine.messages()[0].toString().c_str());
            return;
        }
        benchmark::DoNotOptimize(ok);
    }
    state.counters["lines"] = lines;
}
BENCHMARK(BM_Compile10000Lines)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
