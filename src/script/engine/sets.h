// Executable nodes of sets over ordinals 0..255 (SetObj values). Sets of up to 64 elements are Int
// bit masks and use the integer nodes (SetIn, SetBuild, IntBin ...).
#pragma once

#include "script/engine/statements.h"

namespace kivo::script {

// Builds, combines, compares, tests and updates sets held as four 64-bit words. Reads go through
// one accessor that gives four zero words for a value holding no set object, so an unassigned set
// acts as empty. Operators put their result in a new object and leave the operands alone; only the
// include/exclude statement writes in place, after making sure no other value shares the object.
// Membership against a bracketed list can skip building a set.
inline const uint64_t *setWords(const Value &v)
{
    static constexpr uint64_t none[4] = {0, 0, 0, 0};
    return v.tag == Tag::Set && v.p ? static_cast<SetObj *>(v.p)->w : none;
}

inline bool setHas(const Value &v, int64_t k)
{
    // The range test must come first, as it keeps the word index within 0..3. For k = 70 this
    // reads bit 6 of word 1.
    return k >= 0 && k < 256 && ((setWords(v)[k >> 6] >> (k & 63)) & 1);
}

// [a, b..c] as a set of up to 256 elements; elements outside 0..255 are ignored.
struct BigSetBuild : Expr
{
    std::vector<std::pair<Expr *, Expr *>> items;
    Value eval(Ctx &c) override
    {
        auto *s = new SetObj;
        // Owned by a Value before any element is evaluated, so an element that raises does not
        // leak the set.
        Value r = Value::ofHeap(Tag::Set, s);
        for (auto &[a, b] : items) {
            int64_t x = a->evalInt(c);
            int64_t y = b ? b->evalInt(c) : x;
            // Clipping both ends bounds the loop: -5..3 adds 0..3, 250..300 adds 250..255, and a
            // reversed range adds nothing.
            for (int64_t k = std::max<int64_t>(x, 0); k <= y && k < 256; ++k)
                s->w[k >> 6] |= uint64_t(1) << (k & 63);
        }
        return r;
    }
};

// Union (Add), difference (Sub) and intersection (Mul).
template<Op O> struct BigSetBin : Expr
{
    Expr *l, *r;
    BigSetBin(Expr *a, Expr *b) : l(a), r(b) {}
    Value eval(Ctx &c) override
    {
        Value a = l->eval(c), b = r->eval(c);
        // These point into the objects held by a and b, which must outlive the loop.
        const uint64_t *x = setWords(a), *y = setWords(b);
        auto *s = new SetObj;
        Value out = Value::ofHeap(Tag::Set, s);
        for (int i = 0; i < 4; ++i) {
            if constexpr (O == Op::Add)
                s->w[i] = x[i] | y[i];
            else if constexpr (O == Op::Sub)
                s->w[i] = x[i] & ~y[i];
            else
                s->w[i] = x[i] & y[i];
        }
        return out;
    }
};

// = and <>, <= (subset) and >= (superset).
template<Op O> struct BigSetCmp : IntExpr
{
    Expr *l, *r;
    BigSetCmp(Expr *a, Expr *b) : l(a), r(b) {}
    int64_t evalInt(Ctx &c) override
    {
        Value a = l->eval(c), b = r->eval(c);
        const uint64_t *x = setWords(a), *y = setWords(b);
        bool res = true;
        for (int i = 0; i < 4; ++i) {
            if constexpr (O == Op::Eq || O == Op::Ne)
                res = res && x[i] == y[i];
            else if constexpr (O == Op::Le)
                res = res && (x[i] & ~y[i]) == 0;
            else
                res = res && (y[i] & ~x[i]) == 0;
        }
        // Ne shares the equality loop and inverts its result.
        return O == Op::Ne ? !res : res;
    }
};

struct BigSetIn : IntExpr
{
    Expr *e, *set;
    BigSetIn(Expr *a, Expr *b) : e(a), set(b) {}
    int64_t evalInt(Ctx &c) override
    {
        int64_t k = e->evalInt(c);
        Value s = set->eval(c);
        return setHas(s, k);
    }
};

// x in [a, b..c] with elements computed at run time (any ordinal range).
struct ElemIn : IntExpr
{
    Expr *e;
    std::vector<std::pair<Expr *, Expr *>> items;
    int64_t evalInt(Ctx &c) override
    {
        int64_t v = e->evalInt(c);
        for (auto &[a, b] : items) {
            int64_t x = a->evalInt(c);
            // The upper bound is evaluated only when v >= x, and a match leaves later items
            // unevaluated.
            if (b ? (v >= x && v <= b->evalInt(c)) : v == x)
                return 1;
        }
        return 0;
    }
};

struct BigIncludeStmt : Stmt
{
    Expr *var, *item;
    bool exclude;
    Flow exec(Ctx &c) override
    {
        // Evaluated before ref, so no script code runs while the pointer v is held.
        int64_t k = item->evalInt(c);
        Value *v = var->ref(c, nullptr);
        if (k < 0 || k >= 256)
            return Flow::Normal;
        SetObj *s = v->tag == Tag::Set ? static_cast<SetObj *>(v->p) : nullptr;
        // After t := s both values share one object, so writing in place would change t too. A
        // variable without a set gets an empty one.
        if (!s || s->refs > 1) { // copy on write
            auto *n = new SetObj;
            if (s)
                std::copy(s->w, s->w + 4, n->w);
            *v = Value::ofHeap(Tag::Set, n);
            s = n;
        }
        uint64_t bit = uint64_t(1) << (k & 63);
        if (exclude)
            s->w[k >> 6] &= ~bit;
        else
            s->w[k >> 6] |= bit;
        return Flow::Normal;
    }
};

} // namespace kivo::script
