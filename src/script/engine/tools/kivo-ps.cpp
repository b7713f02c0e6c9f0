// kivo-ps: compiles a script file, prints the compiler messages, runs its main block.
//   kivo-ps [-D SYMBOL]... [--steps N] [--call NAME [ARG...]] file.pas
// Exit status: 0 success, 1 compile error, 2 run-time error, 3 usage or file error.
#include "scriptengine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {
std::optional<std::string> readFile(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return std::nullopt;
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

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
    engine.setIncludeHandler([base](const std::string &name) -> std::optional<std::string> {
        if (!name.empty() && name[0] == '/')
            return readFile(name);
        return readFile(base + name);
    });
    for (auto &d : defines)
        engine.define(d);
    engine.setStepLimit(steps);
    std::string out;
    auto print = [](NativeArgs &a) {
        std::string s = a.empty() ? std::string() : a[0].toString();
        s += '\n';
        std::fwrite(s.data(), 1, s.size(), stdout);
        return Variant();
    };
    engine.registerFunction("procedure writeln(const S: Variant);", print);
    engine.registerFunction("procedure writecon(const t: string);", print);
    engine.registerFunction("procedure write(const S: Variant);", [](NativeArgs &a) {
        std::string s = a.empty() ? std::string() : a[0].toString();
        std::fwrite(s.data(), 1, s.size(), stdout);
        return Variant();
    });
    engine.setScript(*text, file);
    bool ok = engine.compile();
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
    if (!callName.empty()) {
        Variant result;
        if (!engine.call(callName, callArgs, &result)) {
            std::printf("Runtime error: %s\n", engine.lastError().c_str());
            std::fflush(stdout);
            return 2;
        }
        if (!result.isEmpty())
            std::printf("%s\n", result.toString().c_str());
    }
    std::fflush(stdout);
    return 0;
}
