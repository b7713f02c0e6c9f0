// Scripts as users of the client write them, run against the client's whole script API (recording
// stubs): the events are raised by name with variant arguments in a realistic order, and the API
// calls and results are checked.
#include "script/engine/client_api.h"
#include "script/engine/scriptengine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

using namespace kivo::script;
using namespace kivo::script::test;

// Opens in binary mode so line ends come back as stored; the log check below looks for "\r\n". A
// file that can't be opened gives an empty string, not an error.
std::string readFile(const std::filesystem::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Whether text matches pattern, where '9' stands for any digit and every other character for itself.
bool matchesDigits(const std::string &text, const std::string &pattern)
{
    // Equal lengths come first because the loop indexes both strings by the same k; a text with
    // one extra character fails here instead of matching as a prefix.
    if (text.size() != pattern.size())
        return false;
    // The cast matters where char is signed: isdigit is undefined for negative values, and the log
    // text may hold bytes above 127. With pattern "99:99", "07:45" matches and "7:045" does not,
    // because its second character is no digit.
    for (size_t k = 0; k < text.size(); ++k)
        if (pattern[k] == '9' ? !std::isdigit(static_cast<unsigned char>(text[k])) : text[k] != pattern[k])
            return false;
    return true;
}

// Skips messages of other kinds, so a warning ahead of the error is not reported as the reason.
// Gives an empty string when there is no error message.
std::string firstError(const Engine &e)
{
    for (const CompilerMessage &m : e.messages())
        if (m.kind == CompilerMessage::Kind::Error)
            return m.toString();
    return {};
}

// Builds an expected call in the form RecordingApi stores it, with all arguments as strings.
// sendMsg("#kivo", "hi") equals a recorded SendMsg with "1", "#kivo", "hi", so it fits only
// messages sent on window kServWin.
ApiCall sendMsg(const std::string &target, const std::string &text)
{
    return {"SendMsg", {std::to_string(kServWin), target, text}};
}

// The counterpart of sendMsg for a raw protocol line. The line is compared whole, including the
// colon before the trailing text.
ApiCall sendRaw(const std::string &line)
{
    return {"SendRaw", {std::to_string(kServWin), line}};
}

// Googletest makes a new fixture object for each test, so script globals, recorded calls and
// overrides do not carry over from one test to the next. Within a test they do, and many
// expectations rely on it.
class ClientScript : public ::testing::Test
{
protected:
    Engine engine;
    // The registered stubs hold a pointer to this object and look up overrides by name at the
    // moment of the call. An override may therefore be set before or after registerWith, but it
    // must be there before the script calls the routine.
    RecordingApi api;
    std::vector<std::string> includes; // names the include callback was asked for
    std::filesystem::path dir;

    void SetUp() override
    {
        // The process id and the test name keep tests that run at the same time out of each
        // other's directory.
        dir = std::filesystem::temp_directory_path() /
              ("kivo-client-scripts-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A leftover directory can exist when a process id is used again; a channel.log found in
        // it could change the line counts the log test expects.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // Bounds how long a script may run, so one that loops by mistake fails its test instead of
        // hanging the whole run. The runaway test lowers the limit further.
        engine.setStepLimit(10'000'000);
    }
    void TearDown() override
    {
        // The overload with an error code does not throw, so a file that can't be deleted does not
        // turn a passed test into a failed one.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Registers the API, compiles the script file and runs its main block.
    void load(const std::string &name)
    {
        // The API has to be registered and the include handler set before compile, which is when
        // the script's names and includes are resolved. Calls made by the main block stay recorded
        // afterwards, so a test can check them before it raises its first event.
        std::vector<std::string> failed = api.registerWith(engine);
        // The text after the assertion is evaluated only when the assertion fails, so front() is
        // reached only when the list has an entry.
        ASSERT_TRUE(failed.empty()) << failed.front();
        // The name is noted before the file is looked for, so a missing include shows up in the
        // list too. nullopt says there is no such file, which differs from an empty string for a
        // file without content.
        engine.setIncludeHandler([this](const std::string &inc) -> std::optional<std::string> {
            includes.push_back(inc);
            std::filesystem::path p = std::filesystem::path(KIVO_CLIENT_SCRIPTS_DIR) / inc;
            if (!std::filesystem::exists(p))
                return std::nullopt;
            return readFile(p);
        });
        engine.setScript(readFile(std::filesystem::path(KIVO_CLIENT_SCRIPTS_DIR) / name), name);
        ASSERT_TRUE(engine.compile()) << firstError(engine);
        ASSERT_TRUE(engine.runMain()) << engine.lastError();
    }

    // Raises an event that the script handles; returns its result.
    Variant raise(const std::string &event, const std::vector<Variant> &args)
    {
        // Uses EXPECT rather than ASSERT because googletest's ASSERT macros need a function that
        // returns void. After a failed call the test goes on with whatever result holds.
        Variant result;
        EXPECT_TRUE(engine.call(event, args, &result)) << event << ": " << engine.lastError();
        return result;
    }

    // Events the script does not define fail with "Unknown procedure" and call nothing.
    void expectUndefined(const std::vector<std::string> &events)
    {
        // Empties the record so that the final check sees only calls made by these events.
        api.takeCalls();
        for (const std::string &ev : events) {
            // The same three arguments go to each event, whatever its usual signature. The
            // expected error is the one for an unknown name, not the one for a wrong number of
            // parameters, so the name must be looked up first.
            EXPECT_FALSE(engine.call(ev, {Variant(kServWin), Variant("#kivo"), Variant("x")})) << ev;
            EXPECT_EQ(engine.lastError(), "Unknown procedure") << ev;
        }
        // Looks at the raw record instead of takeCalls, so a writecon line would fail the check as
        // well.
        EXPECT_TRUE(api.calls.empty());
    }
};

// One row of a scenario. Rows run in order against the same script, so what a row expects may
// depend on the rows above it.
struct EventCase
{
    const char *event;
    std::vector<Variant> args;
    std::vector<ApiCall> calls;       // API calls other than writecon
    std::vector<std::string> console; // writecon lines
};

// Raises each case's event and compares what the script did.
void runCases(Engine &engine, RecordingApi &api, const std::vector<EventCase> &cases)
{
    // Calls and console lines are compared as two separate lists. Their order within each list is
    // checked, but not how a writecon falls between two other calls.
    for (const EventCase &c : cases) {
        // For onMessage the fourth argument is the message text, which tells apart the many rows
        // with the same event name in a failure report.
        SCOPED_TRACE(std::string(c.event) + (c.args.size() > 3 ? " " + c.args[3].toString() : ""));
        api.takeCalls();
        Variant result;
        // ASSERT ends the run at a failed call, since later rows build on the state this one
        // should have left.
        ASSERT_TRUE(engine.call(c.event, c.args, &result)) << engine.lastError();
        std::vector<std::string> console;
        // takeCalls fills console as a side effect, so this comparison has to come before the one
        // for the console lines.
        EXPECT_EQ(api.takeCalls(&console), c.calls);
        EXPECT_EQ(console, c.console);
    }
}

// The server window handle that most events here carry as their first argument. It is recorded as
// "1".
const Variant sv = Variant(kServWin);

TEST_F(ClientScript, GreeterAnswersCommandsAndGreetsWithChannelTemplates)
{
    load("greeter.ps");
    std::vector<std::string> console;
    // The extra parentheses around the expected list are needed because the preprocessor does not
    // treat braces as grouping and would split the macro's arguments at the commas. "20" is the
    // handle the GetMainMenu stub returned, passed on by the script.
    EXPECT_EQ(api.takeCalls(&console), (std::vector<ApiCall>{
                                           {"GetMainMenu", {}},
                                           {"CreateMenuEntry", {"20", "Greeter &Stats"}},
                                           {"GetMainMenu", {}},
                                           {"EnableMenu", {"20"}},
                                       }));
    EXPECT_EQ(console, (std::vector<std::string>{"greeter loaded: 2 templates"}));

    // The rows share state. SpamBot is ignored from the start, so adding bob gives "ignoring bob
    // (2)", and bob gets no answer until he is unignored. GetNickFromCon is expected even for an
    // ignored sender, so the own-nick check comes first, and a line from "me" gets no reply. In
    // the long !calc row the result -11 needs 10/4 to count as 2: 3 * -3 - 2. Four joins are
    // greeted in all, which the statistics below report.
    runCases(
        engine, api,
        {
            {"onJoin",
             {sv, "#kivo", "alice"},
             {sendMsg("#kivo", "Hi alice, welcome to #kivo. Try !help")},
             {}},
            {"onJoin", {sv, "#Pascal", "bob"}, {sendMsg("#Pascal", "bob: begin ... end.")}, {}},
            {"onJoin", {sv, "#other", "carol"}, {sendMsg("#other", "Welcome to #other, carol!")}, {}},
            {"onJoin", {sv, "#kivo", "SpamBot"}, {}, {}},
            {"onMessage",
             {sv, "#kivo", "alice", "!calc 2+3*4"},
             {{"GetNickFromCon", {"1", ""}}, sendMsg("#kivo", "alice: 2+3*4 = 14")},
             {}},
            {"onMessage",
             {sv, "#kivo", "alice", "!CALC (1 + 2) * -3 - 10/4"},
             {{"GetNickFromCon", {"1", ""}}, sendMsg("#kivo", "alice: (1 + 2) * -3 - 10/4 = -11")},
             {}},
            {"onMessage",
             {sv, "#kivo", "alice", "!calc 2+"},
             {{"GetNickFromCon", {"1", ""}}, sendMsg("#kivo", "alice: 2+ = syntax error")},
             {}},
            {"onMessage",
             {sv, "#kivo", "alice", "!calc 7/0"},
             {{"GetNickFromCon", {"1", ""}}, sendMsg("#kivo", "alice: 7/0 = syntax error")},
             {}},
            {"onMessage",
             {sv, "#kivo", "alice", "!help"},
             {{"GetNickFromCon", {"1", ""}}, sendMsg("#kivo", "commands: !time !calc !help")},
             {}},
            {"onMessage", {sv, "#kivo", "me", "!help"}, {{"GetNickFromCon", {"1", ""}}}, {}},
            {"onMessage", {sv, "#kivo", "alice", "hello all"}, {{"GetNickFromCon", {"1", ""}}}, {}},
            {"onMessage", {sv, "#kivo", "alice", "!unknown"}, {{"GetNickFromCon", {"1", ""}}}, {}},
            {"onMessage",
             {sv, "#kivo", "alice", "!ignore bob"},
             {{"GetNickFromCon", {"1", ""}}, sendMsg("alice", "only boss may do that")},
             {}},
            {"onMessage",
             {sv, "#kivo", "boss", "!ignore bob"},
             {{"GetNickFromCon", {"1", ""}}},
             {"ignoring bob (2)"}},
            {"onMessage", {sv, "#kivo", "bob", "!help"}, {{"GetNickFromCon", {"1", ""}}}, {}},
            {"onJoin", {sv, "#kivo", "bob"}, {}, {}},
            {"onMessage", {sv, "#kivo", "boss", "!unignore bob"}, {{"GetNickFromCon", {"1", ""}}}, {}},
            {"onJoin", {sv, "#kivo", "bob"}, {sendMsg("#kivo", "Hi bob, welcome to #kivo. Try !help")}, {}},
        });

    // !time: the current time as hh:nn
    api.takeCalls();
    raise("onMessage", {sv, "#kivo", "alice", "!time"});
    std::vector<ApiCall> calls = api.takeCalls();
    // Stops here if the count is off, because the next lines index into the list. The first call
    // is the GetNickFromCon lookup, the second the reply.
    ASSERT_EQ(calls.size(), 2u);
    ASSERT_EQ(calls[1].name, "SendMsg");
    // Index 2 is the message text, after window and target. The reply holds the real clock time,
    // so only its shape can be compared.
    EXPECT_TRUE(matchesDigits(calls[1].args[2], "alice: it is 99:99")) << calls[1].args[2];

    // the menu entry opens the statistics window, a second click refreshes it
    const Variant win = Variant(kUserWin + 1);
    // The spawnwindowex stub returns kUserWin + 1, so the script works with window 11. Events need
    // that handle as a Variant, while recorded arguments are strings, hence the two forms.
    const std::string w = std::to_string(kUserWin + 1);
    runCases(engine, api,
             {
                 {"onChatMenu",
                  {Variant(30), Variant(kChanWin), "#kivo"},
                  {{"ClearMenu", {"30"}}, {"CreateMenuEntry", {"30", "Greeter &Stats"}}},
                  {}},
                 {"onMenuClick_Greeter_Stats",
                  {},
                  {{"spawnwindowex", {"Greeter statistics", "GREETSTATS"}},
                   {"WriteText", {w, "4 greeting(s)"}},
                   {"WriteText", {w, "ignored: spambot"}}},
                  {}},
                 {"onMenuClick_Greeter_Stats",
                  {},
                  {{"cleartext", {w}},
                   {"WriteText", {w, "4 greeting(s)"}},
                   {"WriteText", {w, "ignored: spambot"}}},
                  {}},
                 {"onFormClick_GREETSTATS",
                  {win, Variant(3), Variant(1)},
                  {{"modifytext", {w, "1", "(selected)"}}},
                  {}},
                 {"onFormClick_GREETSTATS", {win, Variant(0), Variant(-1)}, {}, {}},
                 {"onFormClose_GREETSTATS", {win}, {}, {}},
                 {"onMenuClick_Greeter_Stats",
                  {},
                  {{"spawnwindowex", {"Greeter statistics", "GREETSTATS"}},
                   {"WriteText", {w, "4 greeting(s)"}},
                   {"WriteText", {w, "ignored: spambot"}}},
                  {}},
             });

    EXPECT_EQ(raise("onScriptVersion", {}).toString(), "Greeter 1.0");
    // KICKS is a console command of the flood script; here it must be as unknown as an event
    // without a handler.
    expectUndefined({"onKick", "onCTCP", "onTimer_flood", "KICKS"});
    raise("onScriptUnload", {});
}

TEST_F(ClientScript, FloodProtectorWarnsKicksAndFollowsItsTimer)
{
    load("floodprot.ps");
    // A named empty list makes the rows where the script must stay silent easy to spot.
    const std::vector<ApiCall> none;
    // Lines count per channel and nick, ignoring case: "1", "2", "3" from FLO and "4" make four in
    // #kivo, while the one in #other does not count. The timer event resets the count but not the
    // warning, so the next four lines, "5" to "8", lead to a kick. Repeating "off", or
    // disconnecting when the timer is already off, must make no second DisableTimer call. Line "9"
    // arrives while protection is off.
    runCases(engine, api,
             {
                 {"onConnect", {sv}, {{"EnableTimer", {"flood", "2000"}}}, {}},
                 {"onJoin", {sv, "#kivo", "good_nick[1]"}, none, {}},
                 {"onJoin", {sv, "#kivo", "b@d"}, {sendRaw("KICK #kivo b@d :bad nick")}, {}},
                 {"onJoin", {sv, "#kivo", "9lives"}, {sendRaw("KICK #kivo 9lives :bad nick")}, {}},
                 {"onMessage", {sv, "#kivo", "flo", "1"}, none, {}},
                 {"onMessage", {sv, "#kivo", "flo", "2"}, none, {}},
                 {"onMessage", {sv, "#other", "flo", "other channel"}, none, {}},
                 {"onMessage", {sv, "#kivo", "FLO", "3"}, none, {}},
                 {"onMessage",
                  {sv, "#kivo", "flo", "4"},
                  {sendMsg("flo", "Please slow down in #kivo (4 lines in 2 s)")},
                  {}},
                 {"onTimer_flood", {}, none, {}},
                 {"onMessage", {sv, "#kivo", "flo", "5"}, none, {}},
                 {"onMessage", {sv, "#kivo", "flo", "6"}, none, {}},
                 {"onMessage", {sv, "#kivo", "flo", "7"}, none, {}},
                 {"onMessage", {sv, "#kivo", "flo", "8"}, {sendRaw("KICK #kivo flo :flooding")}, {}},
                 {"onMessage",
                  {sv, "#kivo", "op", "!flood off"},
                  {{"DisableTimer", {"flood"}}, sendMsg("#kivo", "flood protection off")},
                  {}},
                 {"onMessage", {sv, "#kivo", "op", "!flood off"}, none, {}},
                 {"onMessage", {sv, "#kivo", "flo", "9"}, none, {}},
                 {"onMessage",
                  {sv, "#kivo", "op", "!FLOOD  on "},
                  {{"EnableTimer", {"flood", "2000"}}, sendMsg("#kivo", "flood protection on")},
                  {}},
                 {"KICKS", {""}, none, {"kicks: b@d=1, 9lives=1, flo=1"}},
                 {"KICKS", {"flo"}, none, {"flo: 1 kick(s)"}},
                 {"KICKS", {"alice"}, none, {"alice: no kicks"}},
                 {"onDisconnect", {sv}, {{"DisableTimer", {"flood"}}}, {}},
                 {"onDisconnect", {sv}, none, {}},
             });
    // A timer event is found by the timer's name in the handler name, so having onTimer_flood does
    // not make the script answer for another timer.
    expectUndefined({"onTimer_other", "onQuery", "onCTCP"});
}

TEST_F(ClientScript, CtcpRepliesAndChannelLog)
{
    std::string logDir = dir.string();
    // Set before load because the script asks for its log directory in its main block. The default
    // override would hand back the fallback argument, here an empty string, instead of the test's
    // own directory.
    api.overrides["ReadINISetting"] = [logDir](NativeArgs &) { return Variant(logDir); };
    load("ctcplog.ps");
    // The stub records the call before it runs the override, so the arguments seen are those the
    // script passed.
    EXPECT_EQ(api.takeCalls(), (std::vector<ApiCall>{{"ReadINISetting", {"ctcplog", "log", "dir", ""}}}));

    struct Ctcp
    {
        const char *user, *channel, *command, *args, *reply;
        std::vector<std::string> console;
    };
    // An empty channel means the request came privately, and then the console line has no "in
    // #kivo" part. The lower-case "ping" checks that commands match in any case, and CLIENTINFO
    // that an unsupported one gives an empty reply and no console line.
    const Ctcp ctcps[] = {
        {"alice", "", "VERSION", "", "VERSION KivoScript CtcpLog 2.1 (Pascal)", {"ctcp VERSION from alice"}},
        {"alice", "#kivo", "ping", "12345", "PING 12345", {"ctcp PING from alice in #kivo"}},
        {"bob", "", "TIME", "", "TIME Thu Feb 29 2024", {"ctcp TIME from bob"}},
        {"bob", "", "CLIENTINFO", "", "", {}},
    };
    for (const Ctcp &c : ctcps) {
        SCOPED_TRACE(c.command);
        Variant reply = raise("onCTCP", {sv, c.user, c.channel, c.command, c.args});
        EXPECT_EQ(reply.toString(), c.reply);
        std::vector<std::string> console;
        // The reply travels back as the handler's result, so the script must not send anything
        // itself.
        EXPECT_TRUE(api.takeCalls(&console).empty());
        EXPECT_EQ(console, c.console);
    }

    // The second text has 12 characters but 16 bytes: two letters take 2 bytes each and the euro
    // sign takes 3, so 1 + 1 + 2 bytes are extra. The console reports a text only where the two
    // counts differ, which is why "hello" gives no such line. The log then holds 3 lines, the "log
    // started" line and the two messages.
    runCases(engine, api,
             {
                 {"onMessage",
                  {sv, "#kivo", "alice", "hello"},
                  {{"UTF8Decode", {"hello"}}, {"UTF8Encode", {"hello"}}, {"UTF8Decode", {"hello"}}},
                  {}},
                 {"onMessage",
                  {sv, "#kivo", "zoë", "na\xc3\xafve caf\xc3\xa9 \xe2\x82\xac"},
                  {{"UTF8Decode", {"na\xc3\xafve caf\xc3\xa9 \xe2\x82\xac"}},
                   {"UTF8Encode", {"na\xc3\xafve caf\xc3\xa9 \xe2\x82\xac"}},
                   {"UTF8Decode", {"na\xc3\xafve caf\xc3\xa9 \xe2\x82\xac"}},
                   {"UTF8Decode", {"na\xc3\xafve caf\xc3\xa9 \xe2\x82\xac"}}},
                  {"zoë wrote 12 characters in 16 bytes", "log saved: 3 lines"}},
             });
    // from the third line on every line writes the log
    api.takeCalls();
    raise("onMessage", {sv, "#pascal", "bob", "third"});
    std::vector<std::string> console;
    api.takeCalls(&console);
    EXPECT_EQ(console, (std::vector<std::string>{"log saved: 4 lines"}));
    std::string log = readFile(dir / "channel.log");
    // The first 24 characters are exactly the date in brackets, a space and "log started". The
    // date is the current one, so digits match by shape.
    EXPECT_TRUE(matchesDigits(log.substr(0, 24), "[9999-99-99] log started")) << log;
    EXPECT_NE(log.find("#kivo <alice> hello"), std::string::npos) << log;
    EXPECT_NE(log.find("#kivo <zoë> na\xc3\xafve caf\xc3\xa9 \xe2\x82\xac"), std::string::npos) << log;
    EXPECT_NE(log.find("#pascal <bob> third"), std::string::npos) << log;

    // bytes that are not UTF-8 (a Latin-1 client) do not break the handler
    raise("onMessage", {sv, "#kivo", "dave", "caf\xe9 \xff"});
    // takeCalls appends to the list it is given, so the lines of the earlier check have to go
    // first.
    console.clear();
    api.takeCalls(&console);
    // The text has 6 bytes, and with one character per bad byte also 6 characters, so no line
    // about differing counts is expected before the save.
    EXPECT_EQ(console, (std::vector<std::string>{"log saved: 5 lines"})); // one character per bad byte
    log = readFile(dir / "channel.log");
    // EF BF BD is the UTF-8 form of the replacement character U+FFFD, expected once for each of
    // the two bad bytes.
    EXPECT_NE(log.find("#kivo <dave> caf\xEF\xBF\xBD \xEF\xBF\xBD\r\n"), std::string::npos) << log;

    // FINGER reports the lines seen so far
    EXPECT_EQ(raise("onCTCP", {sv, "carol", "", "finger", ""}).toString(),
              "FINGER carol is not here (4 lines seen)");

    // numerics through onRaw
    runCases(engine, api,
             {
                 {"onRaw",
                  {sv, "\00303[irc.example.net]", "001", "Welcome to the ExampleNet IRC Network me!me@host"},
                  {},
                  {"connected to ExampleNet"}},
                 {"onRaw",
                  {sv, "\00303[irc.example.net]", "433", "* me :Nickname is already in use"},
                  {{"GetNickFromCon", {"1", ""}}, sendRaw("NICK me_1")},
                  {}},
                 {"onRaw", {sv, "\00303[irc.example.net]", "401", "me nobody :No such nick"}, {}, {}},
                 {"onRaw",
                  {sv, "\00303[irc.example.net]", "433", "* me_1 :Nickname is already in use"},
                  {{"GetNickFromCon", {"1", ""}}, sendRaw("NICK me_3")},
                  {}},
                 {"onRaw", {sv, "\00303[alice!a@b]", "PRIVMSG", "#kivo :hi"}, {}, {}},
                 {"onRaw", {sv, "\00303[irc.example.net]", "372", "- motd"}, {}, {}},
             });

    // console command writing the log through a file stream
    api.takeCalls();
    // The bare file name is expected to land in the log directory, next to channel.log.
    raise("SAVELOG", {"copy.log"});
    console.clear();
    api.takeCalls(&console);
    std::string copy = readFile(dir / "copy.log");
    // The reported number is checked against the size of the file read back, so it must count
    // bytes, not characters.
    EXPECT_EQ(console, (std::vector<std::string>{std::to_string(copy.size()) + " bytes written"}));
    // log was read after the last onMessage and no line has been added since, so the copy has to
    // be identical.
    EXPECT_EQ(copy, log);
    // without a file name the command fails with its usage text and writes nothing
    EXPECT_FALSE(engine.call("SAVELOG", {""}));
    // Searches for the usage text inside the error, so the check holds whatever else the error
    // text carries.
    EXPECT_NE(engine.lastError().find("usage: /SAVELOG file"), std::string::npos) << engine.lastError();
    EXPECT_TRUE(api.takeCalls().empty());
    expectUndefined({"onJoin", "onTimer_x", "onMenuClick_Say_Hello"});
}

TEST_F(ClientScript, SeenScriptWithIncludeClassAndExceptions)
{
    load("seen.ps");
    // The include callback must be asked exactly once, with the name as the script wrote it.
    EXPECT_EQ(includes, (std::vector<std::string>{"common.inc"}));
    std::vector<std::string> console;
    api.takeCalls(&console);
    EXPECT_EQ(console, (std::vector<std::string>{"seen debug build", "running in the client"}));

    // The list takes 3 nicks: alice and bob enter by leaving, carol by speaking. Asking about dave
    // does not add him, so his nick change is the fourth entry and is refused, while alice's only
    // updates hers. These errors are caught inside the script, so the calls still succeed and
    // print a "seen:" line. carol finds her own "!seen carol" as her last words, so a line is
    // stored before it is answered.
    runCases(engine, api,
             {
                 {"onPart", {sv, "#kivo", "alice", "bye"}, {}, {}},
                 {"onQuit", {sv, "bob!b@host", "Ping timeout"}, {}, {}},
                 {"onMessage",
                  {sv, "#kivo", "carol", "!seen alice"},
                  {sendMsg("#kivo", "alice was last seen leaving #kivo (bye)")},
                  {}},
                 {"onMessage",
                  {sv, "#kivo", "carol", "!seen bob"},
                  {sendMsg("#kivo", "bob was last seen quitting (Ping timeout)")},
                  {}},
                 {"onMessage",
                  {sv, "#kivo", "carol", "!seen dave"},
                  {sendMsg("#kivo", "I have not seen dave")},
                  {}},
                 {"onNickChange", {sv, "dave", "dave2"}, {}, {"seen: seen list full (3 nicks)"}},
                 {"onNickChange", {sv, "alice", "alice2"}, {}, {}},
                 {"onPart", {sv, "#kivo", "", "no nick"}, {}, {"seen: empty nick"}},
                 {"onMessage",
                  {sv, "#kivo", "carol", "!seen alice"},
                  {sendMsg("#kivo", "alice was last seen changing nick to alice2")},
                  {}},
                 {"onMessage",
                  {sv, "#kivo", "carol", "!seen carol"},
                  {sendMsg("#kivo", "carol was last seen saying \"!seen carol\"")},
                  {}},
                 {"SEEN", {"alice"}, {}, {"alice: changing nick to alice2", "seen 0.9 done (0)"}},
                 {"SEEN", {"1"}, {}, {"3 nicks known", "seen 0.9 done (1)"}},
             });

    // an exception no handler takes fails the call after the finally part ran
    api.takeCalls();
    // The empty argument makes SEEN raise an error that leaves the handler, so the call fails; the
    // "done" line expected below proves that the finally part still ran.
    EXPECT_FALSE(engine.call("SEEN", {""}));
    EXPECT_NE(engine.lastError().find("usage: /SEEN nick"), std::string::npos) << engine.lastError();
    console.clear();
    api.takeCalls(&console);
    EXPECT_EQ(console, (std::vector<std::string>{"seen 0.9 done (0)"}));
    // ... and the script goes on working
    raise("SEEN", {"bob"});
    console.clear();
    api.takeCalls(&console);
    // bob's entry is still as his quit left it, so the failed call did not damage the script's
    // globals.
    EXPECT_EQ(console, (std::vector<std::string>{"bob: quitting (Ping timeout)", "seen 0.9 done (0)"}));
    expectUndefined({"onJoin", "onCTCP", "onScriptVersion"});
}

TEST_F(ClientScript, HostDefinesReachConditionalCode)
{
    // Has to come before load, because conditional parts are chosen while the script compiles. The
    // other test of this script runs without the define and must not get the "verbose" line.
    engine.define("VERBOSE");
    load("seen.ps");
    std::vector<std::string> console;
    api.takeCalls(&console);
    EXPECT_EQ(console,
              (std::vector<std::string>{"seen debug build", "running in the client", "verbose: limit 3"}));
}

// Every declaration of the API registers, and a script calls through the var parameters.
TEST_F(ClientScript, WholeApiRegistersAndVarParametersComeBack)
{
    // Registers directly instead of through load, because the script is part of the test and needs
    // neither a file nor the include handler.
    std::vector<std::string> failed = api.registerWith(engine);
    EXPECT_TRUE(failed.empty()) << failed.front();
    // The raw string ends at the first closing parenthesis followed by a double quote, so that
    // pair may not occur in the script text. Pascal strings use single quotes, which keeps this
    // easy to respect.
    engine.setScript(R"(
var
  sw, cw, menu, item: LongInt;
  chan, nick: string;
begin
  GetKivoState(sw, chan, cw);
  GetNickFromCon(sw, nick);
  writecon(Format('%d %s %d %s', [sw, chan, cw, nick]));
  menu := GetMainMenu;
  item := CreateMenuEntry(menu, '&Say Hello!');
  EnableMenu(menu);
  PlayStreamAt('a.mp3', 1, SAMPLE_LOOP or STREAM_AUTOFREE);
  if WindowExist(spawnwindowex('Info', 'INFO')) then
    WriteText(item, 'x');
end.
)",
                     "api.ps");
    ASSERT_TRUE(engine.compile()) << firstError(engine);
    ASSERT_TRUE(engine.runMain()) << engine.lastError();
    std::vector<std::string> console;
    // GetKivoState is recorded with the variables' initial values, since recording happens before
    // the override writes back. The next call already receives "1", the value written to sw.
    // Handles returned by stubs come back as arguments too: 11 from spawnwindowex goes to
    // WindowExist, and 21 from CreateMenuEntry to WriteText. 262148 is the two flag constants
    // joined by "or", so registered constants work as well.
    EXPECT_EQ(api.takeCalls(&console), (std::vector<ApiCall>{
                                           {"GetKivoState", {"0", "", "0"}},
                                           {"GetNickFromCon", {"1", ""}},
                                           {"GetMainMenu", {}},
                                           {"CreateMenuEntry", {"20", "&Say Hello!"}},
                                           {"EnableMenu", {"20"}},
                                           {"PlayStreamAt", {"a.mp3", "1", "262148"}},
                                           {"spawnwindowex", {"Info", "INFO"}},
                                           {"WindowExist", {"11"}},
                                           {"WriteText", {"21", "x"}},
                                       }));
    // All four values were written by the stubs through var parameters, so this line fails if one
    // of them does not reach the script's variables.
    EXPECT_EQ(console, (std::vector<std::string>{"1 #kivo 2 me"}));
}

} // namespace

namespace {

// Event handlers declared the ways scripts declare them: grouped and const parameters, Integer for
// LongInt, Variant parameters, a function where a procedure would do; calls with the wrong number
// of arguments: missing trailing ones arrive empty, extra ones fail the call before it runs.
TEST_F(ClientScript, EventSignaturesAsScriptsDeclareThem)
{
    std::vector<std::string> failed = api.registerWith(engine);
    ASSERT_TRUE(failed.empty()) << failed.front();
    engine.setScript(R"(
var
  Count: Integer;

procedure onMessage(ServWin: Integer; Channel, User, Msg: string);
begin
  Inc(Count);
  SendMsg(ServWin, Channel, Format('%s said %d chars', [User, Length(Msg)]));
end;

procedure OnJoin(const ServWin: LongInt; const Channel: String; const User: String);
begin
  Inc(Count);
  SendMsg(ServWin, Channel, 'hi ' + User);
end;

function onNotice(ServWin: Variant; User: Variant; Msg: Variant): Boolean;
begin
  writecon(VarToStr(ServWin) + '/' + User + '/' + Msg);
  Result := True;
end;

procedure onFormClick_INFO(WinHandle: LongInt; Column, Line: Integer);
begin
  modifytext(WinHandle, Line, 'clicked at ' + IntToStr(Column));
end;

function onCTCP(ServWin: LongInt; User, Channel, Command, Args: String): String;
begin
  if Command = 'VERSION' then
    Result := 'VERSION ' + IntToStr(Count);
end;

begin
  Count := 0;
end.
)",
                     "events.ps");
    ASSERT_TRUE(engine.compile()) << firstError(engine);
    ASSERT_TRUE(engine.runMain()) << engine.lastError();

    // The event names are spelled in another case than in the script, since Pascal names ignore
    // case and handlers must be found the same way.
    raise("onmessage", {sv, "#kivo", "alice", "hello"});
    raise("ONJOIN", {sv, "#kivo", "bob"});
    EXPECT_TRUE(raise("onNotice", {sv, "NickServ", "identify"}).toBool());
    // The arguments are window, column and line, while modifytext takes the line second; hence "3"
    // as its argument and 5 in the text.
    raise("onFormClick_INFO", {Variant(kUserWin), Variant(5), Variant(3)});
    // Count is 2 because only the message and the join increment it.
    EXPECT_EQ(raise("onCTCP", {sv, "carol", "", "VERSION", ""}).toString(), "VERSION 2");
    // For another command the function ends without setting Result, which must arrive as an empty
    // string.
    EXPECT_EQ(raise("onCTCP", {sv, "carol", "", "SOURCE", ""}).toString(), "");
    std::vector<std::string> console;
    EXPECT_EQ(api.takeCalls(&console), (std::vector<ApiCall>{
                                           sendMsg("#kivo", "alice said 5 chars"),
                                           sendMsg("#kivo", "hi bob"),
                                           {"modifytext", {"10", "3", "clicked at 5"}},
                                       }));
    EXPECT_EQ(console, (std::vector<std::string>{"1/NickServ/identify"}));

    // Msg is left out, so it arrives empty and its length is 0. The handler still runs and raises
    // Count to 3.
    raise("onMessage", {sv, "#kivo", "alice"});
    EXPECT_EQ(api.takeCalls(), (std::vector<ApiCall>{sendMsg("#kivo", "alice said 0 chars")}));
    EXPECT_FALSE(engine.call("onJoin", {sv, "#kivo", "bob", "extra"}));
    EXPECT_EQ(engine.lastError(), "Invalid number of parameters");
    EXPECT_TRUE(api.takeCalls().empty());
    // Still 3: the join with one argument too many was refused before its body could increment
    // Count.
    EXPECT_EQ(raise("onCTCP", {sv, "carol", "", "VERSION", ""}).toString(), "VERSION 3");
}

} // namespace

namespace {

// writecon lets pending window messages run, so a timer event can arrive while the script is inside
// an API call: the nested call runs to its end (even when it fails) and the outer one goes on.
TEST_F(ClientScript, EventsNestedInsideAnApiCall)
{
    // Keeps nesting to one level: events are raised only from a writecon of the outer script, not
    // from one reached through a nested handler.
    int depth = 0;
    std::vector<std::string> nested;
    api.overrides["writecon"] = [&](NativeArgs &a) {
        // rfind with start position 0 tests whether the text begins with "step", without searching
        // the rest.
        if (depth == 0 && a[0].toString().rfind("step", 0) == 0) {
            ++depth;
            Variant r;
            // The three events cover success, an exception in the script and a missing handler.
            // Each error text is read straight after its own call, before the next call can change
            // it.
            nested.push_back(engine.call("onTimer_tick", {}, &r) ? "ok" : engine.lastErrorMessage());
            nested.push_back(engine.call("onTimer_fail", {}) ? "ok" : engine.lastErrorMessage());
            nested.push_back(engine.call("onTimer_none", {}) ? "ok" : engine.lastErrorMessage());
            --depth;
        }
        return Variant();
    };
    std::vector<std::string> failed = api.registerWith(engine);
    ASSERT_TRUE(failed.empty()) << failed.front();
    engine.setScript(R"(
var
  Ticks: Integer;
  Log: string;

procedure onTimer_tick;
var
  k: Integer;
begin
  Inc(Ticks);
  for k := 1 to 3 do
    Log := Log + 't';
end;

procedure onTimer_fail;
begin
  Log := Log + 'f';
  raise Exception.Create('timer broke');
end;

procedure Work(Param: String);
var
  i, sum: Integer;
begin
  sum := 0;
  for i := 1 to 3 do
  begin
    Log := Log + IntToStr(i);
    writecon('step ' + IntToStr(i));
    sum := sum + i;
  end;
  SendRaw(1, Format('%s %d %d %s', [Param, sum, Ticks, Log]));
end;

begin
end.
)",
                     "nested.ps");
    ASSERT_TRUE(engine.compile()) << firstError(engine);
    ASSERT_TRUE(engine.runMain()) << engine.lastError();
    raise("WORK", {"done"});
    // sum is 1 + 2 + 3 = 6 although another handler with its own loop ran in each round, so Work's
    // local variables survive. The log shows the order: each round adds its number, then "ttt"
    // from the tick and "f" from the failing timer. Ticks is 3, one per round.
    EXPECT_EQ(api.takeCalls(), (std::vector<ApiCall>{sendRaw("done 6 3 1tttf2tttf3tttf")}));
    // Three outcomes for each of the three "step" lines, in the order the events were raised.
    EXPECT_EQ(nested,
              (std::vector<std::string>{"ok", "timer broke", "Unknown procedure", "ok", "timer broke",
                                        "Unknown procedure", "ok", "timer broke", "Unknown procedure"}));
}

} // namespace

namespace {

// Before a script is compiled, and after a compilation failed, events fail as undefined ones do.
TEST_F(ClientScript, EventsWithoutACompiledScriptAreUnknown)
{
    std::vector<std::string> failed = api.registerWith(engine);
    ASSERT_TRUE(failed.empty()) << failed.front();
    // Nothing has been compiled yet; registering the API alone does not make an event known.
    EXPECT_FALSE(engine.call("onMessage", {sv, "#kivo", "alice", "hi"}));
    EXPECT_EQ(engine.lastError(), "Unknown procedure");

    engine.setScript("procedure onJoin(ServWin: LongInt; Channel, User: String);\n"
                     "begin SendMsg(ServWin, Channel, 'hi'); end;\nbegin end.",
                     "ok.ps");
    ASSERT_TRUE(engine.compile()) << firstError(engine);
    // Raised without running the main block first: compiling is enough for a handler to be
    // callable.
    raise("onJoin", {sv, "#kivo", "bob"});
    EXPECT_EQ(api.takeCalls(), (std::vector<ApiCall>{sendMsg("#kivo", "hi")}));

    // The same handler with the comma after Channel left out. This puts the error on the second
    // source line, which is row 2 because rows count from 1.
    engine.setScript("procedure onJoin(ServWin: LongInt; Channel, User: String);\n"
                     "begin SendMsg(ServWin, Channel 'hi'); end;\nbegin end.",
                     "broken.ps");
    EXPECT_FALSE(engine.compile());
    EXPECT_EQ(engine.messages().at(0).row, 2);
    // The handler from the earlier, good script must be gone too; a failed compilation does not
    // leave the old one active.
    EXPECT_FALSE(engine.call("onJoin", {sv, "#kivo", "bob"}));
    EXPECT_EQ(engine.lastError(), "Unknown procedure");
    EXPECT_TRUE(api.calls.empty());
}

} // namespace

namespace {

// Transfer events carry 64-bit positions and sizes; var_debug hands the host a global to trace.
TEST_F(ClientScript, TransferEventsAndTracedGlobals)
{
    GlobalRef traced;
    std::string tracedName;
    // argumentGlobal is asked during the native call, when argument 1 still stands for the
    // script's variable and not just its value. The reference is kept in a local of the test and
    // read after later events.
    api.overrides["var_debug"] = [&](NativeArgs &a) {
        tracedName = a[0].toString();
        traced = engine.argumentGlobal(1);
        return Variant();
    };
    std::vector<std::string> failed = api.registerWith(engine);
    ASSERT_TRUE(failed.empty()) << failed.front();
    engine.setScript(R"(
var
  Done: LongInt;
  Total: Int64;

procedure OnDCCClientComplete(Nick, FileName, FilePath: String; Position, FileSize: Int64; Speed: Integer);
begin
  Inc(Done);
  Total := Total + Position;
  if Position = FileSize then
    writecon(Format('%s: %s complete, %d bytes at %d KB/s', [Nick, FileName, FileSize, Speed div 1024]))
  else
    writecon(Format('%s: %s failed at %.1f%%', [Nick, FileName, Position * 100.0 / FileSize]));
end;

procedure onDCCEnd(Nick, FileName: String);
begin
  writecon(ExtractFileName(FileName) + ' sent to ' + Nick);
end;

begin
  var_debug('transfers', Done);
end.
)",
                     "dcc.ps");
    ASSERT_TRUE(engine.compile()) << firstError(engine);
    ASSERT_TRUE(engine.runMain()) << engine.lastError();
    EXPECT_EQ(tracedName, "transfers");
    // Stops the test if no global was handed over, since the last check reads through the
    // reference.
    ASSERT_TRUE(traced.valid());

    // The cast comes before the shift because 5 << 30 does not fit a 32-bit int. The size,
    // 5368709120, would show a cut to 32 bits anywhere on the way into the script or its text.
    const int64_t big = int64_t(5) << 30; // 5 GiB
    // The speed is given in bytes, and the script divides it by 1024, so 2048 * 1024 appears as
    // 2048 KB/s.
    raise("OnDCCClientComplete",
          {"alice", "film.mkv", "/dl/film.mkv", Variant(big), Variant(big), Variant(2048 * 1024)});
    // Position and size differ, so the other branch runs: 250 * 100 / 1000 gives 25.0%.
    raise("OnDCCClientComplete",
          {"bob", "a.zip", "/dl/a.zip", Variant(int64_t(250)), Variant(int64_t(1000)), Variant(0)});
    raise("onDCCEnd", {"carol", "/home/me/share/song.ogg"});
    std::vector<std::string> console;
    api.takeCalls(&console);
    EXPECT_EQ(console, (std::vector<std::string>{"alice: film.mkv complete, 5368709120 bytes at 2048 KB/s",
                                                 "bob: a.zip failed at 25.0%", "song.ogg sent to carol"}));
    // The reference yields the variable's present value, not the 0 it had when var_debug was
    // called. Done is 2 because the failed transfer counts as well.
    EXPECT_EQ(engine.read(traced).toInt(), 2);
}

} // namespace

namespace {

// A handler that never ends (a classic: the loop variable is not advanced) is stopped by the step
// limit; the script's other handlers go on working.
TEST_F(ClientScript, RunawayHandlerIsStoppedAndTheScriptGoesOn)
{
    std::vector<std::string> failed = api.registerWith(engine);
    ASSERT_TRUE(failed.empty()) << failed.front();
    // Replaces the limit from SetUp with a much smaller one so that the endless loop ends quickly,
    // while the main block and the join handler still fit in it.
    engine.setStepLimit(100'000);
    engine.setScript(R"(
procedure onMessage(ServWin: LongInt; Channel, User, Msg: String);
var
  i: Integer;
begin
  i := 1;
  while i <= Length(Msg) do
    if Msg[i] = ' ' then
      Inc(i);
  SendMsg(ServWin, Channel, 'never');
end;

procedure onJoin(ServWin: LongInt; Channel, User: String);
begin
  SendMsg(ServWin, Channel, 'hi ' + User);
end;

begin
end.
)",
                     "runaway.ps");
    ASSERT_TRUE(engine.compile()) << firstError(engine);
    ASSERT_TRUE(engine.runMain()) << engine.lastError();
    // The text "x" has no space, so i stays 1 and the loop condition stays true until the limit
    // ends the call.
    EXPECT_FALSE(engine.call("onMessage", {sv, "#kivo", "alice", "x"}));
    EXPECT_FALSE(engine.lastError().empty());
    // The wording of the limit error is left open; it only has to differ from the error for a
    // missing handler, which would mean the loop was not reached.
    EXPECT_NE(engine.lastError(), "Unknown procedure");
    EXPECT_TRUE(api.takeCalls().empty());
    // Succeeds only if the steps used up by the stopped call are not held against the next one.
    raise("onJoin", {sv, "#kivo", "bob"});
    EXPECT_EQ(api.takeCalls(), (std::vector<ApiCall>{sendMsg("#kivo", "hi bob")}));
}

} // namespace
