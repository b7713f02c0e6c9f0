// Runs every script of lang/ and compares what it prints, or the error it stops with, with the
// expectations written in its comments:
//   { expect: text }                 the next line the script prints (writeln)
//   { expect error ROW:COL: text }   compilation or run fails at ROW:COL with a message containing text
//   { expect include NAME: text }    the include callback serves NAME with text (\n for line breaks)
// `TestDir` gives a script an empty folder of its own for file tests (removed afterwards).
#include "script/engine/scriptengine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <unistd.h>

namespace {

using namespace kivo::script;

// What parse() gathers from one script. The position and text of the error count only when `error`
// is set, while `lines` is compared in both cases.
struct Expectations
{
    std::vector<std::string> lines;
    bool error = false;
    int row = 0, col = 0;
    std::string text;
    // Keyed by the name exactly as the comment writes it; the include callback looks it up
    // unchanged.
    std::map<std::string, std::string> includes;
};

// Binary mode keeps the bytes of the script as they are. A file that can't be opened gives an
// empty string, not an error.
std::string readAll(const std::filesystem::path &p)
{
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The text of every "{ expect...}" comment of a line.
std::vector<std::string> expectComments(const std::string &line)
{
    std::vector<std::string> found;
    size_t from = 0;
    for (;;) {
        size_t k = line.find("{ expect", from);
        if (k == std::string::npos)
            break;
        // A comment ends at the last brace before the next "{ expect", or at the last one of the
        // line, so the expected text may itself hold a closing brace: "{ expect: a}b }" yields
        // "expect: a}b ". For the same reason no other closing brace may follow the comment on its
        // line.
        size_t end = line.rfind('}');
        size_t next = line.find("{ expect", k + 1);
        size_t close = next == std::string::npos ? end : line.rfind('}', next);
        // A comment that isn't closed on its own line ends the scan; those found before it are
        // kept.
        if (close == std::string::npos || close < k)
            break;
        // Skips the brace and the space after it, so every entry starts with "expect".
        found.push_back(line.substr(k + 2, close - k - 2));
        from = close + 1;
    }
    return found;
}

// Strips spaces only, not tabs or carriage returns. A string of nothing but spaces becomes empty.
std::string trimmed(std::string s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    while (!s.empty() && s.front() == ' ')
        s.erase(s.begin());
    return s;
}

// Goes through the source line by line and sorts each comment by its prefix; a comment with none
// of the three prefixes is ignored. Expected lines add up in source order, whereas a second error
// comment overwrites the first.
Expectations parse(const std::string &src)
{
    Expectations e;
    std::istringstream in(src);
    std::string line;
    while (std::getline(in, line)) {
        for (std::string c : expectComments(line)) {
            if (c.rfind("expect:", 0) == 0) {
                std::string v = c.substr(7);
                // Only one leading space is dropped, so further ones are part of the expected
                // line: "expect:   x" stands for "  x". Trailing spaces all go, which means a
                // printed line that ends in a space can't be expected.
                if (!v.empty() && v.front() == ' ')
                    v.erase(v.begin());
                while (!v.empty() && v.back() == ' ')
                    v.pop_back();
                e.lines.push_back(v);
            } else if (c.rfind("expect error ", 0) == 0) {
                std::string rest = c.substr(13);
                e.error = true;
                // atoi stops at the first character that is no digit, so "3:14: Unknown name"
                // gives row 3 here and column 14 after the first colon; the text starts after the
                // second colon and may contain more of them.
                e.row = std::atoi(rest.c_str());
                size_t colon = rest.find(':');
                e.col = std::atoi(rest.c_str() + colon + 1);
                size_t colon2 = rest.find(':', colon + 1);
                e.text = trimmed(rest.substr(colon2 + 1));
            } else if (c.rfind("expect include ", 0) == 0) {
                std::string rest = c.substr(15);
                size_t colon = rest.find(':');
                std::string body = rest.substr(colon + 1);
                if (!body.empty() && body.front() == ' ')
                    body.erase(body.begin());
                while (!body.empty() && body.back() == ' ')
                    body.pop_back();
                // Turns each backslash followed by n into a real line break. Searching from the
                // front again is fine, as the replacement holds no backslash and the loop runs out
                // of matches.
                for (size_t k; (k = body.find("\\n")) != std::string::npos;)
                    body.replace(k, 2, "\n");
                e.includes[rest.substr(0, colon)] = body;
            }
        }
    }
    return e;
}

// Returns bare file names, which serve both as test parameters and as the names given to the
// engine. A directory is listed in no fixed order, so sorting keeps the order of the tests stable.
std::vector<std::string> scripts()
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(KIVO_SCRIPT_TESTS_DIR))
        if (entry.path().extension() == ".pas")
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class Language : public ::testing::TestWithParam<std::string>
{
};

TEST_P(Language, Script)
{
    std::filesystem::path path = std::filesystem::path(KIVO_SCRIPT_TESTS_DIR) / GetParam();
    std::string src = readAll(path);
    Expectations want = parse(src);
    Engine engine;
    engine.setStepLimit(50'000'000);
    std::vector<std::string> printed;
    // writeln with any number of arguments, as Pascal's: one line of all of them
    for (int n = 0; n <= 16; ++n) {
        // Builds one overload for each count of arguments: n = 0 gives "procedure writeln;", n = 2
        // gives "procedure writeln(const A0: Variant; const A1: Variant);".
        std::string decl = "procedure writeln";
        for (int k = 0; k < n; ++k)
            decl += (k ? "; const A" : "(const A") + std::to_string(k) + ": Variant";
        decl += n ? ");" : ";";
        // All overloads append to the same list, so the lines stay in the order the script printed
        // them, whatever their argument counts.
        engine.registerFunction(decl, [&](NativeArgs &a) {
            std::string line;
            for (const Variant &v : a)
                line += v.toString();
            printed.push_back(line);
            return Variant();
        });
    }
    // The process id and the script name keep test processes that run side by side out of each
    // other's folders.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("kivo-lang-" + std::to_string(::getpid()) + "-" + GetParam());
    // An earlier process with the same id may have left files here; the script has to start with
    // an empty folder.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    struct RemoveDir
    {
        std::filesystem::path p;
        // Runs however the test body is left. The overload with an error code is used because an
        // exception leaving a destructor would end the whole test program.
        ~RemoveDir()
        {
            std::error_code ec;
            std::filesystem::remove_all(p, ec);
        }
    } removeDir{dir};
    engine.registerFunction("function TestDir: string;", [&](NativeArgs &) { return Variant(dir.string()); });
    engine.setIncludeHandler([&](const std::string &name) -> std::optional<std::string> {
        auto it = want.includes.find(name);
        // A name without an "expect include" comment counts as not found, which lets a script test
        // a missing include.
        if (it == want.includes.end())
            return std::nullopt;
        return it->second;
    });
    // Comes after the functions and the include handler are registered, since compiling needs
    // both.
    engine.setScript(src, GetParam());
    bool compiled = engine.compile();
    std::string failure;
    int row = 0, col = 0;
    if (!compiled) {
        // Only the first error is compared; messages of other kinds are passed over.
        for (const CompilerMessage &m : engine.messages())
            if (m.kind == CompilerMessage::Kind::Error) {
                failure = m.text;
                row = m.row;
                col = m.col;
                break;
            }
    } else if (!engine.runMain()) {
        failure = engine.lastError();
        // A run error carries its position inside the message: "name(12:5): text" gives row 12 and
        // column 5. Without that pattern both stay 0.
        size_t open = failure.find('(');
        if (open != std::string::npos && failure.find("): ", open) != std::string::npos) {
            row = std::atoi(failure.c_str() + open + 1);
            col = std::atoi(failure.c_str() + failure.find(':', open) + 1);
        }
    }
    std::string all;
    for (auto &l : printed)
        all += l + "\n";
    if (want.error) {
        EXPECT_FALSE(failure.empty()) << "expected an error; printed:\n" << all;
        // The expected text needs to be only a part of the message, but row and column must match
        // exactly.
        EXPECT_NE(failure.find(want.text), std::string::npos) << "error was: " << failure;
        EXPECT_EQ(row, want.row) << "error was: " << failure;
        EXPECT_EQ(col, want.col) << "error was: " << failure;
    } else {
        EXPECT_TRUE(failure.empty()) << failure << " at " << row << ":" << col;
    }
    // Checked for failing scripts too: what they print before the error has to be listed as well.
    EXPECT_EQ(printed, want.lines) << "printed:\n" << all;
}

INSTANTIATE_TEST_SUITE_P(Scripts, Language, ::testing::ValuesIn(scripts()),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                             // Drops ".pas" and replaces what GoogleTest doesn't accept in a test
                             // name, so "for-in.pas" becomes "for_in". Test names must be unique,
                             // so two scripts may not differ in punctuation alone.
                             std::string n = info.param.substr(0, info.param.size() - 4);
                             for (char &c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return n;
                         });

} // namespace
