// Executable nodes: the typed intermediate form the compiler produces and the run time walks.
// Integer, boolean, character and enumeration expressions evaluate through evalInt, floating ones
// through evalFloat, so no statically typed operation goes through variant dispatch.
#pragma once

#include "script/engine/program.h"
#include "script/engine/textsearch.h"

#include <cmath>

namespace kivo::script {

struct Pos
{
    int file = 0, row = 0, col = 0;
};

struct Expr : Node
{
    Type *type = nullptr;
    Pos pos;
    virtual Value eval(Ctx &c) = 0;
    virtual int64_t evalInt(Ctx &c) { return eval(c).i; }
    virtual double evalFloat(Ctx &c) { return eval(c).d; }
    // Lvalues: the storage slot; owner receives the heap object holding the slot (kept alive by
    // var parameters). Null for expressions that are not variables.
    virtual Value *ref(Ctx &c, Value *owner) { return nullptr; }
    virtual bool isLvalue() const { return false; }
    [[noreturn]] void fail(const std::string &msg, const char *cls = "Exception") const
    {
        rtError(msg, pos.file, pos.row, pos.col, cls);
    }
};

struct IntExpr : Expr
{
    Value eval(Ctx &c) override { return Value::ofInt(evalInt(c)); }
    int64_t evalInt(Ctx &c) override = 0;
    double evalFloat(Ctx &c) override { return static_cast<double>(evalInt(c)); }
};

struct FloatExpr : Expr
{
    Value eval(Ctx &c) override { return Value::ofFloat(evalFloat(c)); }
    double evalFloat(Ctx &c) override = 0;
};

struct Stmt : Node
{
    Pos pos;
    virtual Flow exec(Ctx &c) = 0;
};

inline void countStep(Ctx &c)
{
    if (++c.steps > c.stepCheck)
        stepCheckpoint(c);
}

// ---------------------------------------------------------------- constants and variables

struct ConstInt : IntExpr
{
    int64_t v;
    explicit ConstInt(int64_t x) : v(x) {}
    int64_t evalInt(Ctx &) override { return v; }
};

struct ConstFloat : FloatExpr
{
    double v;
    explicit ConstFloat(double x) : v(x) {}
    double evalFloat(Ctx &) override { return v; }
};

struct ConstValue : Expr
{
    Value v;
    explicit ConstValue(Value x) : v(std::move(x)) {}
    Value eval(Ctx &) override { return v; }
    int64_t evalInt(Ctx &) override { return v.i; }
    double evalFloat(Ctx &) override { return v.d; }
};

struct LocalVar : Expr
{
    int slot;
    explicit LocalVar(int s) : slot(s) {}
    Value eval(Ctx &c) override { return c.fp[slot]; }
    int64_t evalInt(Ctx &c) override { return c.fp[slot].i; }
    double evalFloat(Ctx &c) override { return c.fp[slot].d; }
    Value *ref(Ctx &c, Value *) override { return &c.fp[slot]; }
    bool isLvalue() const override { return true; }
};

struct GlobalVar : Expr
{
    int slot;
    explicit GlobalVar(int s) : slot(s) {}
    Value eval(Ctx &c) override { return c.globals[slot]; }
    int64_t evalInt(Ctx &c) override { return c.globals[slot].i; }
    double evalFloat(Ctx &c) override { return c.globals[slot].d; }
    Value *ref(Ctx &c, Value *) override { return &c.globals[slot]; }
    bool isLvalue() const override { return true; }
};

// A variable of an enclosing routine, reached through the static links.
struct OuterVar : Expr
{
    int up, slot;
    OuterVar(int u, int s) : up(u), slot(s) {}
    Value *frame(Ctx &c) const
    {
        Value *f = c.fp;
        for (int i = 0; i < up; ++i)
            f = f[0].ref;
        return f;
    }
    Value eval(Ctx &c) override { return frame(c)[slot]; }
    int64_t evalInt(Ctx &c) override { return frame(c)[slot].i; }
    double evalFloat(Ctx &c) override { return frame(c)[slot].d; }
    Value *ref(Ctx &c, Value *) override { return &frame(c)[slot]; }
    bool isLvalue() const override { return true; }
};

// A var/out parameter: the slot holds a reference (the slot after it keeps the owner alive).
struct RefVar : Expr
{
    Expr *base; // the slot holding the reference
    explicit RefVar(Expr *b) : base(b) {}
    Value *target(Ctx &c) { return base->ref(c, nullptr)->ref; }
    Value eval(Ctx &c) override { return *target(c); }
    int64_t evalInt(Ctx &c) override { return target(c)->i; }
    double evalFloat(Ctx &c) override { return target(c)->d; }
    Value *ref(Ctx &c, Value *owner) override
    {
        Value *slot = base->ref(c, nullptr);
        if (owner)
            *owner = slot[1];
        return slot->ref;
    }
    bool isLvalue() const override { return true; }
};

struct LocalRefVar : Expr
{
    int slot;
    explicit LocalRefVar(int s) : slot(s) {}
    Value eval(Ctx &c) override { return *c.fp[slot].ref; }
    int64_t evalInt(Ctx &c) override { return c.fp[slot].ref->i; }
    double evalFloat(Ctx &c) override { return c.fp[slot].ref->d; }
    Value *ref(Ctx &c, Value *owner) override
    {
        if (owner)
            *owner = c.fp[slot + 1];
        return c.fp[slot].ref;
    }
    bool isLvalue() const override { return true; }
};

// ---------------------------------------------------------------- integer operations

inline int64_t wrapAdd(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
inline int64_t wrapSub(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}
inline int64_t wrapMul(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

enum class Op : uint8_t {
    Add,
    Sub,
    Mul,
    Div,
    Mod,
    And,
    Or,
    Xor,
    Shl,
    Shr,
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge,
    FDiv,
    In,
    Is,
    As,
    Not,
    Neg
};

// The comparison operators on integers, floating values and comparison results.
template<Op O, class T> inline bool compareOp(T a, T b)
{
    if constexpr (O == Op::Eq)
        return a == b;
    else if constexpr (O == Op::Ne)
        return a != b;
    else if constexpr (O == Op::Lt)
        return a < b;
    else if constexpr (O == Op::Le)
        return a <= b;
    else if constexpr (O == Op::Gt)
        return a > b;
    else
        return a >= b;
}

// Every integer operator in one place. With CheckedDivisor false the caller guarantees a
// divisor other than 0 and -1 (a constant the compiler has checked). Errors are reported
// at the position of `at`.
template<Op O, bool CheckedDivisor = true> inline int64_t intOp(const Expr &at, int64_t a, int64_t b)
{
    if constexpr (O == Op::Add)
        return wrapAdd(a, b);
    else if constexpr (O == Op::Sub)
        return wrapSub(a, b);
    else if constexpr (O == Op::Mul)
        return wrapMul(a, b);
    else if constexpr (O == Op::Div) {
        if constexpr (!CheckedDivisor)
            return a / b;
        if (b == 0)
            at.fail("Division by zero", "EDivByZero");
        if (b == -1)
            return wrapSub(0, a);
        return a / b;
    } else if constexpr (O == Op::Mod) {
        if constexpr (!CheckedDivisor)
            return a % b;
        if (b == 0)
            at.fail("Division by zero", "EDivByZero");
        if (b == -1)
            return 0;
        return a % b;
    } else if constexpr (O == Op::And)
        return a & b;
    else if constexpr (O == Op::Or)
        return a | b;
    else if constexpr (O == Op::Xor)
        return a ^ b;
    else if constexpr (O == Op::Shl)
        return static_cast<int64_t>(static_cast<uint64_t>(a) << (b & 63));
    else if constexpr (O == Op::Shr)
        return static_cast<int64_t>(static_cast<uint64_t>(a) >> (b & 63));
    else
        return compareOp<O>(a, b);
}

template<Op O> struct IntBin : IntExpr
{
    Expr *l, *r;
    IntBin(Expr *a, Expr *b) : l(a), r(b) {}
    int64_t evalInt(Ctx &c) override
    {
        int64_t a = l->evalInt(c);
        int64_t b = r->evalInt(c);
        return intOp<O>(*this, a, b);
    }
};

// Integer operation with a constant right operand (the common `i + 1`, `n < 2`).
template<Op O> struct IntBinK : IntExpr
{
    Expr *l;
    int64_t b;
    IntBinK(Expr *a, int64_t k) : l(a), b(k) {}
    int64_t evalInt(Ctx &c) override
    {
        int64_t a = l->evalInt(c);
        return intOp<O, false>(*this, a, b);
    }
};

// Integer operation on a variable and a constant (`i + 1`, `n < 2`, `i mod 7`).
struct IntVarKBase : IntExpr
{
    int slot;
    int64_t b;
    Op op;
    bool local;
    IntVarKBase(int s, int64_t k, Op o, bool l) : slot(s), b(k), op(o), local(l) {}
};

template<Op O, bool Local> struct IntVarK : IntVarKBase
{
    IntVarK(int s, int64_t k) : IntVarKBase(s, k, O, Local) {}
    int64_t evalInt(Ctx &c) override
    {
        int64_t a = (Local ? c.fp : c.globals)[slot].i;
        return intOp<O, false>(*this, a, b);
    }
};

// Integer operation of a variable and an expression (`s + i * 3`).
struct IntVarOpBase : IntExpr
{
    int slot;
    Expr *r;
    Op op;
    bool local;
    IntVarOpBase(int s, Expr *x, Op o, bool l) : slot(s), r(x), op(o), local(l) {}
};

template<Op O, bool Local> struct IntVarOp : IntVarOpBase
{
    IntVarOp(int s, Expr *x) : IntVarOpBase(s, x, O, Local) {}
    int64_t evalInt(Ctx &c) override
    {
        int64_t a = (Local ? c.fp : c.globals)[slot].i;
        int64_t b = r->evalInt(c);
        return intOp<O>(*this, a, b);
    }
};

// Truncating division by a constant other than 0 and -1 without a division instruction. A dividend
// in 0..2^32-1 with a divisor below 2^32 (the usual case) takes Lemire's direct quotient and
// remainder (one or two multiplications); any other is handled by magnitude with Granlund and
// Montgomery's reciprocal, exact for every 64-bit value, and gets the signs `div` and `mod` give
// (the remainder has the sign of the dividend).
struct ConstDivisor
{
    using U128 = unsigned __int128;
    uint64_t magic = 0;   // 0: the divisor's magnitude is a power of two
    uint64_t magic32 = 0; // 2^64 / abs rounded up, for abs below 2^32 (0: not used)
    uint64_t abs = 1;
    int shift = 0;
    bool negative = false;
    explicit ConstDivisor(int64_t d)
    {
        negative = d < 0;
        abs = negative ? 0 - static_cast<uint64_t>(d) : static_cast<uint64_t>(d);
        if ((abs & (abs - 1)) == 0) {
            shift = __builtin_ctzll(abs);
            return;
        }
        int l = 64 - __builtin_clzll(abs - 1); // ceil(log2(abs)), 2..64
        magic = static_cast<uint64_t>((((U128(1) << l) - abs) << 64) / abs) + 1;
        shift = l - 1;
        if (abs <= UINT32_MAX)
            magic32 = UINT64_MAX / abs + 1;
    }
    static uint64_t mulHigh(uint64_t a, uint64_t b) { return static_cast<uint64_t>((U128(a) * b) >> 64); }
    static uint64_t magnitude(int64_t a)
    {
        return a < 0 ? 0 - static_cast<uint64_t>(a) : static_cast<uint64_t>(a);
    }
    bool small(int64_t a) const { return magic32 && static_cast<uint64_t>(a) <= UINT32_MAX; }
    uint64_t udiv(uint64_t n) const
    {
        if (magic == 0)
            return n >> shift;
        uint64_t t = mulHigh(magic, n);
        return (t + ((n - t) >> 1)) >> shift;
    }
    int64_t quotient(int64_t a) const
    {
        if (small(a)) {
            uint64_t q = mulHigh(magic32, static_cast<uint64_t>(a));
            return static_cast<int64_t>(negative ? 0 - q : q);
        }
        uint64_t q = udiv(magnitude(a));
        return static_cast<int64_t>((a < 0) != negative ? 0 - q : q);
    }
    int64_t remainder(int64_t a) const
    {
        if (small(a))
            return static_cast<int64_t>(mulHigh(magic32 * static_cast<uint64_t>(a), abs));
        uint64_t ua = magnitude(a);
        uint64_t r = ua - udiv(ua) * abs;
        return static_cast<int64_t>(a < 0 ? 0 - r : r);
    }
    template<bool Mod> int64_t apply(int64_t a) const { return Mod ? remainder(a) : quotient(a); }
};

// `e div k`, `e mod k` with a constant k other than 0 and -1.
template<bool Mod> struct IntDivK : IntExpr
{
    Expr *l;
    ConstDivisor d;
    IntDivK(Expr *a, int64_t k) : l(a), d(k) {}
    int64_t evalInt(Ctx &c) override { return d.apply<Mod>(l->evalInt(c)); }
};

// `i div k`, `i mod k` of a variable.
template<bool Mod, bool Local> struct IntVarDivK : IntVarKBase
{
    ConstDivisor d;
    IntVarDivK(int s, int64_t k) : IntVarKBase(s, k, Mod ? Op::Mod : Op::Div, Local), d(k) {}
    int64_t evalInt(Ctx &c) override { return d.apply<Mod>((Local ? c.fp : c.globals)[slot].i); }
};

// Integer operation of two variables of one kind (`i < n`, `a * b`).
struct IntVarVarBase : IntExpr
{
    int a, b;
    Op op;
    bool local;
    IntVarVarBase(int x, int y, Op o, bool l) : a(x), b(y), op(o), local(l) {}
};

template<Op O, bool Local> struct IntVarVar : IntVarVarBase
{
    IntVarVar(int x, int y) : IntVarVarBase(x, y, O, Local) {}
    int64_t evalInt(Ctx &c) override
    {
        const Value *f = Local ? c.fp : c.globals;
        return intOp<O>(*this, f[a].i, f[b].i);
    }
};

// Integer operation of an expression and a variable (`i * 7 + s`); the expression is evaluated
// first.
template<Op O, bool Local> struct IntOpVar : IntExpr
{
    Expr *l;
    int slot;
    IntOpVar(Expr *x, int s) : l(x), slot(s) {}
    int64_t evalInt(Ctx &c) override
    {
        int64_t a = l->evalInt(c);
        return intOp<O>(*this, a, (Local ? c.fp : c.globals)[slot].i);
    }
};

struct IntNeg : IntExpr
{
    Expr *e;
    explicit IntNeg(Expr *x) : e(x) {}
    int64_t evalInt(Ctx &c) override { return wrapSub(0, e->evalInt(c)); }
};

struct IntNot : IntExpr // bitwise
{
    Expr *e;
    explicit IntNot(Expr *x) : e(x) {}
    int64_t evalInt(Ctx &c) override { return ~e->evalInt(c); }
};

struct BoolNot : IntExpr
{
    Expr *e;
    explicit BoolNot(Expr *x) : e(x) {}
    int64_t evalInt(Ctx &c) override { return !e->evalInt(c); }
};

struct BoolAnd : IntExpr
{
    Expr *l, *r;
    BoolAnd(Expr *a, Expr *b) : l(a), r(b) {}
    int64_t evalInt(Ctx &c) override { return l->evalInt(c) && r->evalInt(c); }
};

struct BoolOr : IntExpr
{
    Expr *l, *r;
    BoolOr(Expr *a, Expr *b) : l(a), r(b) {}
    int64_t evalInt(Ctx &c) override { return l->evalInt(c) || r->evalInt(c); }
};

struct BoolXor : IntExpr
{
    Expr *l, *r;
    BoolXor(Expr *a, Expr *b) : l(a), r(b) {}
    int64_t evalInt(Ctx &c) override { return (l->evalInt(c) != 0) != (r->evalInt(c) != 0); }
};

// Truncation to the storage size of a narrow integer type (Byte, Word, Integer ...).
struct IntTrunc : IntExpr
{
    Expr *e;
    const Type *t;
    IntTrunc(Expr *x, const Type *ty) : e(x), t(ty) {}
    int64_t evalInt(Ctx &c) override { return truncInt(e->evalInt(c), t); }
};

// ---------------------------------------------------------------- floating operations

struct IntToFloat : FloatExpr
{
    Expr *e;
    explicit IntToFloat(Expr *x) : e(x) {}
    double evalFloat(Ctx &c) override { return static_cast<double>(e->evalInt(c)); }
};

template<Op O> struct FloatBin : FloatExpr
{
    Expr *l, *r;
    FloatBin(Expr *a, Expr *b) : l(a), r(b) {}
    double evalFloat(Ctx &c) override
    {
        double a = l->evalFloat(c), b = r->evalFloat(c);
        if constexpr (O == Op::Add)
            return a + b;
        else if constexpr (O == Op::Sub)
            return a - b;
        else if constexpr (O == Op::Mul)
            return a * b;
        else {
            if (b == 0)
                fail("Division by zero", "EZeroDivide");
            return a / b;
        }
    }
};

template<Op O> struct FloatCmp : IntExpr
{
    Expr *l, *r;
    FloatCmp(Expr *a, Expr *b) : l(a), r(b) {}
    int64_t evalInt(Ctx &c) override
    {
        double a = l->evalFloat(c), b = r->evalFloat(c);
        return compareOp<O>(a, b);
    }
};

struct FloatNeg : FloatExpr
{
    Expr *e;
    explicit FloatNeg(Expr *x) : e(x) {}
    double evalFloat(Ctx &c) override { return -e->evalFloat(c); }
};

// ---------------------------------------------------------------- strings

// Longest string a script may build (64 MB): a runaway script fails instead of exhausting memory.
constexpr size_t maxStringLength = size_t(1) << 26;

struct CharToStr : Expr
{
    Expr *e;
    explicit CharToStr(Expr *x) : e(x) {}
    Value eval(Ctx &c) override { return Value::ofStr(std::string(1, static_cast<char>(e->evalInt(c)))); }
};

// The two kinds of string: String (bytes) and WideString (UTF-16 code units, half as many).
struct ByteText
{
    using Str = std::string;
    static constexpr size_t maxLength = maxStringLength;
    static const Str &of(const Value &v) { return v.str(); }
    static size_t length(const Value &v) { return v.strLen(); }
    static Str &mutableOf(Value &v) { return v.mutableStr(); }
    static Value make(Str s) { return Value::ofStr(std::move(s)); }
    static int64_t unit(char ch) { return static_cast<unsigned char>(ch); }
};

struct WideText
{
    using Str = std::u16string;
    static constexpr size_t maxLength = maxStringLength / 2;
    static const Str &of(const Value &v) { return v.wstr(); }
    static size_t length(const Value &v) { return v.wstrLen(); }
    static Str &mutableOf(Value &v) { return v.mutableWStr(); }
    static Value make(Str s) { return Value::ofWStr(std::move(s)); }
    static int64_t unit(char16_t ch) { return ch; }
};

template<class T> struct TextConcat : Expr
{
    std::vector<Expr *> parts;
    Value eval(Ctx &c) override
    {
        Value first = parts[0]->eval(c);
        typename T::Str s = T::of(first);
        for (size_t i = 1; i < parts.size(); ++i) {
            Value v = parts[i]->eval(c);
            if (s.size() + T::length(v) > T::maxLength)
                fail("Out of memory (string too long)", "EOutOfMemory");
            s += T::of(v);
        }
        return T::make(std::move(s));
    }
};

template<class T, Op O> struct TextCmp : IntExpr
{
    Expr *l, *r;
    TextCmp(Expr *a, Expr *b) : l(a), r(b) {}
    int64_t evalInt(Ctx &c) override
    {
        Value a = l->eval(c), b = r->eval(c);
        int k = T::of(a).compare(T::of(b));
        return compareOp<O>(k, 0);
    }
};

// s[i]: a Char of a String, a WideChar (code unit) of a WideString; 1-based.
template<class T> struct TextIndex : IntExpr
{
    Expr *s, *i;
    TextIndex(Expr *a, Expr *b) : s(a), i(b) {}
    int64_t evalInt(Ctx &c) override
    {
        Value v = s->eval(c);
        int64_t k = i->evalInt(c);
        if (k < 1 || static_cast<size_t>(k) > T::length(v))
            fail("Index out of range (" + std::to_string(k) + ")", "ERangeError");
        return T::unit(T::of(v)[static_cast<size_t>(k - 1)]);
    }
};

// Pos(SubStr, S) of the library, evaluated in place: 1-based, 0 when not found or SubStr is empty.
template<class T> struct TextPos : IntExpr
{
    Expr *sub, *s;
    TextPos(Expr *a, Expr *b) : sub(a), s(b) {}
    int64_t evalInt(Ctx &c) override
    {
        Value n = sub->eval(c);
        Value h = s->eval(c);
        if (T::length(n) == 0)
            return 0;
        size_t k = findText(T::of(h), T::of(n));
        return k == T::Str::npos ? 0 : static_cast<int64_t>(k) + 1;
    }
};

using StrConcat = TextConcat<ByteText>;
using WStrConcat = TextConcat<WideText>;
template<Op O> using StrCmp = TextCmp<ByteText, O>;
template<Op O> using WStrCmp = TextCmp<WideText, O>;
using StrIndex = TextIndex<ByteText>;
using WStrIndex = TextIndex<WideText>;
using StrPos = TextPos<ByteText>;
using WStrPos = TextPos<WideText>;

} // namespace kivo::script
