// The API table: every row registers as declared, is callable, and either does its work or
// says that it is not available; then the rows implemented here, case by case.
#include "script/engine/program.h"
#include "script/host/scriptapi.h"

#include "script/host/scriptapitable.h"
#include "scripthostfixture.h"
#include "support/qtprinters.h"
#include "textview/core/textdecoding.h"

#include <QDir>
#include <QFile>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace kivo::script;
using namespace kivo::script::test;
using ::testing::Contains;
using ::testing::HasSubstr;

// A statement that calls the declared routine with harmless arguments: var parameters get a
// variable of their type, others a literal.
std::string trimmed(const std::string &text)
{
    // Blank text has no first character to keep, so a is npos and the result is empty; substr from
    // npos would throw. Otherwise b is the index of the last kept character, hence the + 1: "  a b
    // " gives a = 2, b = 4 and a length of 3.
    const size_t a = text.find_first_not_of(" \t");
    const size_t b = text.find_last_not_of(" \t");
    return a == std::string::npos ? std::string() : text.substr(a, b - a + 1);
}

// A statement that calls the declared routine with harmless arguments: var parameters get a
// variable of their type, others a literal.
std::string callOf(std::string_view declaration, std::string *vars)
{
    // The declaration is split by hand into groups at ';'. For example "procedure P(a, b: LongInt;
    // var c: string);" adds "  v0: string;" to vars and returns "P(0, 0, v0);".
    const std::string decl(declaration);
    std::string args;
    // The first '(' and the first ')' bound the parameter list. A declaration without them takes
    // no arguments and is called by its bare name.
    const size_t open = decl.find('(');
    const size_t close = decl.find(')');
    if (open != std::string::npos && close != std::string::npos) {
        std::string params = decl.substr(open + 1, close - open - 1);
        // Counts variables over the whole declaration, not per group, so that no two var
        // parameters share a name.
        int n = 0;
        size_t start = 0;
        while (start < params.size()) {
            size_t end = params.find(';', start);
            // The last group has no ';' after it and runs to the end of the list.
            if (end == std::string::npos)
                end = params.size();
            std::string part = trimmed(params.substr(start, end - start));
            // Moved on before the continue below, so a skipped group cannot stall the loop. After
            // the last group start is one past the size, which ends it.
            start = end + 1;
            bool isVar = false;
            // rfind with position 0 can only match at the start, so this is a prefix test. It is
            // case-sensitive and expects exactly this spelling with one blank.
            if (part.rfind("var ", 0) == 0) {
                isVar = true;
                part = part.substr(4);
            } else if (part.rfind("const ", 0) == 0) {
                // A const parameter accepts a literal, so the word is dropped and no variable is
                // made.
                part = part.substr(6);
            }
            const size_t colon = part.find(':');
            if (colon == std::string::npos)
                continue;
            const std::string type = trimmed(part.substr(colon + 1));
            // Names that share a type are separated by commas before the colon, so their number is
            // the commas plus one: "a, b: LongInt" gives 2.
            const size_t count = size_t(std::count(part.begin(), part.begin() + long(colon), ',')) + 1;
            // The type is compared by exact spelling. A string type spelled in some other way
            // would get 0 as its argument, and the script would then have to compile with that.
            const bool text = type == "String" || type == "string" || type == "WideString";
            for (size_t k = 0; k < count; ++k) {
                std::string arg = text ? "'x'" : "0";
                if (isVar) {
                    // A var parameter is written back to, so a literal would not compile there;
                    // the variable is declared in the text that the caller puts before the main
                    // block.
                    arg = "v" + std::to_string(n++);
                    *vars += "  " + arg + ": " + type + ";\n";
                }
                args += (args.empty() ? "" : ", ") + arg;
            }
        }
    }
    // Without arguments the parentheses are left out too, as Pascal writes such a call.
    return ScriptApiName(declaration) + (args.empty() ? "" : "(" + args + ")") + ";";
}

TEST(ScriptApiTable, EveryRowIsCallableAndSaysWhatItCannotDo)
{
    for (std::string_view declaration : ScriptApiDeclarations) {
        const std::string name = ScriptApiName(declaration);
        SCOPED_TRACE(std::string(declaration));
        HostFixture g;
        std::string vars;
        const std::string call = callOf(declaration, &vars);
        const QByteArray script =
            QByteArray::fromStdString((vars.empty() ? "" : "var\n" + vars) + "begin\n  " + call + "\nend.");
        g.writeScript(s("boot.ps"), script);
        ASSERT_TRUE(g.host->LoadScript(s("boot"))) << script.toStdString() << "\n"
                                                   << g.consoleText().join(u'\n').toStdString();
        g.console.lines.clear();
        ASSERT_TRUE(g.host->RunUserInit()) << g.consoleText().join(u'\n').toStdString();
        const QString missing = s("[Execute Error]: KSI: ") + QString::fromStdString(name) +
                                s(" is not available in this client yet.");
        // The not-available routines are a named list: a routine missing from it must do its work.
        EXPECT_EQ(ScriptApi::IsImplemented(name), !ScriptApiIsNotAvailable(name));
        if (ScriptApiIsNotAvailable(name))
            EXPECT_THAT(g.consoleText(), Contains(missing));
        else
            EXPECT_THAT(g.consoleText(), ::testing::Not(Contains(missing)));
    }
}

TEST(ScriptApiTable, ConstantsAreRegistered)
{
    HostFixture g;
    // A constant that is not registered stops the script from compiling, so the sum would never be
    // written.
    g.writeScript(
        s("boot.ps"),
        "begin writecon(IntToStr(SAMPLE_MONO + SAMPLE_LOOP + STREAM_AUTOFREE + STREAM_PRESCAN)); end.");
    g.host->LoadScript(s("boot"));
    g.console.lines.clear();
    g.host->RunUserInit();
    // The four values share no bits and add up to 393222, so one wrong value changes the sum.
    EXPECT_EQ(g.consoleText().front(), QString::number(2 + 4 + 0x40000 + 0x20000));
}

class Api : public ::testing::Test
{
protected:
    HostFixture f;

    // Runs statements as the main block of a script; returns the console lines.
    QStringList run(const QByteArray &vars, const QByteArray &statements)
    {
        // The word var is added here, so callers pass only the declarations, such as "n: string;".
        return f.run((vars.isEmpty() ? QByteArray() : "var " + vars + "\n") + "begin\n" + statements +
                         "\nend.",
                     s("api"));
    }
    // Handles are returned as text because they are pasted into the script's source.
    QByteArray server() const { return f.handle(f.server).toUtf8(); }
    QByteArray channel() const { return f.handle(f.channel).toUtf8(); }
};

// The player rows with no audio device (a host without sound): readings are 0 or empty, the
// slot operations do nothing, and playing says that no device is there.
TEST_F(Api, AudioRowsWithoutADeviceDoNothing)
{
    const struct
    {
        const char *name;
        QByteArray statement;
        QStringList console;
    } cases[] = {
        {"position", "writecon(FloatToStr(GetStreamTime(1)));", {s("0")}},
        {"length", "writecon(FloatToStr(GetStreamTotalTime(8)));", {s("0")}},
        {"slot outside", "writecon(FloatToStr(GetStreamTime(9)));", {s("0")}},
        {"tags", "writecon('[' + GetTagInfoFormatted(1, '%TITL') + ']');", {s("[]")}},
        {"slots", "writecon(IntToStr(GetMaximumChannelID));", {s("8")}},
        {"pause, resume, stop", "PauseStream(1); ResumeStream(1); StopStream(1); StopAllStreams;", {}},
        {"play in a slot", "PlayStreamAt('x.wav', 2, SAMPLE_LOOP);", {}},
        {"play",
         "PlayStream('x.wav');",
         {s("[BASS]: Unable to play stream. BASS device failed or not initailized.")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run("", c.statement), c.console);
    }
}

TEST_F(Api, ServerCallsCheckTheirHandle)
{
    EXPECT_EQ(run("", "SendRaw(" + server() + ", 'PRIVMSG #c :hi');\nSendMsg(" + server() +
                          ", '#c', 'hello');\n"
                          "SendAction(" +
                          server() + ", 'bob', 'waves');\nSendSvrCmd(" + server() + ", 'join #x');"),
              QStringList());
    // SendMsg and SendAction make two client calls each, one to queue the line and one to show it
    // as own text, while SendRaw only queues. The order is checked as well.
    EXPECT_EQ(f.client.calls, (QStringList{
                                  s("QueueSend(") + f.handle(f.server) + s(", 1, , PRIVMSG #c :hi)"),
                                  s("QueueSend(") + f.handle(f.server) + s(", 2, #c, hello)"),
                                  s("ShowOwnText(") + f.handle(f.server) + s(", 2, #c, hello)"),
                                  s("QueueSend(") + f.handle(f.server) + s(", 3, bob, waves)"),
                                  s("ShowOwnText(") + f.handle(f.server) + s(", 3, bob, waves)"),
                                  s("ExecuteServerCommand(") + f.handle(f.server) + s(", join #x)"),
                              }));
    // 999 and 0 are no window at all, while the channel's handle is a window of the wrong kind,
    // and each gets its own message. No error ends the run: GetServerParam gives an empty text, so
    // the last statement still writes "[]".
    EXPECT_EQ(run("n: string;", "SendRaw(999, 'x');\nSendMsg(" + channel() +
                                    ", '#c', 'x');\n"
                                    "GetNickFromCon(0, n);\nwritecon('[' + GetServerParam(" +
                                    channel() + ", 'NETWORK') + ']');"),
              (QStringList{s("[Execute Error]: KSI: Window handle is void."),
                           s("[Execute Error]: KSI: Only connection windows can be invoked (use ServWin)"),
                           s("[Execute Error]: KSI: Window handle is void."),
                           s("[Execute Error]: KSI: Only connection windows can be invoked (use ServWin)"),
                           s("[]")}));
    // None of the four refused calls may reach the client. The list is empty although the first
    // run left six entries, so run has to start with a cleared record.
    EXPECT_TRUE(f.client.calls.isEmpty());
    // The nick comes back through the var parameter n.
    EXPECT_EQ(run("n: string;", "GetNickFromCon(" + server() + ", n); writecon(n);"), QStringList{s("me")});
}

TEST_F(Api, DccRows)
{
    const QByteArray send = "if SendDCC(" + server() + ", 'bob', '/srv/a b.txt') then writecon('sent');";
    EXPECT_EQ(run("", send), QStringList{s("sent")});
    EXPECT_EQ(f.client.calls.last(), s("SendDCC(") + f.handle(f.server) + s(", bob, /srv/a b.txt)"));
    f.client.dccOffer = ScriptClient::DccOffer::Pending;
    EXPECT_EQ(run("", send + "\nif DCCPending then writecon('pending');"),
              (QStringList{s("[SendDCC]: cannot send file.. queue in transit!"), s("pending")}));
    f.client.dccOffer = ScriptClient::DccOffer::InvalidFile;
    EXPECT_EQ(run("", send), QStringList{s("[SendDCC]: Invalid filename.")});
    EXPECT_EQ(run("", "if not SendDCC(" + channel() + ", 'bob', 'x') then writecon('no');"),
              (QStringList{s("[Execute Error]: KSI: Only connection windows can be invoked (use ServWin)"),
                           s("no")}));
    f.client.dccRows = {s("0"), s("/srv/a b.txt"), s("bob"), s("10"), s("5")};
    EXPECT_EQ(run("", "writecon(IntToStr(GetNrOfDCCs));\nwritecon(GetDCCList);\n"
                      "writecon(IntToStr(GetDCCSpeed(0)));\nStopDCC(0);\nStopDCC(7);\nGetDCCSpeed(7);"),
              (QStringList{s("5"), s("0,/srv/a b.txt,bob,10,5"), s("1536"),
                           s("[Execute Error]: KSI: StopDCC: No such transfer id"),
                           s("[Execute Error]: KSI: GetDCCSpeed: No such transfer id")}));
}

TEST_F(Api, WindowCalls)
{
    // Text for an unknown window is reported and dropped, and the statements after it still run.
    // Text for the channel goes to the client and not to the console, so it is missing from the
    // expected lines.
    EXPECT_EQ(run("", "WriteText(" + channel() +
                          ", 'to the channel');\nWriteText(12345, 'lost');\n"
                          "if WindowExist(" +
                          server() + ") and not WindowExist(12345) then writecon('exist ok');"),
              (QStringList{s("[Execute Error]: KSI: WriteText invoked @ void Window"), s("exist ok")}));
    EXPECT_EQ(f.client.calls, QStringList{s("WriteText(") + f.handle(f.channel) + s(", to the channel)")});
    // The refused conversion reports itself and still returns nil, which a script can test for.
    EXPECT_EQ(
        run("", "if ObjectConvert(1) = nil then writecon('nil');"),
        (QStringList{s("[ObjectConvert]: Requires Advanced Scripting Functions to be enabled."), s("nil")}));
}

TEST_F(Api, ListFunctions)
{
    // Items count from 0 and quotes keep a blank inside an item, so item 1 of a,"b c",d is "b c"
    // and item 3 is past the end and empty. AddStrItem returns the index of the new item, 0 and
    // then 1. DelStrItem with index 2 on two items changes nothing; index 0 removes the first.
    EXPECT_EQ(run("d: string; n: Integer;",
                  "writecon(StringSplit('a,\"b c\",d', 1) + '|' + StringSplit('a,\"b c\",d', 3) + '|' + "
                  "IntToStr(GetStringsCount('a,\"b c\",d')));\n"
                  "d := ''; n := AddStrItem(d, 'x y'); writecon(d + ' ' + IntToStr(n));\n"
                  "n := AddStrItem(d, 'z'); writecon(d + ' ' + IntToStr(n));\n"
                  "DelStrItem(d, 2); writecon(d);\nDelStrItem(d, 0); writecon(d);"),
              (QStringList{s("b c||3"), s("\"x y\" 0"), s("\"x y\",z 1"), s("\"x y\",z"), s("z")}));
}

// An item added to a list reads back as it was, whatever it holds: a double quote or a control
// character must be quoted too, or the reader takes the doubled quote literally or splits there.
TEST_F(Api, AnAddedItemReadsBackUnchanged)
{
    // The second text is Pascal source with its own single quotes, so #9 between two literals puts
    // a tab into the string.
    const std::pair<const char *, const char *> items[] = {
        {"quote", "'a\"b'"}, {"tab", "'tab'#9'here'"}, {"blank and quote", "'say \"hi\"'"},
        {"comma", "'x,y'"},  {"plain", "'plain'"},
    };
    for (const auto &[name, literal] : items) {
        const QByteArray item = literal;
        // The same literal is added and then compared. The second item and the count show whether
        // the first one split or swallowed its neighbour: an unquoted tab would make three items
        // instead of two. On a mismatch the script writes the list itself.
        EXPECT_EQ(
            run("d: string;", "d := ''; AddStrItem(d, " + item +
                                  "); AddStrItem(d, 'next');\n"
                                  "if (StringSplit(d, 0) = " +
                                  item +
                                  ") and (StringSplit(d, 1) = 'next') "
                                  "and (GetStringsCount(d) = 2) then writecon('same') else writecon(d);"),
            QStringList{s("same")})
            << name;
    }
}

TEST_F(Api, FilesAndSettings)
{
    f.writeScript(s("check.txt"), "123456789");
    const QByteArray file = (f.scriptsFolder() + s("/check.txt")).toUtf8();
    EXPECT_EQ(run("", "writecon(crc32file('" + file + "') + ' ' + IntToStr(getfilesize('" + file +
                          "')));\n"
                          "writecon(crc32file('" +
                          file + ".none') + ' ' + IntToStr(getfilesize('" + file +
                          ".none')));\n"
                          "writecon(GetFileList('" +
                          f.scriptsFolder().toUtf8() +
                          "/*.txt'));\n"
                          "WriteINISetting('myscript', 'seen', 'bob', 'today');\n"
                          "writecon(ReadINISetting('myscript', 'seen', 'bob', 'never') + ' ' + "
                          "ReadINISetting('myscript', 'seen', 'carol', 'never'));"),
              (QStringList{s("CBF43926 9"), s("00000000 0"), s("check.txt"), s("today never")}));
    EXPECT_TRUE(QFile::exists(f.dir.path() + s("/ScriptFiles/myscript.ini")));

    // A name that climbs out of ScriptFiles stays inside it, as log names do.
    EXPECT_EQ(run("", "WriteINISetting('../../escaped', 's', 'k', 'v');\n"
                      "writecon(ReadINISetting('../../escaped', 's', 'k', 'none'));\n"
                      "writecon(ReadINISetting('../Kivo', 'x', 'y', 'none'));"),
              (QStringList{s("v"), s("none")}));
    EXPECT_FALSE(QFile::exists(f.dir.path() + s("/../escaped.ini")));
    EXPECT_TRUE(QFile::exists(f.dir.path() + s("/ScriptFiles/.._.._escaped.ini")));
}

// UTF8Decode reads leniently: a Latin byte stands for its letter, never for U+FFFD; UTF8Encode
// writes the UTF-8 bytes back.
TEST_F(Api, Utf8DecodeIsLenientAndUtf8EncodeWritesUtf8)
{
    const struct
    {
        const char *name;
        QByteArray statement;
        const char *console;
    } cases[] = {
        {"Latin byte",
         "w := UTF8Decode('caf' + #233); writecon(IntToStr(Length(w)) + ' ' + IntToStr(Ord(w[4])));",
         "4 233"},
        {"UTF-8 form",
         "w := UTF8Decode('caf' + #$C3#$A9); writecon(IntToStr(Length(w)) + ' ' + IntToStr(Ord(w[4])));",
         "4 233"},
        {"four bytes",
         "w := UTF8Decode(#$F0#$9F#$98#$80); writecon(IntToStr(Length(w)) + ' ' + IntToStr(Ord(w[1])));",
         "2 55357"},
        {"lead byte at the end",
         "w := UTF8Decode('a' + #$C3); writecon(IntToStr(Length(w)) + ' ' + IntToStr(Ord(w[2])));", "2 195"},
        {"stray continuation",
         "w := UTF8Decode(#$80 + 'b'); writecon(IntToStr(Length(w)) + ' ' + IntToStr(Ord(w[1])));", "2 8364"},
        {"encoded back",
         "t := UTF8Encode(UTF8Decode('caf' + #233)); writecon(IntToStr(Length(t)) + ' ' + "
         "IntToStr(Ord(t[4])) + ' ' + IntToStr(Ord(t[5])));",
         "5 195 169"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run("w: WideString; t: string;", c.statement), QStringList{QString::fromLatin1(c.console)});
    }
}

// A script run without the client (kivo-ps) decodes as the client does: the engine's own UTF8Decode
// gives the same code units as the display decoding for every byte string.
TEST(ScriptUtf8Decode, EngineAndClientReadBytesAlike)
{
    std::vector<std::string> inputs = {"caf\xe9",
                                       "caf\xc3\xa9",
                                       "\xf0\x9f\x98\x80",
                                       "a\xc3",
                                       "\x80"
                                       "b",
                                       "\xc0\x80",
                                       "\xed\xa0\x80",
                                       "\xf4\x90\x80\x80",
                                       "\xf7\xbf\xbf\xbf",
                                       "\xe2\x82",
                                       "\xff\xfe",
                                       ""};
    uint32_t seed = 12345; // the same pseudo-random byte strings every run
    for (int n = 0; n < 500; ++n) {
        std::string s;
        for (int k = 0; k < 12; ++k) {
            seed = seed * 1103515245u + 12345u;
            s.push_back(static_cast<char>(0x7F + (seed >> 16) % 0x81)); // mostly bytes of 0x80 and up
        }
        inputs.push_back(s);
    }
    for (const std::string &in : inputs) {
        SCOPED_TRACE(QByteArray::fromStdString(in).toHex().toStdString());
        std::u16string engine = kivo::script::utf8ToUtf16Lenient(in);
        QString client = kivo::Utf8ToWide(QByteArrayView(in.data(), qsizetype(in.size())));
        EXPECT_EQ(QString::fromUtf16(engine.data(), qsizetype(engine.size())), client);
    }
}

// GetFileList: "*.*" is every file, with or without an extension; "name.*" finds "name" too.
// Masks ignore letter case.
TEST_F(Api, GetFileListMasks)
{
    const QString folder = f.dir.path() + s("/masks");
    QDir().mkpath(folder + s("/sub.dir"));
    for (const char *name : {"README", "a.txt", "b.tar.gz", "readme.md"}) {
        QFile file(folder + u'/' + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const struct
    {
        const char *mask;
        const char *console;
    } cases[] = {
        {"*.*", "README,a.txt,b.tar.gz,readme.md"},
        {"*", "README,a.txt,b.tar.gz,readme.md"},
        {"*.txt", "a.txt"},
        {"README.*", "README,readme.md"},
        {"*.gz", "b.tar.gz"},
        {"*.none", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(run("", "writecon(GetFileList('" + folder.toUtf8() + "/" + c.mask + "'));"),
                  QStringList{QString::fromLatin1(c.console)});
    }
}

TEST_F(Api, ConsoleAndTimers)
{
    // The full-buffer line is expected once for 51 timers with different names, so exactly 50 fit.
    // Disabling an unknown timer reports it and changes nothing else.
    QStringList expected{s("90"), s("[EnableTimer]: Unable to create a timer.. timer buffer is full."),
                         s("[DisableTimer]: Timer object not found..")};
    EXPECT_EQ(run("i: Integer;",
                  "writecon(IntToStr(ReturnSystemTime));\nSendCMD('OPTION nick bob');\n"
                  "for i := 1 to 51 do EnableTimer('t' + IntToStr(i), 100);\nDisableTimer('none');\n"
                  "if (random(1) = 0) and (random(0) = 0) then;"),
              expected);
    // SendCMD takes the command without its slash; the slash is put in front before the client
    // gets it.
    EXPECT_EQ(f.client.calls, QStringList{s("ExecuteConsoleCommand(/OPTION nick bob)")});
}

TEST_F(Api, HttpFailureReturnsHttpFail)
{
    // Nothing normally listens on port 1 of the local machine, so the connection is refused
    // without any outside network. The script sees the failure as the returned text HTTP_FAIL, not
    // as an error that ends the run.
    EXPECT_EQ(run("", "writecon(GetHTTP('http://127.0.0.1:1/'));"),
              (QStringList{s("Script is downloading information off http://127.0.0.1:1/"),
                           s("ERROR: Connection refused"),
                           s("HTTP Request failed or timed out. returning HTTP_FAIL"), s("HTTP_FAIL")}));
}

// One client event to a script handler and back: onMessage answers through SendMsg.
TEST_F(Api, OnMessageAnswersThroughSendMsg)
{
    ASSERT_TRUE(
        f.load("procedure onMessage(ServWin: LongInt; Channel, User, Msg: string);\n"
               "begin if Msg = '!hi' then SendMsg(ServWin, Channel, 'hi ' + User); end;\nbegin end."));
    // Drops whatever loading the script did, so that only the answer is compared.
    f.client.calls.clear();
    // Arguments are passed as text, the handle too, and the handler still receives ServWin as a
    // number that SendMsg accepts.
    f.host->RaiseScriptEvent(s("onMessage"), {f.handle(f.server), s("#c"), s("bob"), s("!hi")}, true);
    EXPECT_EQ(f.client.calls, (QStringList{s("QueueSend(") + f.handle(f.server) + s(", 2, #c, hi bob)"),
                                           s("ShowOwnText(") + f.handle(f.server) + s(", 2, #c, hi bob)")}));
}

} // namespace
