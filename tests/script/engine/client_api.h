// The client's script API as the client registers it (declaration text exactly as registered), with
// recording stubs for host tests: every call is recorded by name with its arguments, and returns a
// plausible value (window handles are small integers, the own nick is "me").
#pragma once

#include "script/engine/scriptengine.h"

#include <cctype>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace kivo::script::test {

struct ApiDeclaration
{
    const char *declaration;
    Variant result; // what the stub returns (empty for procedures)
};

// Handles the stubs hand out.
constexpr int kServWin = 1;
constexpr int kChanWin = 2;
constexpr int kUserWin = 10;
constexpr int kMainMenu = 20;

// In registration order.
inline const std::vector<ApiDeclaration> &clientApi()
{
    static const std::vector<ApiDeclaration> list = {
        {"Function ReturnSystemTime: Cardinal", Variant(90)},
        {"procedure writecon (const t: string)", {}},
        {"procedure showmessage (const t: string)", {}},
        {"function random (max: integer): integer", Variant(0)},
        {"Procedure SendCMD (cmd: String)", {}},
        {"procedure ModifyToolTipWait (msec: Integer);", {}},
        {"procedure ModifyToolTipHideWait (msec: Integer);", {}},
        {"procedure ForceHint;", {}},
        {"function InputQuery(const ACaption, APrompt: string; var Value: string): Boolean;", Variant(true)},
        {"function spawnwindow (const cap: string): longint", Variant(kUserWin)},
        {"function spawnwindowex (cap: string; formname: string): longint", Variant(kUserWin + 1)},
        {"procedure destroywindow (winhandle: longint)", {}},
        {"procedure SetCaption (winhandle: longint; const cap: string)", {}},
        {"procedure cleartext (winhandle: longint);", {}},
        {"procedure modifytext (winhandle: longint; line: integer; txt: string);", {}},
        {"procedure WriteText (winhandle: LongInt; const line: String)", {}},
        {"Function WindowExist (winhandle: LongInt): Boolean", Variant(true)},
        {"Function ObjectConvert (AllHandle: LongInt): TObject", {}},
        {"Procedure GetKivoState (var ActServWin: LongInt; var ActChannel: String; var ActChatWin: LongInt)",
         {}},
        {"Function GetNickFromChannel (ChanWin: Longint): String", Variant("@op")},
        {"Function GetHoverNickFromChannel (ChanWin: Longint): String", Variant("")},
        {"procedure EnableUTF8onListBox (var ListBox: TListBox);", {}},
        {"Procedure EnableMenu (MenuObject: LongInt)", {}},
        {"Function GetMainMenu: LongInt", Variant(kMainMenu)},
        {"Procedure ClearMenu (MenuObject: LongInt)", {}},
        {"Function CreateMenuEntry (MenuObject: LongInt; Caption: String): LongInt", Variant(kMainMenu + 1)},
        {"Procedure SendRaw (ServWin: LongInt; Data: String)", {}},
        {"function GetServerParam (ServWin: LongInt; Param: String): String", Variant("")},
        {"Procedure SendSvrCmd (ServWin: LongInt; Cmd: String)", {}},
        {"Procedure TimedSendRaw (ServWin: LongInt; Data: String; Seconds: Integer)", {}},
        {"Procedure SendMsg (ServWin: LongInt; Target: String; Content: String)", {}},
        {"Procedure TimedSendMsg (ServWin: LongInt; Target: String; Content: String; Seconds: Integer)", {}},
        {"Procedure SendAction (ServWin: LongInt; Target: String; Content: String)", {}},
        {"Procedure TimedSendAction (ServWin: LongInt; Target: String; Content: String; Seconds: Integer)",
         {}},
        {"Procedure GetNickFromCon (ServWin: LongInt; var Nick: String);", {}},
        {"function\tSendDCC (ServWin: LongInt; Nick: String; FileName: String): Boolean;", Variant(true)},
        {"Function DCCPending: Boolean", Variant(false)},
        {"Function GetNrOfDCCs: Integer", Variant(0)},
        {"Function GetDCCList: String", Variant("")},
        {"Procedure StopDCC (DCCID: Integer)", {}},
        {"Function GetDCCSpeed (DCCID: Integer): Integer", Variant(0)},
        {"Function StringSplit (Data: String; Index: Integer): string", Variant("")},
        {"Function GetStringsCount (Data: String): Integer", Variant(0)},
        {"Function AddStrItem (var Data: String; Item: String): Integer;", Variant(0)},
        {"Procedure DelStrItem (var Data: String; Index: Integer);", {}},
        {"function UTF8Decode (Inp: String): WideString;", {}},
        {"function UTF8Encode (Inp: WideString): String;", {}},
        {"Function GetFileList (Path: String): String;", Variant("")},
        {"Function SelectFolder (caption: String): String;", Variant("")},
        {"function getfilesize (FileName: String): Integer", Variant(0)},
        {"function crc32file (FileName: String): String", Variant("00000000")},
        {"procedure WriteINISetting (FileName: String; Section: String; Param: String; Content: String);",
         {}},
        {"function ReadINISetting (FileName: String; Section: String; Param: String; Default: String): "
         "String;",
         {}},
        {"Function GetHTTP (url: String): String;", Variant("HTTP_FAIL")},
        {"Function PostHTTP (url: string; postdata: string): String;", Variant("HTTP_FAIL")},
        {"procedure EnableTimer (TimerName: String; msec: integer);", {}},
        {"procedure DisableTimer (TimerName: String);", {}},
        {"function loadlibrary (lib: string): integer", Variant(0)},
        {"function freelibrary (libnode: integer): boolean", Variant(false)},
        {"Procedure rundllprocnoparam (dll: integer; proc: string)", {}},
        {"Procedure rundllprocparam (dll: integer; proc: string; param: string)", {}},
        {"Procedure var_debug (tracename: string; var trace_addr: longint)", {}},
        {"function GetStreamTime (ChannelID: Integer): Double", Variant(0.0)},
        {"function GetStreamTotalTime (ChannelID: Integer): Double", Variant(0.0)},
        {"procedure StopAllStreams;", {}},
        {"procedure StopStream (ChannelID: Integer);", {}},
        {"procedure PauseStream (ChannelID: Integer);", {}},
        {"procedure ResumeStream (ChannelID: Integer);", {}},
        {"procedure PlayStream (StreamFileName: String);", {}},
        {"procedure PlayStreamAt (StreamFileName: String; ChannelID: Integer; Attrib: Integer);", {}},
        {"function GetTagInfoFormatted (ChannelID: Integer; Format: String): WideString;", Variant("")},
        {"function GetMaximumChannelID: Integer", Variant(8)},
    };
    return list;
}

// The routine name of a declaration ("function\tSendDCC (..." -> "SendDCC").
inline std::string apiName(const std::string &declaration)
{
    size_t k = 0;
    while (k < declaration.size() && std::isalpha(static_cast<unsigned char>(declaration[k])))
        ++k;
    while (k < declaration.size() && std::isspace(static_cast<unsigned char>(declaration[k])))
        ++k;
    size_t end = k;
    while (end < declaration.size() &&
           (std::isalnum(static_cast<unsigned char>(declaration[end])) || declaration[end] == '_'))
        ++end;
    return declaration.substr(k, end - k);
}

struct ApiCall
{
    std::string name;
    std::vector<std::string> args;
    bool operator==(const ApiCall &o) const { return name == o.name && args == o.args; }
};

inline std::ostream &operator<<(std::ostream &os, const ApiCall &c)
{
    os << c.name << "(";
    for (size_t k = 0; k < c.args.size(); ++k)
        os << (k ? ", " : "") << "'" << c.args[k] << "'";
    return os << ")";
}

// Registers the whole API with recording stubs. `overrides` replaces the behaviour of a routine
// (by its name as declared) after the call is recorded, e.g. to write var parameters back.
class RecordingApi
{
public:
    std::vector<ApiCall> calls;
    std::map<std::string, NativeFunction> overrides;

    RecordingApi()
    {
        // Var parameters and pass-through conversions behave as the client's do.
        overrides["GetNickFromCon"] = [](NativeArgs &a) {
            a[1] = Variant("me");
            return Variant();
        };
        overrides["GetKivoState"] = [](NativeArgs &a) {
            a[0] = Variant(kServWin);
            a[1] = Variant("#kivo");
            a[2] = Variant(kChanWin);
            return Variant();
        };
        overrides["UTF8Decode"] = [](NativeArgs &a) { return a[0]; }; // wide strings cross as UTF-8
        overrides["UTF8Encode"] = [](NativeArgs &a) { return a[0]; };
        overrides["ReadINISetting"] = [](NativeArgs &a) { return a[3]; };
    }

    // Registers every declaration; returns the declarations that did not register, with the reason.
    std::vector<std::string> registerWith(Engine &engine)
    {
        std::vector<std::string> failed;
        engine.registerClass("TListBox");
        for (const ApiDeclaration &d : clientApi()) {
            std::string name = apiName(d.declaration);
            Variant result = d.result;
            std::string why;
            bool ok = engine.registerFunction(
                d.declaration,
                [this, name, result](NativeArgs &args) {
                    ApiCall call{name, {}};
                    for (const Variant &a : args)
                        call.args.push_back(a.toString());
                    calls.push_back(call);
                    auto it = overrides.find(name);
                    if (it != overrides.end())
                        return it->second(args);
                    return result;
                },
                &why);
            if (!ok)
                failed.push_back(std::string(d.declaration) + ": " + why);
        }
        for (const auto &[name, value] :
             std::vector<std::pair<const char *, int64_t>>{{"SAMPLE_MONO", 2},
                                                           {"SAMPLE_LOOP", 4},
                                                           {"STREAM_AUTOFREE", 0x40000},
                                                           {"STREAM_PRESCAN", 0x20000}})
            engine.registerConstant(name, value);
        return failed;
    }

    // The recorded calls other than writecon, then forgets all of them.
    std::vector<ApiCall> takeCalls(std::vector<std::string> *console = nullptr)
    {
        std::vector<ApiCall> out;
        for (ApiCall &c : calls) {
            if (c.name == "writecon") {
                if (console)
                    console->push_back(c.args.at(0));
            } else {
                out.push_back(std::move(c));
            }
        }
        calls.clear();
        return out;
    }
};

} // namespace kivo::script::test
