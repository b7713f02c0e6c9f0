// The client's script API (the host's table of declarations, exactly as registered), with
// recording stubs for host tests: every call is recorded by name with its arguments, and returns a
// plausible value (window handles are small integers, the own nick is "me").
#pragma once

#include "script/engine/scriptengine.h"
#include "script/host/scriptapitable.h"

#include <cctype>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace kivo::script::test {

struct ApiDeclaration
{
    std::string declaration;
    Variant result; // what the stub returns (empty for procedures)
};

// Handles the stubs hand out.
constexpr int kServWin = 1;
constexpr int kChanWin = 2;
constexpr int kUserWin = 10;
constexpr int kMainMenu = 20;

// The whole table as the client registers it, each row with what its stub returns.
inline const std::vector<ApiDeclaration> &clientApi()
{
    static const std::vector<ApiDeclaration> list = [] {
        const std::map<std::string, Variant> results = {
            {"ReturnSystemTime", Variant(90)},
            {"random", Variant(0)},
            {"InputQuery", Variant(true)},
            {"spawnwindow", Variant(kUserWin)},
            {"spawnwindowex", Variant(kUserWin + 1)},
            {"WindowExist", Variant(true)},
            {"GetNickFromChannel", Variant("@op")},
            {"GetHoverNickFromChannel", Variant("")},
            {"GetMainMenu", Variant(kMainMenu)},
            {"CreateMenuEntry", Variant(kMainMenu + 1)},
            {"GetServerParam", Variant("")},
            {"SendDCC", Variant(true)},
            {"DCCPending", Variant(false)},
            {"GetNrOfDCCs", Variant(0)},
            {"GetDCCList", Variant("")},
            {"GetDCCSpeed", Variant(0)},
            {"StringSplit", Variant("")},
            {"GetStringsCount", Variant(0)},
            {"AddStrItem", Variant(0)},
            {"GetFileList", Variant("")},
            {"SelectFolder", Variant("")},
            {"getfilesize", Variant(0)},
            {"crc32file", Variant("00000000")},
            {"GetHTTP", Variant("HTTP_FAIL")},
            {"PostHTTP", Variant("HTTP_FAIL")},
            {"loadlibrary", Variant(0)},
            {"freelibrary", Variant(false)},
            {"GetStreamTime", Variant(0.0)},
            {"GetStreamTotalTime", Variant(0.0)},
            {"GetTagInfoFormatted", Variant("")},
            {"GetMaximumChannelID", Variant(8)},
        };
        std::vector<ApiDeclaration> rows;
        for (std::string_view declaration : ScriptApiDeclarations) {
            auto it = results.find(ScriptApiName(declaration));
            rows.push_back({std::string(declaration), it == results.end() ? Variant() : it->second});
        }
        return rows;
    }();
    return list;
}

// The routine name of a declaration ("function\tSendDCC (..." -> "SendDCC").
inline std::string apiName(std::string_view declaration)
{
    return ScriptApiName(declaration);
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
        for (const ScriptApiConstant &c : ScriptApiConstants)
            engine.registerConstant(std::string(c.name), c.value);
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
