// Executable nodes of the routines the compiler handles with rules of their own (Length, SetLength, Inc ...).
#pragma once

#include "script/engine/statements.h"

namespace kivo::script {

// No value is converted here: each call goes straight to the operand. Since ref and isLvalue are
// forwarded too, a cast of a variable can still be written through.
struct Retype : Expr // the same value seen as another type (casts between ordinals, objects)
{
    Expr *e;
    explicit Retype(Expr *x) : e(x) {}
    Value eval(Ctx &c) override { return e->eval(c); }
    int64_t evalInt(Ctx &c) override { return e->evalInt(c); }
    double evalFloat(Ctx &c) override { return e->evalFloat(c); }
    Value *ref(Ctx &c, Value *owner) override { return e->ref(c, owner); }
    bool isLvalue() const override { return e->isLvalue(); }
};

// The items are copied into a fresh array object, so resizing the result or replacing its elements
// leaves the source array's own list alone. A source with a null pointer gives an empty array
// object.
struct ToOpenArray : Expr // a static array passed as an open array: a copy indexed from 0
{
    Expr *e;
    explicit ToOpenArray(Expr *x) : e(x) {}
    Value eval(Ctx &c) override
    {
        Value v = e->eval(c);
        auto *a = new ArrObj;
        Value r = Value::ofHeap(Tag::Arr, a);
        if (v.tag == Tag::Arr && v.p)
            a->items = static_cast<ArrObj *>(v.p)->items;
        return r;
    }
};

// Length is decided by the run-time tag: strings and wide strings report their own length, arrays
// their item count, and an array with a null pointer counts as 0.
struct LengthOf : IntExpr
{
    Expr *e;
    explicit LengthOf(Expr *x) : e(x) {}
    int64_t evalInt(Ctx &c) override
    {
        // An lvalue is inspected in place, so no temporary Value has to be made just to read its
        // size. Other expressions, or a null ref, fall through to eval.
        Value *p = e->isLvalue() ? e->ref(c, nullptr) : nullptr;
        if (p) {
            if (p->tag == Tag::Str)
                return static_cast<int64_t>(p->strLen());
            if (p->tag == Tag::WStr)
                return static_cast<int64_t>(p->wstrLen());
            return p->tag == Tag::Arr && p->p
                       ? static_cast<int64_t>(static_cast<ArrObj *>(p->p)->items.size())
                       : 0;
        }
        Value v = e->eval(c);
        if (v.tag == Tag::Str)
            return static_cast<int64_t>(v.strLen());
        if (v.tag == Tag::WStr)
            return static_cast<int64_t>(v.wstrLen());
        return v.tag == Tag::Arr && v.p ? static_cast<int64_t>(static_cast<ArrObj *>(v.p)->items.size()) : 0;
    }
};

// Longest dynamic array (elements) and string SetLength accepts.
constexpr int64_t maxLength = int64_t(1) << 22;

// Three cases share this node: wide selects a WideString, a null elem a plain string, and
// otherwise elem is the element type of a dynamic array.
struct SetLengthStmt : Stmt
{
    Expr *var, *len;
    const Type *elem = nullptr; // null: string
    bool wide = false;          // WideString
    Flow exec(Ctx &c) override
    {
        // The length is evaluated before the variable is looked up, because evaluating it may run
        // code that moves the storage the reference would point to.
        int64_t n = len->evalInt(c);
        // Checked while n is still signed: a negative count cast to size_t would become a huge
        // size. Arrays may have up to 4194304 elements.
        if (n < 0 || n > (elem ? maxLength : static_cast<int64_t>(maxStringLength)))
            rtError("Out of memory (SetLength " + std::to_string(n) + ")", pos.file, pos.row, pos.col,
                    "EOutOfMemory");
        Value *v = var->ref(c, nullptr);
        if (wide) {
            // A UTF-16 unit takes two bytes, so half the count keeps a wide string within the same
            // byte limit as a plain one.
            if (n > static_cast<int64_t>(maxStringLength / 2))
                rtError("Out of memory (SetLength " + std::to_string(n) + ")", pos.file, pos.row, pos.col,
                        "EOutOfMemory");
            if (n == 0)
                *v = Value::ofWStr({});
            else
                v->mutableWStr().resize(static_cast<size_t>(n), u' ');
            return Flow::Normal;
        }
        if (!elem) {
            if (n == 0) {
                *v = Value::ofStr({});
                return Flow::Normal;
            }
            // Growth is padded with spaces and shrinking keeps the front: 'abc' set to 5 becomes
            // 'abc  ', set to 2 becomes 'ab'.
            v->mutableStr().resize(static_cast<size_t>(n), ' ');
            return Flow::Normal;
        }
        auto *old = arrOf(*v);
        // An empty array is stored as the Arr tag with a null pointer, the form LengthOf and
        // ArrHigh read as length 0.
        if (n == 0) {
            v->release();
            v->tag = Tag::Arr;
            v->p = nullptr;
            return Flow::Normal;
        }
        ArrObj *a = old;
        // Resizing in place while refs is above 1 would change the length seen by the other
        // holders. A null array also gets its new object here.
        if (!a || a->refs > 1) { // copy on resize of a shared array
            a = new ArrObj;
            if (old)
                a->items = old->items;
            Value nv = Value::ofHeap(Tag::Arr, a);
            *v = std::move(nv);
        }
        // Slots added by resize must be set up for the element type. Going from 3 to 5 elements
        // initialises slots 3 and 4; when shrinking, the loop does not run.
        size_t oldSize = a->items.size();
        a->items.resize(static_cast<size_t>(n));
        for (size_t i = oldSize; i < a->items.size(); ++i)
            initSlot(a->items[i], elem);
        return Flow::Normal;
    }
};

// The sum wraps in 64 bits and is then cut to the width and sign of t, so a Byte holding 255
// increased by 1 becomes 0.
struct IncStmt : Stmt
{
    Expr *var, *by;
    const Type *t;
    Flow exec(Ctx &c) override
    {
        int64_t d = by->evalInt(c);
        Value *v = var->ref(c, nullptr);
        v->i = truncInt(wrapAdd(v->i, d), t);
        return Flow::Normal;
    }
};

// Inc/Dec of a local or global Integer (Mode 1) or Int64 (Mode 0) variable: the step is evaluated
// before the variable is read, as IncStmt does.
template<int Mode, bool Local> struct IncVar : Stmt
{
    // Index into the current frame when Local is set, otherwise into the globals.
    int slot;
    Expr *by;
    IncVar(int s, Expr *b) : slot(s), by(b) {}
    Flow exec(Ctx &c) override
    {
        int64_t d = by->evalInt(c);
        Value &v = (Local ? c.fp : c.globals)[slot];
        int64_t r = wrapAdd(v.i, d);
        // Mode 1 wraps as a 32-bit integer: 2147483647 plus 1 gives -2147483648. Mode 0 keeps the
        // full 64-bit result.
        if constexpr (Mode == 1)
            r = static_cast<int32_t>(r);
        v.i = r;
        return Flow::Normal;
    }
};

// Inc/Dec by a constant step.
template<int Mode, bool Local> struct IncVarK : Stmt
{
    // Indexes the frame or the globals as in IncVar; with the step stored in the node there is no
    // expression to evaluate.
    int slot;
    int64_t by;
    IncVarK(int s, int64_t b) : slot(s), by(b) {}
    Flow exec(Ctx &c) override
    {
        Value &v = (Local ? c.fp : c.globals)[slot];
        int64_t r = wrapAdd(v.i, by);
        if constexpr (Mode == 1)
            r = static_cast<int32_t>(r);
        v.i = r;
        return Flow::Normal;
    }
};

// A statement used where the grammar has an expression of no value (Inc, SetLength ...); as a
// statement of its own the compiler runs the statement directly.
struct StmtExpr : Expr
{
    Stmt *s;
    Value eval(Ctx &c) override
    {
        // The Flow result is dropped, which suits statements that end in Flow::Normal, as those in
        // this header do. A statement that leaves a loop or routine would lose that effect here.
        s->exec(c);
        return Value();
    }
};

// A set is one 64-bit word in which bit 0 stands for the element lo. With lo 10, item 13 gives k =
// 3 and mask 8.
struct IncludeStmt : Stmt
{
    Expr *var, *item;
    int64_t lo;
    bool exclude;
    Flow exec(Ctx &c) override
    {
        int64_t k = item->evalInt(c) - lo;
        Value *v = var->ref(c, nullptr);
        // Items outside the 64 representable ones leave the set unchanged; shifting by such a k
        // would be undefined.
        if (k >= 0 && k < 64) {
            uint64_t bit = uint64_t(1) << k;
            v->i = static_cast<int64_t>(exclude ? (static_cast<uint64_t>(v->i) & ~bit)
                                                : (static_cast<uint64_t>(v->i) | bit));
        }
        return Flow::Normal;
    }
};

// The lowest Int64 has no positive counterpart, so the negation goes through wrapSub instead of a
// signed minus that would overflow.
struct AbsInt : IntExpr
{
    Expr *e;
    explicit AbsInt(Expr *x) : e(x) {}
    int64_t evalInt(Ctx &c) override
    {
        int64_t v = e->evalInt(c);
        return v < 0 ? wrapSub(0, v) : v;
    }
};

struct AbsFloat : FloatExpr
{
    Expr *e;
    explicit AbsFloat(Expr *x) : e(x) {}
    double evalFloat(Ctx &c) override { return std::fabs(e->evalFloat(c)); }
};

// String indexes start at 1, so the low bound is constant and needs no operand.
struct StrLow : IntExpr
{
    int64_t evalInt(Ctx &) override { return 1; }
};

// A string is indexed from 1, so its high bound is its length. An array is indexed from 0, so the
// bound is one less than its size, and -1 when it is empty.
struct ArrHigh : IntExpr // High of a dynamic array or string
{
    Expr *e;
    bool isStr;
    ArrHigh(Expr *x, bool s) : e(x), isStr(s) {}
    int64_t evalInt(Ctx &c) override
    {
        Value v = e->eval(c);
        if (isStr)
            return static_cast<int64_t>(v.tag == Tag::WStr ? v.wstrLen() : v.strLen());
        return (v.tag == Tag::Arr && v.p ? static_cast<int64_t>(static_cast<ArrObj *>(v.p)->items.size())
                                         : 0) -
               1;
    }
};

// The object is freed while the variable still refers to it, and the variable is set to nil
// afterwards. Looking the variable up after the free avoids holding a pointer across whatever code
// the free runs.
struct FreeAndNilStmt : Stmt
{
    FreeObj *free = nullptr;
    Expr *var = nullptr;
    Flow exec(Ctx &c) override
    {
        free->eval(c);
        Value *v = var->ref(c, nullptr);
        v->release();
        v->tag = Tag::Obj;
        v->p = nullptr;
        return Flow::Normal;
    }
};

} // namespace kivo::script
