// Threaded script calls: events run on the script call thread one at a time, in the order they
// were raised, while the event loop goes on; whatever they ask of the client runs on the
// user-interface thread; calls whose result is used, loads and the host's end wait for them.
#include "script/host/scripthost.h"

#include "scripthostfixture.h"
#include "support/qtprinters.h"
#include "support/wait.h"

#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace kivo::script;
using namespace kivo::script::test;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// The text of the message picks what onMessage does. 'wait' loops over a host routine and ends
// when the test allows it, while 'spin' never calls the host and can only be stopped from outside.
// 'api' uses the client and a native object, and 'fail' raises, so its end line is not written.
// The start and end lines around each call would show it if two calls ran into each other.
const QByteArray program =
    "procedure onMessage(ServWin: LongInt; Channel, User, Msg: string);\n"
    "var p: TProbe;\n"
    "begin\n"
    "  writecon('start ' + Msg);\n"
    "  if Msg = 'wait' then while KeepWaiting do ;\n"
    "  if Msg = 'spin' then while True do ;\n"
    "  if Msg = 'api' then begin\n"
    "    SendCMD('echo ' + Msg);\n"
    "    WriteText(ServWin, 'text');\n"
    "    p := TProbe.Create;\n"
    "    p.Touch;\n"
    "    p.Value := p.Value + 1;\n"
    "    p.Free;\n"
    "  end;\n"
    "  if Msg = 'fail' then raise Exception.Create('boom');\n"
    "  writecon('end ' + Msg);\n"
    "end;\n"
    "function onCTCP(ServWin: LongInt; User, Channel, Command, Args: string): string;\n"
    "begin writecon('ctcp ' + Command); Result := 'reply ' + Command; end;\n"
    "function onScriptVersion: string; begin writecon('version'); Result := 'v1'; end;\n"
    "procedure echo(Param: string); begin writecon('echo ' + Param); end;\n"
    "begin end.\n";

// Host routines of the test: KeepWaiting (true until `released`) and the class TProbe, each
// counting the calls that did not run on the user-interface thread.
struct Probes
{
    // A plain bool is enough because KeepWaiting reads it on the user-interface thread, the same
    // thread on which the tests set it.
    bool released = false;
    // Tests wait for this to rise above 0 to know that the script has entered its loop.
    int waits = 0;
    int touches = 0;
    // Atomic, because it is raised exactly when a call runs on the wrong thread.
    std::atomic<int> offUiThread{0};

    struct Probe : NativeObject
    {
        int value = 0;
    };

    // Called by each TProbe routine, so touches counts constructor, method and property calls
    // alike; KeepWaiting counts into waits instead.
    void note()
    {
        if (!onUiThread())
            ++offUiThread;
        ++touches;
    }
    // The callbacks keep this, so a Probes object has to outlive the host whose engine it
    // registers with.
    void Register(Engine &engine)
    {
        engine.registerClass("TListBox");
        engine.registerFunction("function KeepWaiting: Boolean", [this](NativeArgs &) {
            if (!onUiThread())
                ++offUiThread;
            ++waits;
            return Variant(!released);
        });
        engine.registerClass("TProbe")
            .constructor("constructor Create;",
                         [this](NativeArgs &) {
                             note();
                             return std::make_shared<Probe>();
                         })
            .method("procedure Touch;",
                    [this](NativeObject *, NativeArgs &) {
                        note();
                        return Variant();
                    })
            .property(
                "property Value: Integer;",
                [this](NativeObject *self, NativeArgs &) {
                    note();
                    // The cast holds because the constructor above is the only source of TProbe
                    // objects and it always makes a Probe.
                    return Variant(static_cast<Probe *>(self)->value);
                },
                [this](NativeObject *self, NativeArgs &, const Variant &v) {
                    note();
                    static_cast<Probe *>(self)->value = int(v.toInt());
                });
    }
};

class Threaded : public ::testing::Test
{
protected:
    // Declared before f so that it is destroyed after it: the host in f may still call into probes
    // while it shuts down.
    Probes probes;
    HostFixture f{[this](ScriptHost &, Engine &engine) { probes.Register(engine); }};

    void SetUp() override
    {
        // The option is set before the program is loaded, so the script is loaded with threading
        // already on.
        f.config.threadedScripts = true;
        ASSERT_TRUE(f.load(program));
    }
    // The arguments are strings in the order of onMessage's parameters: window handle, channel,
    // user and message. The last argument lets the host run the event on the script call thread.
    void raise(const char *msg)
    {
        f.host->RaiseScriptEvent(s("onMessage"), {f.handle(f.server), s("#c"), s("bob"), s(msg)}, true);
    }
    bool consoleHas(const QString &line) const { return f.consoleText().contains(line); }
};

TEST_F(Threaded, CallsRunOneAtATimeInRaisedOrderWhileTheEventLoopRuns)
{
    // The script loops until the timer has ticked 20 times after the loop began: it ends only if
    // the event loop runs meanwhile.
    int ticks = 0;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // Ticks count only once the script is in its loop, so ticks from before cannot end it
        // early.
        if (probes.waits > 0 && ++ticks == 20)
            probes.released = true;
    });
    raise("wait");
    raise("one");
    raise("two");
    // Nothing ran here: every console line of a threaded call is handed over to this thread.
    EXPECT_EQ(f.consoleText(), QStringList());
    // Started only after the console check above, as the timer can't fire until the event loop
    // runs.
    timer.start();
    KIVO_TRY_VERIFY(f.host->ThreadedCallsIdle());
    EXPECT_EQ(f.consoleText(), (QStringList{s("start wait"), s("end wait"), s("start one"), s("end one"),
                                            s("start two"), s("end two")}));
    // Ticks may pass 20, because the timer goes on until the wait above sees that all calls are
    // done.
    EXPECT_GE(ticks, 20);
    // More than one round of the loop was handed over to this thread, so the script and the event
    // loop really took turns.
    EXPECT_GT(probes.waits, 1);
    EXPECT_FALSE(f.host->ScriptThreadBusy());
}

TEST_F(Threaded, WhatTheScriptAsksOfTheClientRunsOnTheUserInterfaceThread)
{
    // SendCMD runs a console word that calls the script again: a call nested into the threaded one.
    f.client.onConsoleCommand = [this](const QString &) {
        f.host->CallScript(s("echo"), {s("nested")}, false);
    };
    raise("api");
    KIVO_TRY_VERIFY(f.host->ThreadedCallsIdle());
    EXPECT_EQ(f.consoleText(), (QStringList{s("start api"), s("echo nested"), s("end api")}));
    // The script passed 'echo api'; SendCMD puts the slash in front.
    EXPECT_THAT(f.client.calls, Contains(s("ExecuteConsoleCommand(/echo api)")));
    EXPECT_THAT(f.client.calls, Contains(s("WriteText(") + f.handle(f.server) + s(", text)")));
    EXPECT_EQ(probes.touches, 4); // constructor, method, property read and write
    EXPECT_EQ(probes.offUiThread, 0);
    EXPECT_EQ(f.client.offUiThread, 0);
    EXPECT_EQ(f.console.offUiThread, 0);
    ASSERT_FALSE(f.host->ProfileLog().isEmpty());
    // The profile log names the function and its outcome for threaded calls too.
    EXPECT_THAT(f.host->ProfileLog().back().toStdString(), HasSubstr(",onMessage,\"Function succeeded.\","));
}

TEST_F(Threaded, CallsWhoseResultIsUsedRunAtOnce)
{
    struct Case
    {
        const char *name;
        std::function<QString(HostFixture &)> call;
        QString result;
        QString line;
    };
    // The last two cases pass true, which allows threading, but events with a result are run
    // directly anyway. Writing oNcTcP shows that this choice does not depend on upper and lower
    // case.
    const Case cases[] = {
        {"onCTCP for its reply",
         [](HostFixture &g) {
             return g.host->CallScriptForText(
                 s("onCTCP"), {g.handle(g.server), s("bob"), QString(), s("VERSION"), QString()});
         },
         s("reply VERSION"), s("ctcp VERSION")},
        {"onCTCP raised as if it could thread",
         [](HostFixture &g) {
             g.host->RaiseScriptEvent(s("oNcTcP"),
                                      {g.handle(g.server), s("bob"), QString(), s("PING"), s("1")}, true);
             return QString();
         },
         QString(), s("ctcp PING")},
        {"onScriptVersion raised as if it could thread",
         [](HostFixture &g) {
             g.host->RaiseScriptEvent(s("onScriptVersion"), {}, true);
             return QString();
         },
         QString(), s("version")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        f.console.lines.clear();
        EXPECT_EQ(c.call(f), c.result);
        // No event loop runs between the call and this check, so the line can only be there if the
        // function finished before the call returned.
        EXPECT_EQ(f.consoleText(), QStringList{c.line});
    }
}

TEST_F(Threaded, ProcedureDebuggingReportsAFailedThreadedCall)
{
    struct Case
    {
        const char *name;
        const char *event;
        QStringList arguments;
        const char *reason; // part of the reason line
    };
    // The first name does not exist in the program; the second exists but raises 'boom' when the
    // message is 'fail'.
    const Case cases[] = {
        {"missing function", "onNoSuch", {}, "SCriptThreadEngine:: Reason: Unknown procedure"},
        {"function that raises", "onMessage", {s("1"), s("#c"), s("bob"), s("fail")}, "boom"},
    };
    f.host->ProcDebug = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        f.console.lines.clear();
        f.host->RaiseScriptEvent(s(c.event), c.arguments, true);
        // Only the debugging line is written at once by the raising thread. What the threaded call
        // reports arrives later, when the event loop carries it over.
        EXPECT_EQ(f.consoleText(), QStringList{s("debugproc: executing function ") + s(c.event)});
        // Both failures are announced with this same line, even the one where the function was
        // found and raised. Only the reason line after it tells them apart.
        const QString found = s("ScriptThreadEngine:: Function not found (") + s(c.event) + u')';
        KIVO_TRY_VERIFY(consoleHas(found));
        KIVO_TRY_VERIFY(f.host->ThreadedCallsIdle());
        const QStringList lines = f.consoleText();
        // The position is looked up because the failing function has already written 'start fail'
        // before its report. The reason has to be the very next line.
        const qsizetype at = lines.indexOf(found);
        ASSERT_LT(at + 1, lines.size());
        EXPECT_THAT(lines.at(at + 1).toStdString(), ::testing::StartsWith("SCriptThreadEngine:: Reason: "));
        EXPECT_THAT(lines.at(at + 1).toStdString(), HasSubstr(c.reason));
    }
}

TEST_F(Threaded, CallsOnThisThreadWaitForTheThreadedCallWithoutDeadlock)
{
    struct Case
    {
        const char *name;
        std::function<void(HostFixture &)> call;
        QString line;
    };
    // The cases cover three ways into the script from this thread: a call for a result, a plain
    // call and the user-init run.
    const Case cases[] = {
        {"onCTCP",
         [](HostFixture &g) {
             EXPECT_EQ(
                 g.host->CallScriptForText(s("onCTCP"), {s("1"), s("bob"), QString(), s("TIME"), QString()}),
                 s("reply TIME"));
         },
         s("ctcp TIME")},
        {"console word",
         [](HostFixture &g) { EXPECT_TRUE(g.host->CallScript(s("echo"), {s("word")}, false)); },
         s("echo word")},
        {"user-init run", [](HostFixture &g) { EXPECT_TRUE(g.host->RunUserInit()); },
         s("script user init execution completed..")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one host, so the loop has to be armed again; with released still true,
        // 'wait' would end at once.
        probes.released = false;
        probes.waits = 0;
        f.console.lines.clear();
        raise("wait");
        // The threaded call now loops on a routine that only this thread can carry out.
        KIVO_TRY_VERIFY(probes.waits > 0);
        EXPECT_TRUE(f.host->ScriptThreadBusy());
        probes.released = true; // seen by the loop once this thread carries out its next hand-over
        // The call has to carry out the script thread's hand-overs while it waits for it. If it
        // merely blocked, the script would wait for KeepWaiting and this thread for the script,
        // and neither would go on.
        c.call(f);
        // The threaded call ends first and only then does the direct call write its line, so the
        // two never run at the same time.
        EXPECT_EQ(f.consoleText(), (QStringList{s("start wait"), s("end wait"), c.line}));
        EXPECT_TRUE(f.host->ThreadedCallsIdle());
    }
}

TEST_F(Threaded, LoadingAScriptWaitsForTheRunningCallAndForgetsQueuedOnes)
{
    raise("wait");
    raise("queued");
    KIVO_TRY_VERIFY(probes.waits > 0);
    // Set before the load, so that the running call can finish while LoadScript waits for it.
    probes.released = true;
    f.writeScript(s("other.ps"), "procedure onMessage(ServWin: LongInt; Channel, User, Msg: string);\n"
                                 "begin writecon('new ' + Msg); end;\nbegin end.\n");
    ASSERT_TRUE(f.host->LoadScript(s("other")));
    const QStringList lines = f.consoleText();
    ASSERT_GE(lines.size(), 3);
    // The end line comes before the loading line: the old script is not replaced while one of its
    // calls is still running.
    EXPECT_EQ(lines.mid(0, 3),
              (QStringList{s("start wait"), s("end wait"),
                           s("Loading script file: ") + f.scriptsFolder() + s("/other.ps")}));
    raise("after");
    KIVO_TRY_VERIFY(consoleHas(s("new after")));
    // Calls run in raised order, so once 'new after' has appeared, a surviving 'queued' would have
    // run before it. It shows up neither from the old program nor from the new one.
    EXPECT_THAT(f.consoleText(), Not(Contains(s("start queued"))));
    EXPECT_THAT(f.consoleText(), Not(Contains(s("new queued"))));
}

TEST_F(Threaded, EventsBeyondTheQueueBoundAreDroppedWithOneConsoleLine)
{
    constexpr std::size_t limit = 50;
    f.host->SetThreadedQueueLimit(limit);
    raise("wait");
    // The first call must be running before the queue is filled; it has then left the queue and
    // does not take one of the 50 places.
    KIVO_TRY_VERIFY(probes.waits > 0);
    for (std::size_t i = 0; i < limit + 5; ++i)
        raise("queued");
    const QStringList dropped = f.consoleText().filter(s("too many threaded script calls"));
    // 55 events are raised for 50 places, so 5 are dropped, but only the first of them writes a
    // line; a flood of events does not flood the console as well.
    ASSERT_EQ(dropped.size(), 1);
    EXPECT_TRUE(dropped.front().startsWith(s("[Execute Error]: KSI: ")));
    probes.released = true;
    KIVO_TRY_VERIFY(f.host->ThreadedCallsIdle());
    // The 50 events that found a place all run to their end.
    EXPECT_EQ(f.consoleText().count(s("end queued")), qsizetype(limit));
    // Once the queue has drained, new events are taken again.
    raise("after");
    KIVO_TRY_VERIFY(consoleHas(s("end after")));
}

TEST(ThreadedHost, DestroyingTheHostStopsTheRunningCall)
{
    // The two loops need different ways to stop: 'wait' keeps handing calls to this thread, which
    // is busy destroying the host, while 'spin' runs script code without ever calling out.
    for (const char *msg : {"wait", "spin"}) {
        SCOPED_TRACE(msg);
        // Declared before the fixture so that it is still there while the host goes down.
        Probes probes;
        HostFixture g{[&](ScriptHost &, Engine &engine) { probes.Register(engine); }};
        g.config.threadedScripts = true;
        ASSERT_TRUE(g.load(program));
        g.host->RaiseScriptEvent(s("onMessage"), {g.handle(g.server), s("#c"), s("bob"), s(msg)}, true);
        g.host->RaiseScriptEvent(s("onMessage"), {g.handle(g.server), s("#c"), s("bob"), s("later")}, true);
        KIVO_TRY_VERIFY(g.consoleText().contains(s("start ") + s(msg)));
        g.host.reset(); // the loop never ends by itself
        // The console belongs to the fixture and can still be read after the host is gone. There
        // is no end line, no error line and nothing from the queued 'later' call.
        EXPECT_EQ(g.consoleText(), QStringList{s("start ") + s(msg)});
    }
}

TEST_F(Threaded, RunawayLoopIsStoppedWithAConsoleLineAndTheClientGoesOn)
{
    // The limit counts script steps, not time, so the loop ends at the same point on a slow
    // machine.
    f.host->SetStepLimit(200'000);
    raise("spin");
    KIVO_TRY_VERIFY(f.host->ThreadedCallsIdle());
    const QStringList lines = f.consoleText();
    // The start line and the error are all there is: the call was cut off in its loop and never
    // reached its end line.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.front(), s("start spin"));
    EXPECT_THAT(lines.back().toStdString(),
                ::testing::StartsWith("[Execute Error]: KSI: onMessage ran too long and was stopped ("));
    // The stopped call leaves the engine usable, first for a direct call with a result and then
    // for another threaded one.
    EXPECT_EQ(f.host->CallScriptForText(s("onCTCP"), {s("1"), s("bob"), QString(), s("PING"), QString()}),
              s("reply PING"));
    raise("one");
    KIVO_TRY_VERIFY(consoleHas(s("end one")));
}

} // namespace
