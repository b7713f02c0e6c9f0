// Compiler: tokens to the typed intermediate form, checking types on the way (one pass, as the
// language declares everything before use).
#pragma once

#include "script/engine/lexer.h"
#include "script/engine/program.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kivo::script {

struct CompileInput
{
    LexResult lexed;
    struct NativeFn
    {
        std::string declaration;
        NativeFunction fn;
    };
    std::vector<NativeFn> natives;
    std::vector<std::pair<std::string, int64_t>> constants;
    std::vector<const NativeClass *> classes;
    std::vector<std::pair<std::string, std::string>> types; // name, definition
    bool externalCalls = true;                              // `external` declarations allowed
    // library name -> path to load, nullopt: refused (unset: loaded as named)
    std::function<std::optional<std::string>(const std::string &)> libraryResolver;
    bool wholeLibrary = false; // register every library routine up front (checks the declarations)
};

struct CompileOutput
{
    std::unique_ptr<Program> program; // null on error
    std::vector<CompilerMessage> messages;
};

CompileOutput compileProgram(CompileInput &in);
// Checks that a declaration parses (used when it is registered).
bool checkDeclaration(const std::string &declaration, std::string *error);

} // namespace kivo::script
