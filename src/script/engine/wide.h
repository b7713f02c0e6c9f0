// Executable nodes of WideString (UTF-16 code units) and WideChar: conversions to and from the
// UTF-8 String, concatenation, comparison and indexing.
#pragma once

#include "script/engine/statements.h"

namespace kivo::script {

struct StrToWStr : Expr // String -> WideString (UTF-8 decoded)
{
    Expr *e;
    explicit StrToWStr(Expr *x) : e(x) {}
    Value eval(Ctx &c) override
    {
        Value v = e->eval(c);
        return Value::ofWStr(utf8ToUtf16(v.str()));
    }
};

struct WStrToStr : Expr // WideString -> String (UTF-8 encoded)
{
    Expr *e;
    explicit WStrToStr(Expr *x) : e(x) {}
    Value eval(Ctx &c) override
    {
        Value v = e->eval(c);
        return Value::ofStr(utf16ToUtf8(v.wstr()));
    }
};

struct UnitToWStr : Expr // Char or WideChar -> WideString of one code unit
{
    Expr *e;
    explicit UnitToWStr(Expr *x) : e(x) {}
    Value eval(Ctx &c) override
    {
        return Value::ofWStr(std::u16string(1, static_cast<char16_t>(e->evalInt(c))));
    }
};

struct WCharToStr : Expr // WideChar -> String (UTF-8 encoded)
{
    Expr *e;
    explicit WCharToStr(Expr *x) : e(x) {}
    Value eval(Ctx &c) override { return Value::ofStr(unitToUtf8(e->evalInt(c))); }
};

// Library routines over WideString (Copy, Pos, Delete, UTF8Decode ...): overloads of the String ones.
struct LibraryRoutine;
const std::vector<LibraryRoutine> &wideLibraryRoutines();

} // namespace kivo::script
