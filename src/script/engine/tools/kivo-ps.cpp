// kivo-ps: compiles a script file, prints the compiler messages, runs its main block.
//   kivo-ps [-D SYMBOL]... [--steps N] [--call NAME [ARG...]] file.pas
// Exit status: 0 success, 1 compile error, 2 run-time error, 3 usage or file error.
#include "script/engine/scriptengine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {
// An empty file gives an empty string, not nullopt; nullopt means the file could not be opened.
// main and the include handler both rely on that difference.
std::optional<std::string> readFile(const std::string &path)
{
    // Binary mode keeps the bytes as stored, line ends included.
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return std::nullopt;
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Keeps the trailing slash so that a name can be appended directly: "a/b.pas" gives "a/", and
// "b.pas" gives "", which leaves the name relative to the working directory.
std::string folderOf(const std::string &path)
{
    auto k = path.find_last_of('/');
    return k == std::string::npos ? std::string() : path.substr(0, k + 1);
}
} // namespace

int main(int argc, char **argv)
{
    using namespace kivo::script;
    std::string file;
    std::vector<std::string> defines;
    uint64_t steps = 0;
    std::string callName;
    std::vector<Variant> callArgs;
    // An option that lacks its value falls through to the later branches. The first word without a
    // leading '-' becomes the script file, so the arguments for --call have to follow the file
    // name.
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-D" && i + 1 < argc)
            defines.push_back(argv[++i]);
        else if (a == "--steps" && i + 1 < argc)
            steps = std::strtoull(argv[++i], nullptr, 10);
        else if (a == "--call" && i + 1 < argc)
            callName = argv[++i];
        else if (file.empty() && !a.empty() && a[0] != '-')
            file = a;
        else if (!callName.empty())
            callArgs.emplace_back(a);
        else {
            std::fprintf(stderr,
                         "usage: kivo-ps [-D SYMBOL]... [--steps N] file.pas [--call NAME [ARG...]]\n");
            return 3;
        }
    }
    if (file.empty()) {
        std::fprintf(stderr, "usage: kivo-ps [-D SYMBOL]... [--steps N] file.pas [--call NAME [ARG...]]\n");
        return 3;
    }
    auto text = readFile(file);
    if (!text) {
        std::fprintf(stderr, "kivo-ps: cannot read %s\n", file.c_str());
        return 3;
    }
    Engine engine;
    std::string base = folderOf(file);
    // Names starting with '/' are read as they stand; others are looked up in the main script's
    // folder, even when an included file asks for them. The lambda keeps its own copy of base.
    engine.setIncludeHandler([base](const std::string &name) -> std::optional<std::string> {
        if (!name.empty() && name[0] == '/')
            return readFile(name);
        return readFile(base + name);
    });
    for (auto &d : defines)
        engine.define(d);
    engine.setStepLimit(steps);
    // write and writeln take any number of arguments of any simple type, as Pascal's do (up to 16);
    // `writeln;` ends the line
    auto emit = [](NativeArgs &a, bool newline) {
        std::string s;
        for (const Variant &v : a)
            s += v.toString();
        if (newline)
            s += '\n';
        // Written by length in one call, so a zero byte inside a script string does not cut the
        // output short.
        std::fwrite(s.data(), 1, s.size(), stdout);
        return Variant();
    };
    // One overload is registered per argument count. For n = 2 the text becomes "procedure
    // writeln(const A0: Variant; const A1: Variant);", and for n = 0 just "procedure writeln;".
    for (int n = 0; n <= 16; ++n) {
        std::string params;
        for (int k = 0; k < n; ++k)
            params += (k ? "; const A" : "(const A") + std::to_string(k) + ": Variant";
        params += n ? ");" : ";";
        engine.registerFunction("procedure writeln" + params,
                                [emit](NativeArgs &a) { return emit(a, true); });
        if (n > 0)
            engine.registerFunction("procedure write" + params,
                                    [emit](NativeArgs &a) { return emit(a, false); });
    }
    engine.registerFunction("procedure writecon(const t: string);",
                            [emit](NativeArgs &a) { return emit(a, true); });
    engine.setScript(*text, file);
    bool ok = engine.compile();
    // Messages are printed whether or not compilation succeeded, so warnings and hints of a
    // working script show too.
    for (const CompilerMessage &m : engine.messages()) {
        const char *kind = m.kind == CompilerMessage::Kind::Error     ? "Error"
                           : m.kind == CompilerMessage::Kind::Warning ? "Warning"
                                                                      : "Hint";
        std::printf("%s(%d:%d): %s: %s\n", m.file.c_str(), m.row, m.col, kind, m.text.c_str());
    }
    if (!ok) {
        std::fflush(stdout);
        return 1;
    }
    if (!engine.runMain()) {
        std::printf("Runtime error: %s\n", engine.lastError().c_str());
        std::fflush(stdout);
        return 2;
    }
    // The named routine runs only after the main block has ended without error. Its arguments are
    // passed as string variants.
    if (!callName.empty()) {
        Variant result;
        if (!engine.call(callName, callArgs, &result)) {
            std::printf("Runtime error: %s\n", engine.lastError().c_str());
            std::fflush(stdout);
            return 2;
        }
        // An empty result prints nothing, not even a blank line.
        if (!result.isEmpty())
            std::printf("%s\n", result.toString().c_str());
    }
    std::fflush(stdout);
    return 0;
}
