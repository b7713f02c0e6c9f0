// The client's script API: every routine the host registers with the script engine, by its
// declaration text exactly as scripts see it, in registration order, and the integer constants
// registered beside them. Plain data (no Qt, no engine), so the host registers from it and the
// tests of the engine and of the host loop over the same rows.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kivo::script {

inline constexpr std::array<std::string_view, 72> ScriptApiDeclarations = {
    // console, dialogs and miscellany
    "Function ReturnSystemTime: Cardinal",
    "procedure writecon (const t: string)",
    "procedure showmessage (const t: string)",
    "function random (max: integer): integer",
    "Procedure SendCMD (cmd: String)",
    "procedure ModifyToolTipWait (msec: Integer);",
    "procedure ModifyToolTipHideWait (msec: Integer);",
    "procedure ForceHint;",
    "function InputQuery(const ACaption, APrompt: string; var Value: string): Boolean;",
    // windows
    "function spawnwindow (const cap: string): longint",
    "function spawnwindowex (cap: string; formname: string): longint",
    "procedure destroywindow (winhandle: longint)",
    "procedure SetCaption (winhandle: longint; const cap: string)",
    "procedure cleartext (winhandle: longint);",
    "procedure modifytext (winhandle: longint; line: integer; txt: string);",
    "procedure WriteText (winhandle: LongInt; const line: String)",
    "Function WindowExist (winhandle: LongInt): Boolean",
    "Function ObjectConvert (AllHandle: LongInt): TObject",
    "Procedure GetKivoState (var ActServWin: LongInt; var ActChannel: String; var ActChatWin: LongInt)",
    "Function GetNickFromChannel (ChanWin: Longint): String",
    "Function GetHoverNickFromChannel (ChanWin: Longint): String",
    "procedure EnableUTF8onListBox (var ListBox: TListBox);",
    // menus
    "Procedure EnableMenu (MenuObject: LongInt)",
    "Function GetMainMenu: LongInt",
    "Procedure ClearMenu (MenuObject: LongInt)",
    "Function CreateMenuEntry (MenuObject: LongInt; Caption: String): LongInt",
    // server connections
    "Procedure SendRaw (ServWin: LongInt; Data: String)",
    "function GetServerParam (ServWin: LongInt; Param: String): String",
    "Procedure SendSvrCmd (ServWin: LongInt; Cmd: String)",
    "Procedure TimedSendRaw (ServWin: LongInt; Data: String; Seconds: Integer)",
    "Procedure SendMsg (ServWin: LongInt; Target: String; Content: String)",
    "Procedure TimedSendMsg (ServWin: LongInt; Target: String; Content: String; Seconds: Integer)",
    "Procedure SendAction (ServWin: LongInt; Target: String; Content: String)",
    "Procedure TimedSendAction (ServWin: LongInt; Target: String; Content: String; Seconds: Integer)",
    "Procedure GetNickFromCon (ServWin: LongInt; var Nick: String);",
    // DCC (the first blank of SendDCC is a tab)
    "function\tSendDCC (ServWin: LongInt; Nick: String; FileName: String): Boolean;",
    "Function DCCPending: Boolean",
    "Function GetNrOfDCCs: Integer",
    "Function GetDCCList: String",
    "Procedure StopDCC (DCCID: Integer)",
    "Function GetDCCSpeed (DCCID: Integer): Integer",
    // lists and text
    "Function StringSplit (Data: String; Index: Integer): string",
    "Function GetStringsCount (Data: String): Integer",
    "Function AddStrItem (var Data: String; Item: String): Integer;",
    "Procedure DelStrItem (var Data: String; Index: Integer);",
    "function UTF8Decode (Inp: String): WideString;",
    "function UTF8Encode (Inp: WideString): String;",
    // files and folders
    "Function GetFileList (Path: String): String;",
    "Function SelectFolder (caption: String): String;",
    "function getfilesize (FileName: String): Integer",
    "function crc32file (FileName: String): String",
    "procedure WriteINISetting (FileName: String; Section: String; Param: String; Content: String);",
    "function ReadINISetting (FileName: String; Section: String; Param: String; Default: String): String;",
    // HTTP
    "Function GetHTTP (url: String): String;",
    "Function PostHTTP (url: string; postdata: string): String;",
    // timers
    "procedure EnableTimer (TimerName: String; msec: integer);",
    "procedure DisableTimer (TimerName: String);",
    // libraries
    "function loadlibrary (lib: string): integer",
    "function freelibrary (libnode: integer): boolean",
    "Procedure rundllprocnoparam (dll: integer; proc: string)",
    "Procedure rundllprocparam (dll: integer; proc: string; param: string)",
    // debugging
    "Procedure var_debug (tracename: string; var trace_addr: longint)",
    // audio
    "function GetStreamTime (ChannelID: Integer): Double",
    "function GetStreamTotalTime (ChannelID: Integer): Double",
    "procedure StopAllStreams;",
    "procedure StopStream (ChannelID: Integer);",
    "procedure PauseStream (ChannelID: Integer);",
    "procedure ResumeStream (ChannelID: Integer);",
    "procedure PlayStream (StreamFileName: String);",
    "procedure PlayStreamAt (StreamFileName: String; ChannelID: Integer; Attrib: Integer);",
    "function GetTagInfoFormatted (ChannelID: Integer; Format: String): WideString;",
    "function GetMaximumChannelID: Integer",
};

struct ScriptApiConstant
{
    std::string_view name;
    std::int64_t value;
};

// Flag values of the audio library for the Attrib argument of PlayStreamAt.
inline constexpr std::array<ScriptApiConstant, 4> ScriptApiConstants = {{
    {"SAMPLE_MONO", 2},
    {"SAMPLE_LOOP", 4},
    {"STREAM_AUTOFREE", 0x40000},
    {"STREAM_PRESCAN", 0x20000},
}};

// The declared routines that this client does not carry out yet (they wait for their
// subsystems), by name as declared: none now. Every other declaration has its implementation
// in ScriptApi, which checks at compile time that each declaration is on exactly one side.
inline constexpr std::array<std::string_view, 0> ScriptApiNotAvailable = {};

// The routine name of a declaration ("function\tSendDCC (..." gives "SendDCC"): the word after
// the leading keyword and its blanks.
constexpr std::string_view ScriptApiRoutineName(std::string_view declaration)
{
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    size_t k = 0;
    while (k < declaration.size() && letter(declaration[k]))
        ++k;
    while (k < declaration.size() && (declaration[k] == ' ' || declaration[k] == '\t'))
        ++k;
    size_t end = k;
    while (end < declaration.size() &&
           (letter(declaration[end]) || digit(declaration[end]) || declaration[end] == '_'))
        ++end;
    return declaration.substr(k, end - k);
}

inline std::string ScriptApiName(std::string_view declaration)
{
    return std::string(ScriptApiRoutineName(declaration));
}

// Whether a routine is on the not-available list (exact spelling).
constexpr bool ScriptApiIsNotAvailable(std::string_view name)
{
    for (std::string_view listed : ScriptApiNotAvailable) {
        if (listed == name)
            return true;
    }
    return false;
}

} // namespace kivo::script
