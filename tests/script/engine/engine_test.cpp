// The engine's host-facing interface: registration by declaration, var parameters written back,
// calls by name, includes and defines, message positions, globals, hooks and isolation.
#include "scriptengine.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

namespace {

using namespace kivo::script;

std::string firstError(const Engine &e)
{
    for (const CompilerMessage &m : e.messages())
        if (m.kind == CompilerMessage::Kind::Error)
            return m.toString();
    return {};
}

struct Compiled
{
    Engine engine;
    std::vector<std::string> out;
    explicit Compiled(const std::string &script, std::function<void(Engine &)> setup = nullptr)
    {
        engine.registerFunction("procedure writecon (const t: string)", [this](NativeArgs &a) {
            out.push_back(a[0].toString());
            return Variant();
        });
        if (setup)
            setup(engine);
        engine.setScript(script, "main.ps");
    }
};

// Every declaration form the client registers must parse, including a tab after `function`.
TEST(ScriptEngine, RegistersClientDeclarationsAsWritten)
{
    const char *declarations[] = {
        "Function ReturnSystemTime: Cardinal",
        "procedure writecon (const t: string)",
        "function random (max: integer): integer",
        "Procedure SendCMD (cmd: String)",
        "procedure ModifyToolTipWait (msec: Integer);",
        "procedure ForceHint;",
        "function InputQuery(const ACaption, APrompt: string; var Value: string): Boolean;",
        "function spawnwindowex (cap: string; formname: string): longint",
        "Procedure GetKivoState (var ActServWin: LongInt; var ActChannel: String; var ActChatWin: LongInt)",
        "Function ObjectConvert (AllHandle: LongInt): TObject",
        "procedure EnableUTF8onListBox (var ListBox: TStringList);",
        "function\tSendDCC (ServWin: LongInt; Nick: String; FileName: String): Boolean;",
        "Function AddStrItem (var Data: String; Item: String): Integer;",
        "function UTF8Decode (Inp: String): WideString;",
        "function GetStreamTime (ChannelID: Integer): Double",
        "Procedure var_debug (tracename: string; var trace_addr: longint)",
        "function GetTagInfoFormatted (ChannelID: Integer; Format: String): WideString;",
    };
    Engine e;
    for (const char *d : declarations) {
        std::string why;
        EXPECT_TRUE(e.registerFunction(
            d, [](NativeArgs &) { return Variant(); }, &why))
            << d << ": " << why;
    }
    e.setScript("begin end.");
    EXPECT_TRUE(e.compile()) << firstError(e);
    std::string why;
    EXPECT_FALSE(e.registerFunction("not a declaration", nullptr, &why));
    EXPECT_FALSE(why.empty());
}

} // namespace
