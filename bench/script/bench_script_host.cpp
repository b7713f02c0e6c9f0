// One client event through the script host and back: the server window raises onMessage, the
// script's handler answers with SendMsg, the host hands the line to the client. Compared with
// the bare engine call of the same handler (the engine's share), so the host's own cost per
// event (argument conversion, status, profile record, handle checks) shows as the difference.
#include "base/childwindow.h"
#include "base/consolesink.h"
#include "script/host/scriptclient.h"
#include "script/host/scripthost.h"
#include "settings/settings.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace kivo;
using namespace kivo::script;

const char *script = "procedure onMessage(ServWin: LongInt; Channel, User, Msg: string);\n"
                     "begin\n"
                     "  if Msg = '!hi' then SendMsg(ServWin, Channel, 'hi ' + User);\n"
                     "end;\n"
                     "begin end.\n";

class ServerWindow : public ChildWindow
{
public:
    Kind WindowKind() const override { return Kind::Server; }
    QString Caption() const override { return QStringLiteral("server"); }
};

class NullConsole : public ConsoleSink
{
public:
    void WriteLine(const QByteArray &) override {}
};

// Counts what the script sends.
class CountingClient : public ScriptClient
{
public:
    int sent = 0;
    void QueueSend(ChildWindow &, SendKind, const QByteArray &, const QByteArray &text) override
    {
        sent += int(text.size());
    }
};

void BM_HostEventToSendMsg(benchmark::State &state)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + QStringLiteral("/scripts"));
    QFile file(dir.path() + QStringLiteral("/scripts/boot.ps"));
    if (!file.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot write the script");
        return;
    }
    file.write(script);
    file.close();
    settings config;
    config.profiling = state.range(0) != 0;
    NullConsole console;
    WindowRegistry windows;
    ServerWindow server;
    windows.add(&server);
    CountingClient client;
    ScriptHost::Environment env;
    env.Console = &console;
    env.Settings = &config;
    env.Windows = &windows;
    env.Client = &client;
    env.ScriptsFolder = dir.path() + QStringLiteral("/scripts");
    env.DataFolder = dir.path();
    ScriptHost host(std::move(env));
    if (!host.LoadScript(QStringLiteral("boot")) || !host.RunUserInit()) {
        state.SkipWithError("the script did not compile");
        return;
    }
    host.Heartbeat().stop();
    const QStringList arguments{QString::number(server.Handle()), QStringLiteral("#kivo"),
                                QStringLiteral("bob"), QStringLiteral("!hi")};
    for (auto _ : state)
        host.RaiseScriptEvent(QStringLiteral("onMessage"), arguments, true);
    if (client.sent == 0)
        state.SkipWithError("nothing was sent");
}
BENCHMARK(BM_HostEventToSendMsg)->Arg(1)->Arg(0)->ArgName("profiling");

// How long the client is held by a handler that never ends before the host stops it (the
// default step limit).
void BM_RunawayHandlerStopped(benchmark::State &state)
{
    settings config;
    NullConsole console;
    ScriptHost::Environment env;
    env.Console = &console;
    env.Settings = &config;
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + QStringLiteral("/scripts"));
    QFile file(dir.path() + QStringLiteral("/scripts/boot.ps"));
    if (!file.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot write the script");
        return;
    }
    file.write("var n: Integer;\nprocedure onMessage(ServWin: LongInt; Channel, User, Msg: string);\n"
               "begin while True do n := n + 1; end;\nbegin end.\n");
    file.close();
    env.ScriptsFolder = dir.path() + QStringLiteral("/scripts");
    ScriptHost host(std::move(env));
    if (!host.LoadScript(QStringLiteral("boot")) || !host.RunUserInit()) {
        state.SkipWithError("the script did not compile");
        return;
    }
    host.Heartbeat().stop();
    for (auto _ : state) {
        const bool ok = host.CallScript(
            QStringLiteral("onMessage"),
            {QStringLiteral("1"), QStringLiteral("#c"), QStringLiteral("bob"), QStringLiteral("x")}, true);
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_RunawayHandlerStopped)->Unit(benchmark::kMillisecond)->Iterations(3);

// The engine's share: the same handler called directly, SendMsg a bare native routine.
void BM_EngineEventToSendMsg(benchmark::State &state)
{
    Engine engine;
    int sent = 0;
    engine.registerFunction("Procedure SendMsg (ServWin: LongInt; Target: String; Content: String)",
                            [&](NativeArgs &args) {
                                sent += int(args[2].toString().size());
                                return Variant();
                            });
    engine.setScript(script, "boot.ps");
    if (!engine.compile() || !engine.runMain()) {
        state.SkipWithError("the script did not compile");
        return;
    }
    const std::vector<Variant> args = {Variant("1"), Variant("#kivo"), Variant("bob"), Variant("!hi")};
    for (auto _ : state)
        engine.call("onMessage", args);
    if (sent == 0)
        state.SkipWithError("nothing was sent");
}
BENCHMARK(BM_EngineEventToSendMsg);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv); // the host's heartbeat is a QTimer
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
