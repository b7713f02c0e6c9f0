// The standard library: system routines, string and date utilities, and the classes library.
#pragma once

#include "script/engine/exceptionobject.h"
#include "script/engine/program.h"

#include <string>
#include <vector>

namespace kivo::script {

// Helpers of the built-in routines: arguments in, results out.
inline const std::string &S(Value *a, int i)
{
    return a[i].str();
}
inline Value str(std::string s)
{
    return Value::ofStr(std::move(s));
}
inline Value integer(int64_t v)
{
    return Value::ofInt(v);
}
inline Value flt(double d)
{
    return Value::ofFloat(d);
}
inline Value boolean(bool b)
{
    Value v = Value::ofInt(b ? 1 : 0);
    v.tag = Tag::Bool;
    return v;
}
// ASCII lower case (identifiers, keys).
inline std::string lowerStr(std::string s)
{
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}
[[noreturn]] inline void convertError(const std::string &msg)
{
    rtError(msg, -1, 0, 0, "EConvertError");
}

struct LibraryRoutine
{
    const char *declaration;
    Builtin fn;
};

// Routines compiled as fast built-in calls (declaration text + implementation): all the tables below.
const std::vector<LibraryRoutine> &libraryRoutines();
const std::vector<LibraryRoutine> &systemRoutines();   // library.cpp
const std::vector<LibraryRoutine> &formatRoutines();   // library_format.cpp: FormatFloat, FloatToStrF
const std::vector<LibraryRoutine> &sysutilsRoutines(); // library_sysutils.cpp: more strings, maths, files
const std::vector<LibraryRoutine> &dateRoutines();     // library_dates.cpp
// Registers the classes library (TObject, Exception, TStrings, TStringList, streams) on an engine.
void registerLibraryClasses(Engine &engine);
// Types the library declarations use (name, definition).
const std::vector<std::pair<const char *, const char *>> &libraryTypes();
// A routine declared `external 'name@library'`: loads the shared library on first call.
NativeFunction externalFunction(const std::string &library, const std::string &name, const Signature &sig,
                                std::string *error);
// Format('%d items', [n]) with the arguments as variants.
std::string formatText(const std::string &fmt, const std::vector<Value> &args);
// The Ansi case functions on UTF-8 text: ASCII and the Latin-1 letters (U+00C0..U+00FE) change case;
// every other byte, including text that is not UTF-8, stays as it is.
std::string ansiCase(std::string s, bool upper);

} // namespace kivo::script
