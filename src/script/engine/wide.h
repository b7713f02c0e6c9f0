// Executable nodes of WideString (UTF-16 code units) and WideChar: conversions to and from the
// UTF-8 String, concatenation, comparison and indexing.
#pragma once

#include "statements.h"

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

struct WStrConcat : Expr
{
    std::vector<Expr *> parts;
    Value eval(Ctx &c) override
    {
        Value first = parts[0]->eval(c);
        std::u16string s = first.wstr();
        for (size_t i = 1; i < parts.size(); ++i) {
            Value v = parts[i]->eval(c);
            if (s.size() + v.wstrLen() > maxStringLength / 2)
                fail("Out of memory (string too long)", "EOutOfMemory");
            s += v.wstr();
        }
        return Value::ofWStr(std::move(s));
    }
};

template<Op O> struct WStrCmp : IntExpr
{
    Expr *l, *r;
    WStrCmp(Expr *a, Expr *b) : l(a), r(b) {}
    int64_t evalInt(Ctx &c) override
    {
        Value a = l->eval(c), b = r->eval(c);
        int k = a.wstr().compare(b.wstr());
        return compareOp<O>(k, 0);
    }
};

// ws[i]: a WideChar (code unit, 1-based).
struct WStrIndex : IntExpr
{
    Expr *s, *i;
    WStrIndex(Expr *a, Expr *b) : s(a), i(b) {}
    int64_t evalInt(Ctx &c) override
    {
        Value v = s->eval(c);
        int64_t k = i->evalInt(c);
        if (k < 1 || static_cast<size_t>(k) > v.wstrLen())
            fail("Index out of range (" + std::to_string(k) + ")", "ERangeError");
        return v.wstr()[static_cast<size_t>(k - 1)];
    }
};

struct WStrCharSet : Stmt // ws[i] := c
{
    Expr *s, *i, *v;
    Flow exec(Ctx &c) override
    {
        int64_t ch = v->evalInt(c);
        int64_t k = i->evalInt(c);
        Value *d = s->ref(c, nullptr);
        if (k < 1 || static_cast<size_t>(k) > d->wstrLen())
            rtError("Index out of range (" + std::to_string(k) + ")", pos.file, pos.row, pos.col,
                    "ERangeError");
        d->mutableWStr()[static_cast<size_t>(k - 1)] = static_cast<char16_t>(ch);
        return Flow::Normal;
    }
};

// Library routines over WideString (Copy, Pos, Delete, UTF8Decode ...): overloads of the String ones.
struct LibraryRoutine;
const std::vector<LibraryRoutine> &wideLibraryRoutines();

} // namespace kivo::script
