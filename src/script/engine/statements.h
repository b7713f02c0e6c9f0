// Executable nodes for structured data, calls and statements.
#pragma once

#include "script/engine/nodes.h"

namespace kivo::script {

// ---------------------------------------------------------------- arrays, records, objects

inline ArrObj *arrOf(const Value &v)
{
    return v.tag == Tag::Arr ? static_cast<ArrObj *>(v.p) : nullptr;
}

struct ArrIndex : Expr
{
    Expr *arr, *idx;
    ArrIndex(Expr *a, Expr *i) : arr(a), idx(i) {}
    Value *slot(ArrObj *a, int64_t k)
    {
        if (!a)
            fail("Index out of range (" + std::to_string(k) + ")", "ERangeError");
        int64_t off = k - a->low;
        if (off < 0 || off >= static_cast<int64_t>(a->items.size()))
            fail("Index out of range (" + std::to_string(k) + ")", "ERangeError");
        return &a->items[static_cast<size_t>(off)];
    }
    Value eval(Ctx &c) override
    {
        Value a = arr->eval(c);
        return *slot(arrOf(a), idx->evalInt(c));
    }
    int64_t evalInt(Ctx &c) override
    {
        Value a = arr->eval(c);
        return slot(arrOf(a), idx->evalInt(c))->i;
    }
    double evalFloat(Ctx &c) override
    {
        Value a = arr->eval(c);
        return slot(arrOf(a), idx->evalInt(c))->d;
    }
    Value *ref(Ctx &c, Value *owner) override
    {
        int64_t k = idx->evalInt(c);
        Value *base = arr->ref(c, nullptr);
        if (!base)
            fail("Left side cannot be assigned to");
        ArrObj *a = arrOf(*base);
        Value *s = slot(a, k);
        if (owner) {
            ++a->refs;
            *owner = Value::ofHeap(Tag::Arr, a);
        }
        return s;
    }
    bool isLvalue() const override { return arr->isLvalue(); }
};

struct RecField : Expr
{
    Expr *rec;
    int index;
    RecField(Expr *r, int i) : rec(r), index(i) {}
    Value *slot(const Value &v)
    {
        if (v.tag != Tag::Rec || !v.p)
            fail("Record is not initialised");
        return &static_cast<RecObj *>(v.p)->fields[static_cast<size_t>(index)];
    }
    Value eval(Ctx &c) override
    {
        Value r = rec->eval(c);
        return *slot(r);
    }
    int64_t evalInt(Ctx &c) override
    {
        Value r = rec->eval(c);
        return slot(r)->i;
    }
    double evalFloat(Ctx &c) override
    {
        Value r = rec->eval(c);
        return slot(r)->d;
    }
    Value *ref(Ctx &c, Value *owner) override
    {
        Value *base = rec->ref(c, nullptr);
        if (!base)
            fail("Left side cannot be assigned to");
        Value *s = slot(*base);
        if (owner) {
            ++base->p->refs;
            *owner = Value::ofHeap(Tag::Rec, base->p);
        }
        return s;
    }
    bool isLvalue() const override { return rec->isLvalue(); }
};

inline ObjObj *liveObject(const Value &v, const Expr *at)
{
    if (v.tag != Tag::Obj || !v.p)
        at->fail("Access violation: object is nil", "EAccessViolation");
    auto *o = static_cast<ObjObj *>(v.p);
    if (o->freed)
        at->fail("Access violation: object was freed", "EAccessViolation");
    return o;
}

// A field of a script class: the object must be of that class (a checked cast makes it so, but
// an object can also come through a var parameter seen as another class).
struct ObjField : Expr
{
    Expr *obj;
    int index;
    const ClassInfo *cls;
    ObjField(Expr *o, int i, const ClassInfo *k) : obj(o), index(i), cls(k) {}
    Value &field(ObjObj *x)
    {
        if (!x->cls || !x->cls->inheritsFrom(cls) || static_cast<size_t>(index) >= x->fields.size())
            [[unlikely]]
            fail("Invalid class typecast", "EInvalidCast");
        return x->fields[static_cast<size_t>(index)];
    }
    Value eval(Ctx &c) override
    {
        Value o = obj->eval(c);
        return field(liveObject(o, this));
    }
    Value *ref(Ctx &c, Value *owner) override
    {
        Value o = obj->eval(c);
        ObjObj *x = liveObject(o, this);
        Value *s = &field(x);
        if (owner)
            *owner = o;
        return s;
    }
    bool isLvalue() const override { return true; }
};

// ---------------------------------------------------------------- conversions

struct ToVariant : Expr // typed value to a variant (characters become strings)
{
    Expr *e;
    const Type *from;
    ToVariant(Expr *x, const Type *f) : e(x), from(f) {}
    Value eval(Ctx &c) override;
};

struct FromVariant : Expr
{
    Expr *e;
    FromVariant(Expr *x) : e(x) {}
    Value eval(Ctx &c) override { return variantToType(e->eval(c), type, pos.file, pos.row, pos.col); }
    int64_t evalInt(Ctx &c) override { return eval(c).i; }
    double evalFloat(Ctx &c) override { return eval(c).d; }
};

// Dynamic operation on variants.
struct VariantBin : Expr
{
    Op op;
    Expr *l, *r;
    VariantBin(Op o, Expr *a, Expr *b) : op(o), l(a), r(b) {}
    Value eval(Ctx &c) override;
};

struct SetIn : IntExpr // ordinal in set (sets are bit masks of up to 64 elements)
{
    Expr *e, *set;
    int64_t lo;
    SetIn(Expr *a, Expr *b, int64_t l) : e(a), set(b), lo(l) {}
    int64_t evalInt(Ctx &c) override
    {
        int64_t k = e->evalInt(c) - lo;
        uint64_t bits = static_cast<uint64_t>(set->evalInt(c));
        return k >= 0 && k < 64 && ((bits >> k) & 1);
    }
};

struct RangeTest : IntExpr // ordinal in [a..b, c, ...] of constant ranges
{
    Expr *e;
    std::vector<std::pair<int64_t, int64_t>> ranges;
    int64_t evalInt(Ctx &c) override
    {
        int64_t v = e->evalInt(c);
        for (auto &[a, b] : ranges)
            if (v >= a && v <= b)
                return 1;
        return 0;
    }
};

struct SetBuild : IntExpr // [a, b..c] as a bit mask
{
    std::vector<std::pair<Expr *, Expr *>> items;
    int64_t lo = 0;
    int64_t evalInt(Ctx &c) override
    {
        uint64_t bits = 0;
        for (auto &[a, b] : items) {
            int64_t x = a->evalInt(c) - lo;
            int64_t y = b ? b->evalInt(c) - lo : x;
            for (int64_t k = std::max<int64_t>(x, 0); k <= y && k < 64; ++k)
                bits |= uint64_t(1) << k;
        }
        return static_cast<int64_t>(bits);
    }
};

// [a, b, c] for an open array or array of const parameter.
struct ArrayBuild : Expr
{
    std::vector<Expr *> items;
    Value eval(Ctx &c) override
    {
        auto *a = new ArrObj;
        Value r = Value::ofHeap(Tag::Arr, a);
        a->items.reserve(items.size());
        for (Expr *e : items)
            a->items.push_back(e->eval(c));
        return r;
    }
};

// ---------------------------------------------------------------- calls

struct ArgBind
{
    // Local32, Local32K and Const32: a 32-bit integer argument that is a local variable of the
    // caller (`x`), one plus a constant (`x - 1`), or a constant (k), read without evaluating a
    // node; e is kept for the paths that evaluate it as an expression.
    enum Kind : uint8_t { Int, Int32, Float, Val, Clone, Ref, Local32, Local32K, Const32 } kind = Val;
    Expr *e = nullptr;
    const Type *type = nullptr;
    int slot = 0;
    int32_t k = 0;
};

struct CallBase : Expr
{
    Routine *r = nullptr;
    std::vector<ArgBind> args;
    int up = -1; // static link: number of links to walk from the caller frame (-1: none)
    Value *selfObj = nullptr;
    Value call(Ctx &c, Value *self = nullptr);
    Value eval(Ctx &c) override { return call(c); }
    int64_t evalInt(Ctx &c) override;
    double evalFloat(Ctx &c) override;
};

struct ScriptCall : CallBase
{
};

struct MethodCall : CallBase // script class method; self evaluated from obj
{
    Expr *obj = nullptr;
    bool virt = false;
    Value eval(Ctx &c) override;
    int64_t evalInt(Ctx &c) override { return eval(c).i; }
    double evalFloat(Ctx &c) override { return eval(c).d; }
};

// A native routine (host or library): arguments are bound as values or references.
struct NativeCall : Expr
{
    Routine *r = nullptr;
    std::vector<ArgBind> args;
    Expr *obj = nullptr; // native class method
    Value eval(Ctx &c) override;
};

struct BuiltinCall : Expr
{
    Builtin fn = nullptr;
    std::vector<ArgBind> args;
    Value eval(Ctx &c) override;
    int64_t evalInt(Ctx &c) override { return eval(c).i; }
    double evalFloat(Ctx &c) override { return eval(c).d; }
};

struct ProcVarCall : Expr // call through a procedural variable
{
    Expr *fn = nullptr;
    std::vector<ArgBind> args;
    Value eval(Ctx &c) override;
};

struct NativeCreate : Expr // TSomething.Create(...)
{
    ClassInfo *cls = nullptr;
    Routine *ctor = nullptr;
    std::vector<ArgBind> args;
    Value eval(Ctx &c) override;
};

struct ScriptCreate : Expr // script class constructor
{
    ClassInfo *cls = nullptr;
    CallBase *ctor = nullptr; // may be null
    // A script class derived from a host class (class(Exception)): the host part is made by the
    // nearest host constructor, with the arguments when the script class has no constructor of its own.
    Routine *nativeCtor = nullptr;
    std::vector<ArgBind> nativeArgs;
    Value eval(Ctx &c) override;
};

// C.Create(...) on a class reference: the object of the class C holds at run time. The static node
// (made for the declared class) is used when C is that class; otherwise the constructor of the
// same name is looked up in the real class and called with the same arguments.
struct DynCreate : Expr
{
    Expr *cls = nullptr;
    const ClassInfo *declared = nullptr;
    Expr *staticNode = nullptr;
    ScriptCreate *scriptNode = nullptr; // one of these is the static node
    NativeCreate *nativeNode = nullptr;
    std::string ctorKey;
    Value eval(Ctx &c) override;
};

// inherited Create(...) in the constructor of a script class derived from a host class: makes the
// host part anew with the given arguments.
struct InheritedNativeCreate : Expr
{
    Expr *self = nullptr;
    Routine *ctor = nullptr;
    std::vector<ArgBind> args;
    Value eval(Ctx &c) override;
};

struct PropGet : Expr
{
    Expr *obj = nullptr;
    PropertyInfo *prop = nullptr;
    std::vector<Expr *> index;
    Value eval(Ctx &c) override;
    int64_t evalInt(Ctx &c) override { return eval(c).i; }
    double evalFloat(Ctx &c) override { return eval(c).d; }
};

struct ProcRef : Expr // @Routine
{
    int routine;
    Expr *self = nullptr;
    explicit ProcRef(int r) : routine(r) {}
    Value eval(Ctx &c) override
    {
        Value v;
        v.tag = Tag::Proc;
        v.i = routine;
        if (self) {
            Value s = self->eval(c);
            if (s.tag == Tag::Obj && s.p) {
                ++s.p->refs;
                v.aux = s.p;
            }
        }
        return v;
    }
};

struct IsObj : IntExpr
{
    Expr *e;
    const ClassInfo *cls;
    IsObj(Expr *x, const ClassInfo *k) : e(x), cls(k) {}
    int64_t evalInt(Ctx &c) override
    {
        Value v = e->eval(c);
        if (v.tag != Tag::Obj || !v.p)
            return 0;
        auto *o = static_cast<ObjObj *>(v.p);
        return o->cls && o->cls->inheritsFrom(cls);
    }
};

struct AsObj : Expr
{
    Expr *e;
    const ClassInfo *cls;
    AsObj(Expr *x, const ClassInfo *k) : e(x), cls(k) {}
    Value eval(Ctx &c) override
    {
        Value v = e->eval(c);
        if (v.tag == Tag::Obj && v.p) {
            auto *o = static_cast<ObjObj *>(v.p);
            if (!o->cls || !o->cls->inheritsFrom(cls))
                fail("Invalid class typecast", "EInvalidCast");
        }
        return v;
    }
};

// A cast to a class: a script object knows its class, which must be the one cast to or descend
// from it; a host object's handle may know less than the object is, so a cast to a host class
// is left to the host's own checks, but a host object is never of a script class.
struct CastObj : Expr
{
    Expr *e;
    const ClassInfo *cls;
    CastObj(Expr *x, const ClassInfo *k) : e(x), cls(k) {}
    void check(const Value &v) const
    {
        if (v.tag == Tag::Obj && v.p) {
            const auto *o = static_cast<const ObjObj *>(v.p);
            const bool scriptObject = o->cls && !o->cls->native;
            if (scriptObject ? !o->cls->inheritsFrom(cls) : !cls->native)
                fail("Invalid class typecast", "EInvalidCast");
        }
    }
    Value eval(Ctx &c) override
    {
        Value v = e->eval(c);
        check(v);
        return v;
    }
    // A variable cast to a class may be passed for a var parameter, as before.
    Value *ref(Ctx &c, Value *owner) override
    {
        Value *v = e->ref(c, owner);
        check(*v);
        return v;
    }
    bool isLvalue() const override { return e->isLvalue(); }
};

// Whether two object values are the same object: one script object, or two script handles of one
// host object (a host object handed back by the host, such as TStringList.Objects[], gets a new handle).
inline bool sameRef(const Value &a, const Value &b)
{
    const Heap *x = a.isHeap() ? a.p : nullptr;
    const Heap *y = b.isHeap() ? b.p : nullptr;
    if (x == y)
        return true;
    if (!x || !y || a.tag != Tag::Obj || b.tag != Tag::Obj)
        return false;
    const auto *ox = static_cast<const ObjObj *>(x);
    const auto *oy = static_cast<const ObjObj *>(y);
    return ox->native && ox->native == oy->native;
}

// ---------------------------------------------------------------- class references
// A class reference is an Int value holding the ClassInfo pointer (0: nil).

inline const ClassInfo *classRefOf(const Value &v)
{
    return v.tag == Tag::Int ? reinterpret_cast<const ClassInfo *>(static_cast<intptr_t>(v.i)) : nullptr;
}

inline Value classRefValue(const ClassInfo *k)
{
    return Value::ofInt(static_cast<int64_t>(reinterpret_cast<intptr_t>(k)));
}

// The class of an object (fromObject) or the class a class reference holds; fails on nil.
inline const ClassInfo *runtimeClass(const Value &v, bool fromObject, const Expr *at)
{
    if (fromObject)
        return liveObject(v, at)->cls;
    const ClassInfo *k = classRefOf(v);
    if (!k)
        at->fail("Access violation: class reference is nil", "EAccessViolation");
    return k;
}

struct ClassOf : Expr // Obj.ClassType, or a class reference expression (ClassParent when parent)
{
    Expr *e = nullptr;
    bool fromObject = true;
    bool parent = false;
    Value eval(Ctx &c) override
    {
        const ClassInfo *k = runtimeClass(e->eval(c), fromObject, this);
        return classRefValue(parent && k ? k->parent : k);
    }
    int64_t evalInt(Ctx &c) override { return eval(c).i; }
};

struct ClassNameOf : Expr // Obj.ClassName, C.ClassName: the name of the class at run time
{
    Expr *e = nullptr;
    bool fromObject = true;
    Value eval(Ctx &c) override
    {
        const ClassInfo *k = runtimeClass(e->eval(c), fromObject, this);
        return Value::ofStr(k ? k->name : std::string("TObject"));
    }
};

struct InheritsFromNode : IntExpr // X.InheritsFrom(C), Obj is C (C a class reference)
{
    Expr *e = nullptr, *other = nullptr;
    bool fromObject = true;
    bool isOp = false; // `is`: nil is not of any class
    int64_t evalInt(Ctx &c) override
    {
        Value v = e->eval(c);
        if (isOp && (v.tag != Tag::Obj || !v.p))
            return 0;
        const ClassInfo *k = runtimeClass(v, fromObject, this);
        const ClassInfo *o = classRefOf(other->eval(c));
        return k && o && k->inheritsFrom(o);
    }
};

// A class method called on a class reference or an object: Self is the class at run time, and the
// method is looked up again in that class (an override of the same name and parameter count).
struct ClassMethodCall : CallBase
{
    Expr *cls = nullptr;
    bool fromObject = false;
    bool virt = true;
    Value eval(Ctx &c) override;
    int64_t evalInt(Ctx &c) override { return eval(c).i; }
    double evalFloat(Ctx &c) override { return eval(c).d; }
};

struct RefEq : IntExpr // object, nil and procedure comparisons
{
    Expr *l, *r;
    bool ne;
    RefEq(Expr *a, Expr *b, bool n) : l(a), r(b), ne(n) {}
    int64_t evalInt(Ctx &c) override
    {
        Value a = l->eval(c), b = r->eval(c);
        bool eq;
        if (a.tag == Tag::Proc || b.tag == Tag::Proc)
            eq = (a.tag == Tag::Proc ? a.i : -1) == (b.tag == Tag::Proc ? b.i : -1) && a.aux == b.aux;
        else if (a.tag == Tag::Int || b.tag == Tag::Int) // class references (nil: 0)
            eq = (a.isHeap()          ? -1
                  : a.tag == Tag::Int ? a.i
                                      : 0) == (b.isHeap()          ? -1
                                               : b.tag == Tag::Int ? b.i
                                                                   : 0);
        else
            eq = sameRef(a, b);
        return eq != ne;
    }
};

// ---------------------------------------------------------------- statements

struct ExprStmt : Stmt
{
    Expr *e;
    explicit ExprStmt(Expr *x) : e(x) {}
    Flow exec(Ctx &c) override
    {
        e->eval(c);
        return Flow::Normal;
    }
};

struct AssignInt : Stmt
{
    Expr *lhs, *rhs;
    const Type *t = nullptr; // narrow integer types are truncated on store
    AssignInt(Expr *l, Expr *r) : lhs(l), rhs(r) {}
    Flow exec(Ctx &c) override
    {
        int64_t v = rhs->evalInt(c);
        lhs->ref(c, nullptr)->i = t ? truncInt(v, t) : v;
        return Flow::Normal;
    }
};

// Store to a local or global integer variable; Mode 1 truncates to 32 bits, Mode 2 to the type.
template<int Mode, bool Local> struct AssignVarInt : Stmt
{
    int slot;
    Expr *rhs;
    const Type *t = nullptr;
    AssignVarInt(int s, Expr *r, const Type *ty) : slot(s), rhs(r), t(ty) {}
    Flow exec(Ctx &c) override
    {
        int64_t v = rhs->evalInt(c);
        if constexpr (Mode == 1)
            v = static_cast<int32_t>(v);
        else if constexpr (Mode == 2)
            v = truncInt(v, t);
        (Local ? c.fp : c.globals)[slot].i = v;
        return Flow::Normal;
    }
};

// `v := w` of two local integer variables; Mode as for AssignVarInt (0 or 1).
template<int Mode> struct AssignLocalLocal : Stmt
{
    int slot, src;
    AssignLocalLocal(int s, int w) : slot(s), src(w) {}
    Flow exec(Ctx &c) override
    {
        int64_t v = c.fp[src].i;
        if constexpr (Mode == 1)
            v = static_cast<int32_t>(v);
        c.fp[slot].i = v;
        return Flow::Normal;
    }
};

// `v := w + k` (also - and *) of integer variables of one kind (both local or both global) in one
// node; Mode as for AssignVarInt (0 or 1).
template<int Mode, bool Local, Op O> struct AssignVarVarK : Stmt
{
    int slot, src;
    int64_t k;
    AssignVarVarK(int s, int w, int64_t x) : slot(s), src(w), k(x) {}
    Flow exec(Ctx &c) override
    {
        Value *f = Local ? c.fp : c.globals;
        static_assert(O == Op::Add || O == Op::Sub || O == Op::Mul);
        int64_t a = f[src].i;
        int64_t v = O == Op::Add ? wrapAdd(a, k) : O == Op::Sub ? wrapSub(a, k) : wrapMul(a, k);
        if constexpr (Mode == 1)
            v = static_cast<int32_t>(v);
        f[slot].i = v;
        return Flow::Normal;
    }
};

// `v := v + e` (also -) of an integer variable; Mode as for AssignVarInt (0 or 1). The variable is
// read before e is evaluated, as the expression node does.
template<int Mode, bool Local, Op O> struct AssignVarVarOp : Stmt
{
    int slot;
    Expr *rhs;
    AssignVarVarOp(int s, Expr *r) : slot(s), rhs(r) {}
    Flow exec(Ctx &c) override
    {
        static_assert(O == Op::Add || O == Op::Sub);
        int64_t a = (Local ? c.fp : c.globals)[slot].i;
        int64_t b = rhs->evalInt(c);
        int64_t v = O == Op::Add ? wrapAdd(a, b) : wrapSub(a, b);
        if constexpr (Mode == 1)
            v = static_cast<int32_t>(v);
        (Local ? c.fp : c.globals)[slot].i = v;
        return Flow::Normal;
    }
};

struct AssignFloat : Stmt
{
    Expr *lhs, *rhs;
    AssignFloat(Expr *l, Expr *r) : lhs(l), rhs(r) {}
    Flow exec(Ctx &c) override
    {
        double v = rhs->evalFloat(c);
        lhs->ref(c, nullptr)->d = v;
        return Flow::Normal;
    }
};

struct AssignValue : Stmt
{
    Expr *lhs, *rhs;
    const Type *clone = nullptr; // records and static arrays are copied
    AssignValue(Expr *l, Expr *r) : lhs(l), rhs(r) {}
    Flow exec(Ctx &c) override
    {
        Value v = rhs->eval(c);
        if (clone)
            v = cloneValue(v, clone);
        Value *d = lhs->ref(c, nullptr);
        *d = std::move(v);
        return Flow::Normal;
    }
};

// s := s + a + b ...: appends in place when the string is not shared.
struct AppendStr : Stmt
{
    Expr *lhs;
    std::vector<Expr *> parts;
    Flow exec(Ctx &c) override
    {
        if (parts.size() == 1) {
            Value v = parts[0]->eval(c);
            Value *d = lhs->ref(c, nullptr);
            if (d->strLen() + v.strLen() > maxStringLength)
                rtError("Out of memory (string too long)", pos.file, pos.row, pos.col, "EOutOfMemory");
            if (v.strLen())
                d->mutableStr() += v.str();
            return Flow::Normal;
        }
        std::string tail;
        for (Expr *e : parts) {
            Value v = e->eval(c);
            if (tail.size() + v.strLen() > maxStringLength)
                rtError("Out of memory (string too long)", pos.file, pos.row, pos.col, "EOutOfMemory");
            tail += v.str();
        }
        Value *d = lhs->ref(c, nullptr);
        if (d->strLen() + tail.size() > maxStringLength)
            rtError("Out of memory (string too long)", pos.file, pos.row, pos.col, "EOutOfMemory");
        if (!tail.empty())
            d->mutableStr() += tail;
        return Flow::Normal;
    }
};

// s[i] := c of a String or a WideString
template<class T> struct TextCharSet : Stmt
{
    Expr *s, *i, *v;
    Flow exec(Ctx &c) override
    {
        int64_t ch = v->evalInt(c);
        int64_t k = i->evalInt(c);
        Value *d = s->ref(c, nullptr);
        if (k < 1 || static_cast<size_t>(k) > T::length(*d))
            rtError("Index out of range (" + std::to_string(k) + ")", pos.file, pos.row, pos.col,
                    "ERangeError");
        T::mutableOf(*d)[static_cast<size_t>(k - 1)] = static_cast<typename T::Str::value_type>(ch);
        return Flow::Normal;
    }
};
using StrCharSet = TextCharSet<ByteText>;
using WStrCharSet = TextCharSet<WideText>;

struct PropSet : Stmt
{
    Expr *obj = nullptr;
    PropertyInfo *prop = nullptr;
    std::vector<Expr *> index;
    Expr *value = nullptr;
    Flow exec(Ctx &c) override;
};

struct Block : Stmt
{
    std::vector<Stmt *> list;
    Flow exec(Ctx &c) override
    {
        for (Stmt *s : list) {
            Flow f = s->exec(c);
            if (f != Flow::Normal)
                return f;
        }
        return Flow::Normal;
    }
};

struct IfStmt : Stmt
{
    Expr *cond;
    Stmt *then = nullptr, *otherwise = nullptr;
    Flow exec(Ctx &c) override
    {
        if (cond->evalInt(c))
            return then ? then->exec(c) : Flow::Normal;
        return otherwise ? otherwise->exec(c) : Flow::Normal;
    }
};

// `if n < 2 then ...`: the comparison of a variable with a constant is part of the statement.
template<Op O, bool Local> struct IfVarK : Stmt
{
    int slot;
    int64_t k;
    Stmt *then = nullptr, *otherwise = nullptr;
    Flow exec(Ctx &c) override
    {
        int64_t a = (Local ? c.fp : c.globals)[slot].i;
        Stmt *s = compareOp<O>(a, k) ? then : otherwise;
        return s ? s->exec(c) : Flow::Normal;
    }
};

// `if y < x ...` on two variables of one kind: the comparison is part of the statement.
template<Op O, bool Local> struct IfVarVar : Stmt
{
    int a, b;
    Stmt *then = nullptr, *otherwise = nullptr;
    Flow exec(Ctx &c) override
    {
        const Value *f = Local ? c.fp : c.globals;
        Stmt *s = compareOp<O>(f[a].i, f[b].i) ? then : otherwise;
        return s ? s->exec(c) : Flow::Normal;
    }
};

// `if e <op> k` and `if a <op> b` on ordinals: the comparison is part of the statement.
template<Op O> struct IfIntK : Stmt
{
    Expr *l;
    int64_t k;
    Stmt *then = nullptr, *otherwise = nullptr;
    IfIntK(Expr *a, int64_t x) : l(a), k(x) {}
    Flow exec(Ctx &c) override
    {
        Stmt *s = compareOp<O>(l->evalInt(c), k) ? then : otherwise;
        return s ? s->exec(c) : Flow::Normal;
    }
};

template<Op O> struct IfInt : Stmt
{
    Expr *l, *r;
    Stmt *then = nullptr, *otherwise = nullptr;
    IfInt(Expr *a, Expr *b) : l(a), r(b) {}
    Flow exec(Ctx &c) override
    {
        int64_t a = l->evalInt(c);
        Stmt *s = compareOp<O>(a, r->evalInt(c)) ? then : otherwise;
        return s ? s->exec(c) : Flow::Normal;
    }
};

struct WhileStmt : Stmt
{
    Expr *cond;
    Stmt *body = nullptr;
    Flow exec(Ctx &c) override
    {
        while (cond->evalInt(c)) {
            countStep(c);
            if (body) {
                Flow f = body->exec(c);
                if (f == Flow::Break)
                    break;
                if (f == Flow::Exit)
                    return f;
            }
        }
        return Flow::Normal;
    }
};

struct RepeatStmt : Stmt
{
    Expr *cond;
    Stmt *body = nullptr;
    Flow exec(Ctx &c) override
    {
        do {
            countStep(c);
            if (body) {
                Flow f = body->exec(c);
                if (f == Flow::Break)
                    break;
                if (f == Flow::Exit)
                    return f;
            }
        } while (!cond->evalInt(c));
        return Flow::Normal;
    }
};

struct ForStmt : Stmt
{
    Expr *var, *from, *to;
    bool down = false;
    Stmt *body = nullptr;
    Flow exec(Ctx &c) override
    {
        int64_t a = from->evalInt(c);
        int64_t b = to->evalInt(c);
        Value *v = var->ref(c, nullptr);
        if (down ? a < b : a > b)
            return Flow::Normal;
        for (int64_t i = a;; down ? --i : ++i) {
            v->i = i;
            countStep(c);
            if (body) {
                Flow f = body->exec(c);
                if (f == Flow::Break)
                    break;
                if (f == Flow::Exit)
                    return f;
            }
            if (i == b)
                break;
        }
        return Flow::Normal;
    }
};

struct CaseStmt : Stmt
{
    Expr *sel;
    bool isString = false;
    struct Arm
    {
        std::vector<std::pair<int64_t, int64_t>> ranges;
        std::vector<std::string> strings;
        Stmt *body;
    };
    std::vector<Arm> arms;
    Stmt *otherwise = nullptr;
    Flow exec(Ctx &c) override
    {
        if (isString) {
            Value v = sel->eval(c);
            const std::string &s = v.str();
            for (Arm &a : arms)
                for (const std::string &x : a.strings)
                    if (x == s)
                        return a.body ? a.body->exec(c) : Flow::Normal;
        } else {
            int64_t v = sel->evalInt(c);
            for (Arm &a : arms)
                for (auto &[lo, hi] : a.ranges)
                    if (v >= lo && v <= hi)
                        return a.body ? a.body->exec(c) : Flow::Normal;
        }
        return otherwise ? otherwise->exec(c) : Flow::Normal;
    }
};

struct FlowStmt : Stmt // break, continue, exit
{
    Flow f;
    explicit FlowStmt(Flow x) : f(x) {}
    Flow exec(Ctx &) override { return f; }
};

struct TryExcept : Stmt
{
    Stmt *body = nullptr;
    struct Handler
    {
        const ClassInfo *cls = nullptr; // null: any
        int slot = -1;                  // variable of `on E: X do` (frame slot)
        bool global = false;
        Stmt *body = nullptr;
    };
    std::vector<Handler> handlers; // empty: the plain except part in otherwise
    Stmt *otherwise = nullptr;
    bool hasOn = false;
    Flow exec(Ctx &c) override;
};

struct TryFinally : Stmt
{
    Stmt *body = nullptr, *fin = nullptr;
    Flow exec(Ctx &c) override
    {
        Flow f;
        try {
            f = body ? body->exec(c) : Flow::Normal;
        } catch (ScriptError &) {
            if (fin)
                fin->exec(c);
            throw;
        }
        if (fin) {
            Flow g = fin->exec(c);
            if (g != Flow::Normal)
                return g;
        }
        return f;
    }
};

struct RaiseStmt : Stmt
{
    Expr *e = nullptr; // null: re-raise
    Flow exec(Ctx &c) override;
};

struct WithStmt : Stmt // evaluates the subject once into a hidden slot, then runs the body
{
    int slot = 0;
    bool global = false;
    Expr *subject = nullptr;
    Stmt *body = nullptr;
    Flow exec(Ctx &c) override
    {
        Value v = subject->eval(c);
        (global ? c.globals : c.fp)[slot] = std::move(v);
        return body ? body->exec(c) : Flow::Normal;
    }
};

} // namespace kivo::script

namespace kivo::script {

struct FreeObj : Expr // obj.Free: runs the destructor of script classes, releases host objects
{
    Expr *obj = nullptr;
    Routine *destructor = nullptr; // resolved at run time by class when null
    Value eval(Ctx &c) override;
};

} // namespace kivo::script
