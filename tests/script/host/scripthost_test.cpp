// The script host: loading (plain, enciphered, missing, broken), includes (local and remote),
// calls for events and console words, failures and runaway scripts inside them, profile
// records and the heartbeat.
#include "script/host/scripthost.h"

#include "script/host/scriptcipher.h"
#include "scripthostfixture.h"
#include "support/qtprinters.h"
#include "support/wait.h"

#include <QFile>

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace kivo::script;
using namespace kivo::script::test;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// Runs a script host over a temporary folder with a recording console and a fake client, and
// checks what it reports. A test writes script files, has LoadScript compile them, RunUserInit run
// the main block, and then Call, CallScript or RaiseScriptEvent reach single procedures. Results
// are read back from console lines, client calls and profile records. These pile up across steps,
// so tests clear them before the step they want to check. The fixture's load() both runs the
// script and empties the console, so tests about load messages call LoadScript directly.
class Host : public ::testing::Test
{
protected:
    HostFixture f;
};

TEST_F(Host, LoadsPlainScriptAndRunsItsMainBlock)
{
    f.writeScript(s("boot.ps"), "begin\r\n  writecon('hello from boot');\r\nend.\r\n");
    // The name carries no extension; the host finds boot.ps itself.
    ASSERT_TRUE(f.host->LoadScript(s("boot")));
    const QString file = f.scriptsFolder() + s("/boot.ps");
    // Compares the whole list, so it also shows that loading does not run the main block: 'hello
    // from boot' is absent. The three CRLF-ended lines count as 3, with no fourth for the empty
    // rest after the last break.
    EXPECT_EQ(f.consoleText(),
              (QStringList{
                  s("Loading script file: ") + file,
                  s("Script loaded [3 lines]"),
                  s("compiling"),
                  s("------------------------------------------------------ [compile results]"),
                  QString(72, u'-'),
                  s("compilation successfull"),
              }));
    // The heartbeat already runs after a successful load, before the main block has been started.
    EXPECT_TRUE(f.host->Heartbeat().isActive());
    f.console.lines.clear();
    ASSERT_TRUE(f.host->RunUserInit());
    EXPECT_EQ(f.consoleText(),
              (QStringList{s("hello from boot"), s("script user init execution completed..")}));
    // Load and run together leave one record, the one for the user init.
    ASSERT_EQ(f.host->ProfileLog().size(), 1);
    EXPECT_THAT(f.host->ProfileLog().front().toStdString(),
                HasSubstr("\"userinit: " + (f.scriptsFolder() + s("/boot")).toStdString()));
    // The snapshot holds what the script wrote during the run. The host's own completion line is
    // not in it, as the closing mark follows the greeting directly.
    EXPECT_THAT(f.host->ProfileLog().front().toStdString(),
                HasSubstr("\"-- Console Snapshot --\",\"hello from boot\",\"-- EO Console Snapshot --\""));
}

struct LoadCase
{
    const char *name;
    QByteArray ps;  // boot.ps ("": none)
    QByteArray cps; // boot.cps, written enciphered ("": none)
    // Expected result of LoadScript, and also whether the heartbeat is active afterwards.
    bool compiles;
    QStringList expectLines; // lines that must be among the console lines
};

TEST_F(Host, LoadOutcomes)
{
    const LoadCase cases[] = {
        {"missing file", "", "", false, {s("error: no such file")}},
        {"ps wins over cps",
         "begin writecon('plain') end.",
         "begin writecon('ciphered') end.",
         true,
         {s("plain")}},
        {"cps when no ps",
         "",
         "begin\nwritecon('ciphered');\nend.",
         true,
         {s("script source is ciphered."), s("Script loaded [3 lines]"), s("ciphered")}},
        {"compile error",
         "begin\n  writecon('a')\n  writecon('b');\nend.",
         "",
         false,
         {s("    -- [boot.ps line #3] -------------------"), s("      writecon('b');"),
          s("Compilation of script failed. see compile results for more details")}},
        {"compile error in a cps file shows the deciphered line",
         "",
         "begin\n  nosuchroutine(1);\nend.",
         false,
         {s("    -- [boot.cps line #2] -------------------"), s("      nosuchroutine(1);")}},
    };
    for (const LoadCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs its own folder: a boot.ps left by an earlier row would win over the
        // boot.cps of a later one.
        HostFixture g;
        if (!c.ps.isEmpty())
            g.writeScript(s("boot.ps"), c.ps);
        if (!c.cps.isEmpty()) {
            // The cipher works line by line, so the text is split first and every enciphered line
            // gets its own CRLF. Three source lines thus still load as "[3 lines]".
            QByteArray enciphered;
            for (const QByteArray &line : c.cps.split('\n'))
                enciphered += ScriptCipher::EncipherLine(line) + "\r\n";
            g.writeScript(s("boot.cps"), enciphered);
        }
        EXPECT_EQ(g.host->LoadScript(s("boot")), c.compiles);
        // Must come before the line checks, since some expected lines, such as "plain", are
        // written by the main block and not by the load.
        if (c.compiles) {
            EXPECT_TRUE(g.host->RunUserInit());
        }
        for (const QString &line : c.expectLines)
            EXPECT_THAT(g.consoleText(), Contains(line));
        EXPECT_EQ(g.host->Heartbeat().isActive(), c.compiles);
    }
}

// The loaded script saved enciphered loads and runs again as a .cps file.
TEST_F(Host, SavedEncipheredSourceLoadsAndRuns)
{
    // The text ends its message with a two-byte UTF-8 character, to show later that non-ASCII
    // bytes survive enciphering and deciphering.
    ASSERT_TRUE(f.load("procedure onQuery(ServWin: LongInt; User, Msg: string);\n"
                       "begin writecon(User + ': ' + Msg + ' \xc3\xa9'); end;\n"
                       "begin writecon('plain ran'); end.",
                       s("plain")));
    const QString file = f.scriptsFolder() + s("/secret.cps");
    ASSERT_TRUE(f.host->SaveEncipheredSource(file));
    // load() emptied the console, so the save report is the only line.
    EXPECT_EQ(f.consoleText(), QStringList{s("Wrote ciphered source: ") + file});
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    // A routine name from the source must not be readable in the saved file.
    EXPECT_FALSE(bytes.contains("writecon"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));

    f.console.lines.clear();
    // Only secret.cps exists under this name, so the load has to take the enciphered file.
    ASSERT_TRUE(f.host->LoadScript(s("secret")));
    ASSERT_TRUE(f.host->RunUserInit());
    EXPECT_THAT(f.consoleText(), Contains(s("script source is ciphered.")));
    EXPECT_THAT(f.consoleText(), Contains(s("plain ran")));
    f.console.lines.clear();
    f.host->RaiseScriptEvent(s("onQuery"), {f.handle(f.server), s("bob"), s("hi")}, true);
    // Compares raw bytes, not decoded text, so a character changed on the way through the cipher
    // would show up.
    EXPECT_EQ(f.console.lines, QList<QByteArray>{"bob: hi \xc3\xa9"});
}

// The menu's check runs on a thread of its own: the call returns at once with the status line
// set, one check runs at a time, and the console lines follow when it is done.
TEST_F(Host, Crc32OfAFileOnTheConsole)
{
    f.writeScript(s("check.txt"), "123456789");
    f.host->ComputeCrc32(f.scriptsFolder() + s("/none.txt"));
    EXPECT_EQ(f.consoleText(), QStringList{s("Unable to open file for CRC32 check.")});
    EXPECT_FALSE(f.host->Crc32Running());
    f.console.lines.clear();

    f.host->ComputeCrc32(f.scriptsFolder() + s("/check.txt"));
    EXPECT_TRUE(f.host->Crc32Running());
    EXPECT_EQ(f.client.panels[4], s("Computing CRC32.. Please wait.."));
    EXPECT_EQ(f.consoleText(), QStringList()); // the result comes once the thread is done
    f.host->ComputeCrc32(f.scriptsFolder() + s("/check.txt"));
    EXPECT_EQ(f.consoleText(), QStringList{s("A CRC32 check is running already (") + f.scriptsFolder() +
                                           s("/check.txt); try again when it is done.")});
    f.console.lines.clear();
    ASSERT_TRUE(kivo::test::waitUntil([&] { return !f.host->Crc32Running(); }));
    EXPECT_EQ(f.consoleText(), (QStringList{s("Checksum of file: ") + f.scriptsFolder() + s("/check.txt"),
                                            s("equals [CBF43926]")}));
    EXPECT_EQ(f.client.panels[4], s("..."));
}

// A large file: the status line counts up while the thread reads, and the sum is the whole
// file's; a host destroyed in the middle of a check stops it.
TEST_F(Host, Crc32OfALargeFileShowsItsProgress)
{
    const QString path = f.dir.path() + s("/large.bin");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray block(1 << 20, 'k');
        for (int k = 0; k < 64; ++k)
            file.write(block);
    }
    f.host->ComputeCrc32(path);
    ASSERT_TRUE(kivo::test::waitUntil([&] { return !f.host->Crc32Running(); }));
    EXPECT_EQ(f.consoleText().back(), s("equals [") + Crc32::File(path) + u']');
    EXPECT_TRUE(std::any_of(f.client.statusChanges.begin(), f.client.statusChanges.end(),
                            [](const QString &c) {
                                return c.startsWith(s("4: crc32file: computing crc32 [")) &&
                                       c.endsWith(s("%]"));
                            }))
        << f.client.statusChanges.join(u'|').toStdString();
    EXPECT_EQ(f.client.statusChanges.back(), s("4: ..."));

    HostFixture g;
    g.host->ComputeCrc32(path);
    g.host.reset();
}

TEST_F(Host, CompileErrorsFillTheCompilerMessageList)
{
    // x is not declared, and it stands on the second line; rows count from 1, hence Row 2 below.
    f.writeScript(s("boot.ps"), "begin\n  x := 1;\nend.");
    EXPECT_FALSE(f.host->LoadScript(s("boot")));
    // Stops the test here when there are no rows, because front() on an empty vector is undefined.
    ASSERT_FALSE(f.client.compilerRows.empty());
    EXPECT_EQ(f.client.compilerRows.front().FileName, s("boot.ps"));
    EXPECT_EQ(f.client.compilerRows.front().Row, 2);
    EXPECT_THAT(f.client.compilerRows.front().Message.toStdString(), HasSubstr("x"));
}

TEST_F(Host, AbsoluteNamesAndFolderNames)
{
    QTemporaryDir other;
    // Written by hand because writeScript only writes into the scripts folder.
    QFile file(other.filePath(s("my.ps")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("begin writecon('absolute') end.");
    // Closing flushes the text to disk before the host reads the file.
    file.close();
    EXPECT_TRUE(f.host->LoadScript(other.filePath(s("my"))));
    EXPECT_EQ(f.host->ScriptBase(), other.filePath(s("my")));
    // The same base name now exists in both folders. A bare name must resolve to the scripts
    // folder, even though the absolute one was loaded last.
    f.writeScript(s("my.ps"), "begin end.");
    EXPECT_TRUE(f.host->LoadScript(s("my")));
    EXPECT_EQ(f.host->ScriptBase(), f.scriptsFolder() + s("/my"));
}

TEST_F(Host, IncludesLocalMissingAndRemote)
{
    f.writeScript(s("common.inc"), "procedure hello; begin writecon('included') end;");
    // An included .cps file is deciphered like a main script, so its procedure can be called by
    // name.
    QByteArray enciphered = ScriptCipher::EncipherLine("procedure secret; begin writecon('deciphered') end;");
    f.writeScript(s("secret.cps"), enciphered + "\r\n");
    // Succeeds in spite of missing.inc: an include that is not found does not by itself fail the
    // compilation.
    ASSERT_TRUE(f.load("{$I common.inc}\n{$I secret.cps}\n{$I missing.inc}\nbegin hello; secret; end."));
    EXPECT_TRUE(f.host->Call(s("hello"), {}));
    EXPECT_TRUE(f.host->Call(s("secret"), {}));
    // Holds one line per Call above; what the main block wrote was already cleared by load().
    EXPECT_EQ(f.consoleText(), (QStringList{s("included"), s("deciphered")}));

    f.console.lines.clear();
    // Loaded directly this time, since load() would wipe the message about the missing include.
    f.writeScript(s("boot.ps"), "{$I missing.inc}\nbegin end.");
    EXPECT_TRUE(f.host->LoadScript(s("boot")));
    EXPECT_THAT(f.consoleText(),
                Contains(s("Script file for inclusion not found: ") + f.scriptsFolder() + s("/missing.inc")));
}

// Script text from the network is only compiled after the user said yes to its address.
TEST_F(Host, RemoteIncludesNeedTheUsersConsent)
{
    f.writeScript(s("boot.ps"), "{$I http://127.0.0.1:1/lib.inc}\nbegin remote; end.");
    // The fake client hands out this body from FetchHttp, so no connection is made.
    f.client.httpBody = QByteArray("procedure remote; begin writecon('from the net') end;");

    f.client.answerYes = false;
    EXPECT_FALSE(f.host->LoadScript(s("boot"))); // the include is empty: `remote` is unknown
    EXPECT_EQ(f.client.asked.size(), 1);
    EXPECT_THAT(f.client.asked.front().toStdString(), HasSubstr("http://127.0.0.1:1/lib.inc"));
    // After a No the address is not fetched at all, as opposed to being fetched and thrown away.
    EXPECT_THAT(f.client.calls, Not(Contains(s("FetchHttp(http://127.0.0.1:1/lib.inc)"))));
    EXPECT_THAT(f.consoleText(),
                Contains(s("remote script for inclusion not found: http://127.0.0.1:1/lib.inc")));

    // The earlier No must not stick: the same host is given the same address again and now accepts
    // it.
    f.client.answerYes = true;
    f.console.lines.clear();
    ASSERT_TRUE(f.host->LoadScript(s("boot")));
    EXPECT_THAT(f.client.calls, Contains(s("FetchHttp(http://127.0.0.1:1/lib.inc)")));
    EXPECT_THAT(f.consoleText(), Contains(s("Remotely loaded 1 line(s) using HTTP..")));
    EXPECT_TRUE(f.host->RunUserInit());
    EXPECT_THAT(f.consoleText(), Contains(s("from the net")));

    // With no body the fetch itself fails. Consent is still given, yet the script sees the same as
    // after a refusal: an empty include and an unknown `remote`.
    f.client.httpBody.reset();
    f.console.lines.clear();
    EXPECT_FALSE(f.host->LoadScript(s("boot")));
    EXPECT_THAT(f.consoleText(),
                Contains(s("remote script for inclusion not found: http://127.0.0.1:1/lib.inc")));
}

// The remote includes are asked about and fetched before the compile, without waiting: the
// load returns, and the script compiles (and its main block runs, when that was asked for) once
// the last one has arrived. An include the compiler would not read (in a comment, in a part
// left out) is not asked about; one named inside a local include is.
TEST_F(Host, RemoteIncludesArriveWithoutHoldingTheLoad)
{
    f.writeScript(s("lib.inc"), "{$I http://127.0.0.1:1/b.inc}");
    f.writeScript(s("boot.ps"), "{$I https://127.0.0.1:1/a.inc}\n{$I lib.inc}\n"
                                "// {$I https://127.0.0.1:1/commented.inc}\n"
                                "{$IFDEF NOTDEFINED}{$I https://127.0.0.1:1/leftout.inc}{$ENDIF}\n"
                                "begin remote; end.");
    f.client.answerYes = true;
    f.client.deferFetches = true;
    f.client.httpBody = QByteArray("procedure remote; begin writecon('from the net') end;");
    EXPECT_FALSE(f.host->LoadScript(s("boot")));
    EXPECT_TRUE(f.host->LoadWaits());
    ASSERT_EQ(f.client.asked.size(), 2);
    EXPECT_THAT(f.client.asked[0].toStdString(), HasSubstr("https://127.0.0.1:1/a.inc"));
    EXPECT_THAT(f.client.asked[0].toStdString(), Not(HasSubstr("not protected")));
    EXPECT_THAT(f.client.asked[1].toStdString(), HasSubstr("http://127.0.0.1:1/b.inc"));
    EXPECT_THAT(f.client.asked[1].toStdString(), HasSubstr("The address is not protected (http)"));
    EXPECT_THAT(f.consoleText(),
                Contains(s("downloading remote script from https source: https://127.0.0.1:1/a.inc")));
    EXPECT_THAT(
        f.consoleText(),
        Contains(s("waiting for 2 remote include(s): the script is compiled when they have arrived")));
    EXPECT_THAT(f.consoleText(), Not(Contains(s("compiling"))));
    EXPECT_FALSE(f.host->RunUserInit()); // runs once the script has compiled
    ASSERT_EQ(f.client.openFetches.size(), 2);
    f.client.openFetches.takeFirst()();
    f.client.httpBody.reset(); // the second one fails
    f.client.openFetches.takeFirst()();
    KIVO_TRY_VERIFY(!f.host->LoadWaits());
    EXPECT_THAT(f.consoleText(), Contains(s("compilation successfull")));
    EXPECT_THAT(f.consoleText(), Contains(s("from the net")));
    EXPECT_THAT(f.consoleText(),
                Contains(s("remote include failed: http://127.0.0.1:1/b.inc: Connection refused")));
    EXPECT_THAT(f.consoleText(),
                Contains(s("remote script for inclusion not found: http://127.0.0.1:1/b.inc")));
    EXPECT_EQ(f.client.asked.size(), 2) << "asked once each";
}

// A new load forgets the fetches of the one that waited; at most MaxRemoteIncludes are fetched.
TEST_F(Host, RemoteIncludesAreBounded)
{
    QByteArray text;
    for (int i = 0; i <= ScriptHost::MaxRemoteIncludes; ++i)
        text += "{$I https://127.0.0.1:1/" + QByteArray::number(i) + ".inc}\n";
    f.writeScript(s("boot.ps"), text + "begin end.");
    f.client.answerYes = true;
    f.client.deferFetches = true;
    f.client.httpBody = QByteArray("");
    EXPECT_FALSE(f.host->LoadScript(s("boot")));
    EXPECT_EQ(f.client.openFetches.size(), ScriptHost::MaxRemoteIncludes);
    EXPECT_THAT(f.consoleText(),
                Contains(s("too many remote includes (at most 16): https://127.0.0.1:1/16.inc")));

    f.client.deferFetches = false;
    f.writeScript(s("boot.ps"), "begin end.");
    EXPECT_TRUE(f.host->LoadScript(s("boot")));
    for (const auto &fetch : std::exchange(f.client.openFetches, {}))
        fetch(); // answers for the load that was replaced: nothing happens
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.host->LoadWaits());
}

TEST_F(Host, MissingProcedureIsQuiet)
{
    ASSERT_TRUE(f.load("begin end."));
    // load() ran the main block, which leaves a record of its own; without this the empty check
    // below would fail.
    f.host->ClearProfileLog();
    f.host->RaiseScriptEvent(s("onJoin"), {s("1"), s("#c"), s("bob")}, true);
    EXPECT_FALSE(f.host->CallScript(s("MYCOMMAND"), {s("one two")}, true));
    EXPECT_TRUE(f.console.lines.isEmpty());
    EXPECT_TRUE(f.host->ProfileLog().isEmpty());

    // With ProcDebug on, the same miss that was silent above is reported in three lines.
    f.host->ProcDebug = true;
    f.host->RaiseScriptEvent(s("onJoin"), {}, true);
    EXPECT_EQ(f.consoleText(), (QStringList{s("debugproc: executing function onJoin"),
                                            s("debugproc: function was not found.. omitting"),
                                            s("Reason: Unknown procedure")}));
}

TEST_F(Host, NoScriptLoadedMeansCallsFail)
{
    EXPECT_FALSE(f.host->CallScript(s("onConnect"), {s("1")}, true));
    EXPECT_FALSE(f.host->RunUserInit());
    // A failed load leaves the host without a script, so the call after it fails as the one before
    // did.
    EXPECT_TRUE(f.host->LoadScript(s("missing")) == false);
    EXPECT_FALSE(f.host->CallScript(s("onConnect"), {s("1")}, true));
}

// The step limit is the settings' scriptsteplimit, read at every run and call: a runaway is
// stopped with a line that says how to change the limit, 0 lets a long run finish, and a value
// below 0 gives the default.
TEST(HostStepLimit, IsASettingAndTheLineSaysHowToChangeIt)
{
    const QByteArray program = "var n: Integer;\n"
                               "procedure Count;\nvar i: Integer;\nbegin\n"
                               "  for i := 1 to 300000 do n := n + 1;\n  writecon('counted');\nend;\n"
                               "begin\n  Count;\nend.";
    const struct
    {
        const char *name;
        int setting;
        QStringList console; // of the main block, then of a call of Count
    } cases[] = {
        {"stopped",
         100'000,
         {s("Error while executing script: boot.ps(9:3): Step limit exceeded"),
          s("The main block was stopped after 100000 steps; \"/OPTION SCRIPTSTEPS <steps>\" sets the limit, "
            "0 "
            "for none"),
          s("[Execute Error]: KSI: Count ran too long and was stopped (Step limit exceeded) after 100000 "
            "steps; "
            "\"/OPTION SCRIPTSTEPS <steps>\" sets the limit, 0 for none")}},
        {"no limit", 0, {s("counted"), s("counted")}},
        {"default", -1, {s("counted"), s("counted")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HostFixture g;
        g.config.scriptsteplimit = c.setting;
        g.writeScript(s("boot.ps"), program);
        ASSERT_TRUE(g.host->LoadScript(s("boot")));
        g.console.lines.clear();
        g.host->RunUserInit();
        g.host->Call(s("Count"), {});
        QStringList lines = g.consoleText();
        lines.removeAll(s("script user init execution completed.."));
        EXPECT_EQ(lines, c.console);
    }
    HostFixture g;
    g.config.scriptsteplimit = -5;
    EXPECT_EQ(g.host->StepLimit(), ScriptHost::DefaultStepLimit);
    g.config.scriptsteplimit = 7;
    EXPECT_EQ(g.host->StepLimit(), 7u);
    g.host->SetStepLimit(9); // a test's own limit wins
    EXPECT_EQ(g.host->StepLimit(), 9u);
}

struct FailureCase
{
    const char *name;
    // Put into the branch of onMessage that runs when Msg is 'fail', ahead of the counter.
    const char *body;    // of onMessage
    // Only the start of the line is compared; the rest is not pinned down.
    const char *console; // the host's line about it
};

// A failing event handler gives one console line and a failure record; the next event is
// handled as usual.
TEST_F(Host, FailingEventHandlersLeaveTheClientGoing)
{
    const FailureCase cases[] = {
        {"runtime error", "i := 0; i := 10 div i;", "[Execute Error]: KSI: onMessage failed: "},
        {"exception raised by the script", "raise Exception.Create('boom');",
         "[Execute Error]: KSI: onMessage failed: "},
        {"runaway loop", "while True do i := i + 1;",
         "[Execute Error]: KSI: onMessage ran too long and was stopped ("},
    };
    for (const FailureCase &c : cases) {
        SCOPED_TRACE(c.name);
        HostFixture g;
        // Ends the `while True` loop after a bounded number of steps, so the runaway case finishes
        // quickly.
        g.host->SetStepLimit(200'000);
        ASSERT_TRUE(g.load(QByteArray("var count: Integer;\n"
                                      "procedure onMessage(ServWin: LongInt; Channel, User, Msg: string);\n"
                                      "var i: Integer;\n"
                                      "begin\n  i := 0;\n  if Msg = 'fail' then begin ") +
                           c.body +
                           " end;\n  count := count + 1;\n  writecon('handled ' + IntToStr(count));\nend;\n"
                           "begin end."));
        g.host->ClearProfileLog();
        g.host->RaiseScriptEvent(s("onMessage"), {g.handle(g.server), s("#c"), s("bob"), s("fail")}, true);
        // Exactly one line also proves that the handler was left at the failure, since otherwise
        // "handled" would follow.
        ASSERT_EQ(g.console.lines.size(), 1) << g.consoleText().join(u'\n').toStdString();
        EXPECT_THAT(g.consoleText().front().toStdString(), ::testing::StartsWith(c.console));
        ASSERT_EQ(g.host->ProfileLog().size(), 1);
        EXPECT_THAT(g.host->ProfileLog().front().toStdString(),
                    HasSubstr("\"Function Failed\",\"Fail reason:\""));

        g.console.lines.clear();
        g.host->RaiseScriptEvent(s("onMessage"), {g.handle(g.server), s("#c"), s("bob"), s("hi")}, true);
        // The failed call stopped before `count := count + 1`, so count is still 0 and this call
        // makes it 1.
        EXPECT_EQ(g.consoleText(), QStringList{s("handled 1")});
    }
}

TEST_F(Host, ProfileRecordsKeepTheNewest250)
{
    ASSERT_TRUE(f.load("procedure onTick(n: string); begin end;\n"
                       "procedure twoLines; begin writecon('one'); writecon('two'); end;\nbegin end."));
    f.host->ClearProfileLog();
    // One call more than the 250 records kept: the record of call 1 drops out, leaving 2 at the
    // front and 251 at the back.
    for (int k = 1; k <= 251; ++k) {
        // The fixture's clock returns this value, which stamps each record with its call number.
        // It stands still during the call, hence 0 milli-seconds.
        f.ticks = k;
        f.host->CallScript(s("onTick"), {QString::number(k)}, true);
    }
    const QStringList log = f.host->ProfileLog();
    ASSERT_EQ(log.size(), ScriptHost::MaxProfileRecords);
    // The closing quote matters: without it, 2 would also match 20 or 200.
    EXPECT_THAT(log.front().toStdString(), HasSubstr("\"TimeStamp @ start: 2\""));
    EXPECT_THAT(log.back().toStdString(), HasSubstr("\"TimeStamp @ start: 251\""));
    // The time of day is copied from the record itself, so only the rest of the text is compared.
    EXPECT_EQ(log.back(),
              s("00:00:00,onTick,\"Function succeeded.\",\"Function details:\",\"TimeStamp @ start: 251\","
                "\"TimeStamp @ finish: 251\",\"Function execution time: 0 milli-seconds.\"")
                  .replace(s("00:00:00"), log.back().left(8)));

    // One and two stand unquoted in the snapshot, unlike 'hello from boot', which contains spaces.
    f.host->CallScript(s("twoLines"), {}, true);
    EXPECT_TRUE(f.host->ProfileLog().back().endsWith(
        s(",\"-- Console Snapshot --\",one,two,\"-- EO Console Snapshot --\"")));
}

// A script cannot replace itself while it runs; it may call into itself (a console word, a
// timer) as a nested call.
TEST_F(Host, LoadingFromInsideARunningScriptIsRefused)
{
    ASSERT_TRUE(f.load("procedure reload; begin SendCMD('RUNSCRIPT other'); end;\nbegin end."));
    f.client.calls.clear();
    // The fake client does not run console words; ask the host directly while a call runs.
    f.host->ScriptEngine().registerFunction("procedure hostload;", [&](kivo::script::NativeArgs &) {
        // Runs in the middle of the script's call to hostload. No file named other exists, but the
        // console shows the refusal and no "no such file", so the host refuses before looking for
        // it.
        EXPECT_FALSE(f.host->LoadScript(s("other")));
        EXPECT_FALSE(f.host->RunUserInit());
        return kivo::script::Variant();
    });
    // Written and loaded after hostload is registered, because the compiler must know the routine
    // to accept the call.
    f.writeScript(s("boot.ps"), "procedure go; begin hostload; writecon('still here'); end;\nbegin end.");
    ASSERT_TRUE(f.host->LoadScript(s("boot")));
    f.console.lines.clear();
    // The refusals do not end the running call: it returns true and reaches 'still here'.
    EXPECT_TRUE(f.host->Call(s("go"), {}));
    EXPECT_EQ(f.consoleText(),
              (QStringList{s("[Execute Error]: KSI: a script cannot load a script while it runs (other)"),
                           s("[Execute Error]: KSI: a script cannot start a script while it runs"),
                           s("still here")}));
}

TEST_F(Host, TextResultsForCtcp)
{
    ASSERT_TRUE(f.load("function onCTCP(ServWin: LongInt; User, Channel, Command, Args: string): string;\n"
                       "begin if Command = 'VERSION' then Result := 'my script 1.0'; end;\nbegin end."));
    EXPECT_EQ(f.host->CallScriptForText(s("onCTCP"),
                                        {f.handle(f.server), s("bob"), QString(), s("VERSION"), QString()}),
              s("my script 1.0"));
    // The script never sets Result for PING, which gives an empty text. Qt treats null and empty
    // strings as equal here.
    EXPECT_EQ(
        f.host->CallScriptForText(s("onCTCP"), {f.handle(f.server), s("bob"), QString(), s("PING"), s("1")}),
        QString());
}

TEST_F(Host, HeartbeatRaisesTimersAndCarriesOutTimedSends)
{
    // Queues two sends with no delay, the second to a handle that belongs to no window, and a
    // timer that comes due only on the second tick.
    ASSERT_TRUE(f.load("procedure onTimer_beat; begin writecon('beat'); end;\n"
                       "begin\n  EnableTimer('beat', 200);\n"
                       "  TimedSendMsg(" +
                       f.handle(f.server).toUtf8() +
                       ", '#c', 'later', 0);\n"
                       "  TimedSendRaw(999, 'PING x', 0);\nend."));
    f.client.calls.clear();
    // Ticks are made by hand, so the test does not wait on real time.
    f.host->HeartbeatTick();
    EXPECT_EQ(f.consoleText(), QStringList());
    // The first tick carries out only the first send: the text is queued for the server and then
    // shown as the user's own.
    EXPECT_EQ(f.client.calls, (QStringList{s("QueueSend(") + f.handle(f.server) + s(", 2, #c, later)"),
                                           s("ShowOwnText(") + f.handle(f.server) + s(", 2, #c, later)")}));
    f.host->HeartbeatTick();
    // The timer's handler runs before the second send, whose unknown handle gives an error line
    // instead of a client call.
    EXPECT_EQ(f.consoleText(), (QStringList{s("beat"), s("[Execute Error]: KSI: Window handle is void.")}));
}

TEST_F(Host, LoadingAScriptStopsItsTimers)
{
    ASSERT_TRUE(f.load("begin EnableTimer('t', 100); end."));
    f.writeScript(s("none.ps"), "");
    // The result is not looked at; what counts is the state of the old script's timers after the
    // load.
    f.host->LoadScript(s("none"));
    // Holds whether the host drops the old timers or keeps them switched off.
    for (const auto &timer : f.host->Timers().Timers())
        EXPECT_FALSE(timer.Enabled);
}

} // namespace
