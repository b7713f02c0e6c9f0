// Compiler: type compatibility, implicit conversions and the operators.
#include "script/engine/compiler_impl.h"
#include "script/engine/intrinsics.h"

namespace kivo::script {

namespace {
// Tells whether e is already a literal node that can be evaluated at compile time. A null e gives
// false, because dynamic_cast of a null pointer yields null.
bool isConst(const Expr *e)
{
    return dynamic_cast<const ConstInt *>(e) || dynamic_cast<const ConstFloat *>(e) ||
           dynamic_cast<const ConstValue *>(e);
}

// Covers the three kinds that convert to and from text. Char counts in both widths, so isWide is
// needed to tell them apart.
bool isStrLike(const Type *t)
{
    return t->k == TK::Str || t->k == TK::WStr || t->k == TK::Char;
}

bool isWide(const Type *t)
{
    return t->k == TK::WStr || t->isWideChar();
}
} // namespace

// Counts the arguments whose string width differs from the parameter's, so that candidate routines
// can be compared. For two wide variables passed to (Str, WStr) the cost is 1, for (WStr, WStr) it
// is 0. Arguments without a matching parameter are ignored, and no check is made here that the
// call is valid at all.
int Compiler::wideCost(Routine *r, const std::vector<Expr *> &args) const
{
    int cost = 0;
    const auto &params = r->sig.params;
    for (size_t i = 0; i < args.size() && i < params.size(); ++i) {
        const Type *s = args[i]->type, *t = params[i].type;
        // narrow literals fit either kind of string
        if (isStrLike(s) && isStrLike(t) && isWide(s) != isWide(t) && !(isConst(args[i]) && !isWide(s)))
            ++cost;
    }
    return cost;
}

// Decides whether a value of type e may be tested against set elements of type elem. This is
// looser than assignable: only the kind counts, so narrow and wide characters match each other.
bool Compiler::elemMatches(const Type *e, const Type *elem) const
{
    // Integers pair only with integers, whatever their width, so a byte set accepts a 64-bit value
    // on the left of `in`.
    if (e->k == TK::Int || elem->k == TK::Int)
        return e->k == elem->k;
    // Two enumeration types also match when they share the same enumNames, even if they are
    // separate Type objects.
    if (e->k == TK::Enum)
        return elem->k == TK::Enum && (e == elem || e->enumNames == elem->enumNames);
    return e->k == elem->k;
}

// Builds a set type for a bracket literal that has no element type from its surroundings. The
// expression must be a SetBuild, since the cast is unchecked. The first item alone picks the
// element type; binary then coerces the literal to the result, which checks the other items and
// the range ends.
Type *Compiler::inferSetType(Expr *e, const Token &at)
{
    auto *sb = static_cast<SetBuild *>(e);
    Type *elem = nullptr;
    for (auto &[x, y] : sb->items) {
        Type *xt = x->type;
        // A one-character literal is typed as a string, so it is treated as a character here;
        // otherwise ['a', 'b'] would fail the ordinal test.
        if (xt->k == TK::Str && dynamic_cast<ConstValue *>(x) &&
            static_cast<ConstValue *>(x)->v.strLen() == 1)
            xt = tChar;
        if (!xt->isOrdinal())
            errorAt(at, "Ordinal type required");
        if (!elem)
            elem = xt;
    }
    if (!elem)
        elem = tByte; // []
    // Integer elements of any width become bytes, so [1, 2] is a set of tByte and not of the
    // literal's own integer type.
    if (elem->k == TK::Int)
        elem = tByte;
    if (elem->k == TK::Char)
        elem = tChar;
    Type *t = newType(TK::Set, "set of " + elem->name);
    t->elem = elem;
    // A 64-bit set has room for ordinals 0 to 63. An enumeration with hi = 63 still fits, hi = 64
    // needs the 256-bit form. Characters and integers get 256 whatever their upper bound is.
    t->bits = elem->k == TK::Char || elem->k == TK::Int || elem->hi >= 64 ? 256 : 64;
    return t;
}

// Answers whether coerce may convert e to t, without changing the tree. It needs the expression
// and not just its type, because literals and bracket lists convert in ways that variables of the
// same type do not. The order of the tests matters: Variant is settled on both sides before the
// switch on the target kind.
bool Compiler::assignable(Expr *e, Type *t)
{
    Type *s = e->type;
    if (!s || !t || s->k == TK::Void)
        return false;
    // Enumerations, records, static arrays and classes are left out, so structural sameness is not
    // enough for them. The first three need the identical Type object, and classes go on to the
    // inheritance test.
    if (sameType(s, t) && s->k != TK::Enum && s->k != TK::Record && s->k != TK::StaticArr &&
        s->k != TK::Class)
        return true;
    if (s == t)
        return true;
    if (t->k == TK::Variant)
        return s->k != TK::Record && s->k != TK::StaticArr && s->k != TK::Void && s->k != TK::ClassRef;
    // What the Variant holds is known only at run time, so the target kind alone decides. Arrays,
    // sets, records and procedures are refused as targets.
    if (s->k == TK::Variant)
        return t->isOrdinal() || t->k == TK::Float || t->k == TK::Str || t->k == TK::WStr ||
               t->k == TK::Class;
    auto *sb = dynamic_cast<SetBuild *>(e);
    switch (t->k) {
    case TK::Int:
        return s->k == TK::Int;
    case TK::Float:
        return s->k == TK::Int || s->k == TK::Float;
    case TK::Str:
    case TK::WStr:
        return s->k == TK::Str || s->k == TK::Char || s->k == TK::WStr;
    case TK::Char: {
        auto *cv = dynamic_cast<ConstValue *>(e);
        // A wide character is measured in UTF-16 units, not bytes. The literal 'é' has two UTF-8
        // bytes but one unit, so it fits a wide character and fails the narrow test below. A
        // character outside the basic plane takes two units and is refused.
        if (cv && s->k == TK::Str && t->isWideChar())
            return utf8ToUtf16(cv->v.str()).size() == 1;
        return s->k == TK::Char || (cv && s->k == TK::Str && cv->v.strLen() == 1);
    }
    case TK::Bool:
        return s->k == TK::Bool;
    case TK::Class:
        // Assignment goes from descendant to ancestor only: the source class must inherit from the
        // target class.
        return s->k == TK::Nil || (s->k == TK::Class && s->cls && t->cls && s->cls->inheritsFrom(t->cls));
    case TK::ClassRef:
        // A target with no cls accepts every class reference; otherwise the same inheritance rule
        // applies as for objects.
        return s->k == TK::Nil ||
               (s->k == TK::ClassRef && (!t->cls || (s->cls && s->cls->inheritsFrom(t->cls))));
    case TK::Proc:
        return s->k == TK::Nil || s->k == TK::Proc;
    case TK::DynArr:
    case TK::OpenArr:
        if (s->k == TK::Nil && t->k == TK::DynArr)
            return true;
        // A bracket list without an element type may stand for an array. Each item is tested
        // against the element type, so [1, 2] fits an array of Float. A range such as 1..3 has its
        // second part set and is refused.
        if (sb && !sb->type->elem) {
            for (auto &[a, b] : sb->items)
                if (b || !assignable(a, t->elem))
                    return false;
            return true;
        }
        // Existing arrays are not converted item by item, so the element types must already be the
        // same: an Int array does not fit a Float one. Static arrays are accepted only for open
        // array targets.
        return (s->k == TK::DynArr || s->k == TK::OpenArr ||
                (t->k == TK::OpenArr && s->k == TK::StaticArr)) &&
               sameType(s->elem, t->elem);
    case TK::ConstArr:
        // Items are later wrapped as Variants, so kinds that a Variant cannot take, and ranges,
        // are refused here.
        if (sb && !sb->type->elem) {
            for (auto &[a, b] : sb->items)
                if (b || a->type->k == TK::Record || a->type->k == TK::StaticArr)
                    return false;
            return true;
        }
        return s->k == TK::ConstArr;
    case TK::Set:
        // A literal with no element type is accepted without looking at its items. They are
        // checked when coerce converts each one, so coerce can still raise an error after a true
        // result here.
        if (sb)
            return !sb->type->elem || (sb->type->elem && sameType(sb->type->elem, t->elem)) ||
                   (sb->type->elem->k == TK::Int && t->elem->k == TK::Int);
        return s->k == TK::Set &&
               (s == t || (s->elem && t->elem && (s->elem == t->elem || sameType(s->elem, t->elem))));
    default:
        return false;
    }
}

// Wraps e in the node that converts it to t, or reports an error if assignable refuses. The cases
// below rely on that check and do not repeat it. Callers must use the returned node, but cannot
// assume its type is t: where no conversion node is needed, e comes back with its own type, as
// when an integer goes to another integer width.
Expr *Compiler::coerce(Expr *e, Type *t, const Token &at)
{
    Type *s = e->type;
    if (!assignable(e, t))
        errorAt(at, "Incompatible types: '" + typeName(t) + "' and '" + typeName(s) + "'");
    if (s == t)
        return e;
    if (t->k == TK::Variant) {
        if (s->k == TK::Variant)
            return e;
        // assignable lets set kinds through to Variant, so a bracket literal that never got an
        // element type has to be stopped here.
        if (auto *sb = dynamic_cast<SetBuild *>(e); sb && !sb->type->elem)
            errorAt(at, "Incompatible types: 'Variant' and 'set'");
        // The source type is handed to the node as well, because after wrapping, the static type
        // seen from outside is only Variant.
        auto *n = mk<ToVariant>(at, e, s);
        n->type = t;
        return n;
    }
    if (s->k == TK::Variant) {
        auto *n = mk<FromVariant>(at, e);
        n->type = t;
        return n;
    }
    switch (t->k) {
    case TK::Float:
        if (s->k == TK::Int) {
            auto *n = mk<IntToFloat>(at, e);
            n->type = t;
            // fold is given the operand next to the new node, and its result replaces n from here
            // on. The type is set first, since fold receives the finished node.
            return fold(*this, n, e, nullptr, at);
        }
        return e;
    case TK::Str:
        if (s->k == TK::Char) {
            // Wide and narrow characters need different nodes to become a narrow string, so the
            // choice depends on the source width.
            Expr *n = s->isWideChar() ? static_cast<Expr *>(mk<WCharToStr>(at, e)) : mk<CharToStr>(at, e);
            n->type = t;
            return fold(*this, n, e, nullptr, at);
        }
        if (s->k == TK::WStr) {
            auto *n = mk<WStrToStr>(at, e);
            n->type = t;
            return fold(*this, n, e, nullptr, at);
        }
        return e;
    case TK::WStr:
        if (s->k == TK::Char) {
            // One node serves both character widths here, unlike the conversion to a narrow
            // string.
            auto *n = mk<UnitToWStr>(at, e);
            n->type = t;
            return fold(*this, n, e, nullptr, at);
        }
        if (s->k == TK::Str) {
            auto *n = mk<StrToWStr>(at, e);
            n->type = t;
            return fold(*this, n, e, nullptr, at);
        }
        return e;
    case TK::Char:
        if (s->k == TK::Str) {
            // The unchecked cast and the [0] index hold because assignable admits a string for a
            // character only when it is a literal of exactly one unit. For 'A' the result is the
            // integer constant 65.
            auto *cv = static_cast<ConstValue *>(e);
            Expr *n = mk<ConstInt>(at, t->isWideChar() ? static_cast<int64_t>(utf8ToUtf16(cv->v.str())[0])
                                                       : static_cast<unsigned char>(cv->v.str()[0]));
            n->type = t->isWideChar() ? tWChar : tChar;
            return n;
        }
        // Only wide to narrow needs work. A narrow character going to a wide one falls through and
        // is returned as it is.
        if (s->isWideChar() && !t->isWideChar()) {
            auto *n = mk<IntTrunc>(at, e, tByte);
            n->type = t;
            return fold(*this, n, e, nullptr, at);
        }
        return e;
    case TK::DynArr:
    case TK::OpenArr:
    case TK::ConstArr:
        if (auto *sb = dynamic_cast<SetBuild *>(e); sb && !sb->type->elem) {
            auto *ab = mk<ArrayBuild>(at);
            ab->type = t->k == TK::ConstArr ? tConstArr : t;
            // Items are coerced one at a time, which nests for arrays of arrays. For a ConstArr
            // target each becomes a Variant, so ['x', 1] may mix kinds.
            for (auto &[a, b] : sb->items)
                ab->items.push_back(coerce(a, t->k == TK::ConstArr ? tVariant : t->elem, at));
            return ab;
        }
        // An array nil stays a nil expression under a new type, while nil for classes and
        // procedures is rebuilt as a constant below.
        if (s->k == TK::Nil) {
            auto *n = mk<Retype>(at, e);
            n->type = t;
            return n;
        }
        if (s->k == TK::StaticArr) { // open arrays count from 0
            auto *n = mk<ToOpenArray>(at, e);
            n->type = t;
            return n;
        }
        return e;
    case TK::Set:
        if (auto *sb = dynamic_cast<SetBuild *>(e)) {
            sb->lo = 0;
            bool allConst = true;
            for (auto &[a, b] : sb->items) {
                // The items are replaced inside the literal itself, so this must run before they
                // are copied into the BigSetBuild; otherwise that node would hold unconverted
                // items.
                a = coerce(a, t->elem, at);
                if (b)
                    b = coerce(b, t->elem, at);
                allConst = allConst && isConst(a) && (!b || isConst(b));
            }
            Expr *n = sb;
            if (t->isBigSet()) {
                auto *bb = mk<BigSetBuild>(at);
                bb->items = sb->items;
                n = bb;
            }
            n->type = t;
            // With constant items only, the set is computed now in an empty Ctx, so it is not
            // rebuilt on each evaluation. Small sets are held as one integer and large ones as a
            // Value, hence the two ways to evaluate. An empty literal also takes this path.
            if (allConst) {
                Ctx ctx;
                return makeConst(t->isBigSet() ? n->eval(ctx) : Value::ofInt(n->evalInt(ctx)), t, at);
            }
            return n;
        }
        return e;
    case TK::Class:
    case TK::Proc:
    case TK::ClassRef:
        if (s->k == TK::Nil) {
            // initSlot gives the value the empty state that belongs to t, so the constant matches
            // the slot it will be stored in.
            auto *n = mk<ConstValue>(at, Value());
            initSlot(n->v, t);
            n->type = t;
            return n;
        }
        return e;
    default:
        return e;
    }
}

// ---------------------------------------------------------------- operators

namespace {
// Turns the run-time operator into a template argument, so the node need not test it on each
// evaluation. Anything that is not one of the first five becomes Ge, so callers must rule out
// other operators first. The node is returned unowned.
template<template<Op> class N> Expr *cmpNode(Op op, Expr *l, Expr *r)
{
    switch (op) {
    case Op::Eq:
        return new N<Op::Eq>(l, r);
    case Op::Ne:
        return new N<Op::Ne>(l, r);
    case Op::Lt:
        return new N<Op::Lt>(l, r);
    case Op::Le:
        return new N<Op::Le>(l, r);
    case Op::Gt:
        return new N<Op::Gt>(l, r);
    default:
        return new N<Op::Ge>(l, r);
    }
}

// Picks a node for variable `op` constant, with the slot and value stored directly. Null means
// there is no such form, as for And or Shl. For Div and Mod the caller must keep out 0 and -1.
template<bool Local> Expr *varKNode(Op op, int slot, int64_t v)
{
    switch (op) {
    case Op::Add:
        return new IntVarK<Op::Add, Local>(slot, v);
    case Op::Sub:
        return new IntVarK<Op::Sub, Local>(slot, v);
    case Op::Mul:
        return new IntVarK<Op::Mul, Local>(slot, v);
    case Op::Div:
        return new IntVarDivK<false, Local>(slot, v);
    case Op::Mod:
        return new IntVarDivK<true, Local>(slot, v);
    case Op::Eq:
        return new IntVarK<Op::Eq, Local>(slot, v);
    case Op::Ne:
        return new IntVarK<Op::Ne, Local>(slot, v);
    case Op::Lt:
        return new IntVarK<Op::Lt, Local>(slot, v);
    case Op::Le:
        return new IntVarK<Op::Le, Local>(slot, v);
    case Op::Gt:
        return new IntVarK<Op::Gt, Local>(slot, v);
    case Op::Ge:
        return new IntVarK<Op::Ge, Local>(slot, v);
    default:
        return nullptr;
    }
}

// The counterpart for variable `op` expression. Div and Mod have no form here and give null, so
// intNode falls back to its general node.
template<bool Local> Expr *varOpNode(Op op, int slot, Expr *r)
{
    switch (op) {
    case Op::Add:
        return new IntVarOp<Op::Add, Local>(slot, r);
    case Op::Sub:
        return new IntVarOp<Op::Sub, Local>(slot, r);
    case Op::Mul:
        return new IntVarOp<Op::Mul, Local>(slot, r);
    case Op::Eq:
        return new IntVarOp<Op::Eq, Local>(slot, r);
    case Op::Ne:
        return new IntVarOp<Op::Ne, Local>(slot, r);
    case Op::Lt:
        return new IntVarOp<Op::Lt, Local>(slot, r);
    case Op::Le:
        return new IntVarOp<Op::Le, Local>(slot, r);
    case Op::Gt:
        return new IntVarOp<Op::Gt, Local>(slot, r);
    case Op::Ge:
        return new IntVarOp<Op::Ge, Local>(slot, r);
    default:
        return nullptr;
    }
}

// `a <op> b` of two variables, `e <op> v` of an expression and a variable (null for other operators).
template<template<Op, bool> class N, bool Local, class... A> Expr *withVarNode(Op op, A... a)
{
    // The arguments in a are two slots for IntVarVar, or an expression and a slot for IntOpVar, in
    // the order of the operands.
    switch (op) {
    case Op::Add:
        return new N<Op::Add, Local>(a...);
    case Op::Sub:
        return new N<Op::Sub, Local>(a...);
    case Op::Mul:
        return new N<Op::Mul, Local>(a...);
    case Op::Eq:
        return new N<Op::Eq, Local>(a...);
    case Op::Ne:
        return new N<Op::Ne, Local>(a...);
    case Op::Lt:
        return new N<Op::Lt, Local>(a...);
    case Op::Le:
        return new N<Op::Le, Local>(a...);
    case Op::Gt:
        return new N<Op::Gt, Local>(a...);
    case Op::Ge:
        return new N<Op::Ge, Local>(a...);
    default:
        return nullptr;
    }
}

// Chooses the most specific node for integer operands, trying shapes from narrow to general; a
// null from a helper means the next shape is tried. Characters, enumerations and booleans also
// come here for comparisons. Variable nodes are reduced to their slot, and the result is a raw
// pointer that binary's own must take over.
Expr *intNode(Op op, Expr *l, Expr *r)
{
    auto *llv = dynamic_cast<LocalVar *>(l);
    auto *lgv = dynamic_cast<GlobalVar *>(l);
    auto *rlv = dynamic_cast<LocalVar *>(r);
    auto *rgv = dynamic_cast<GlobalVar *>(r);
    if (llv && rlv)
        if (Expr *n = withVarNode<IntVarVar, true>(op, llv->slot, rlv->slot))
            return n;
    if (lgv && rgv)
        if (Expr *n = withVarNode<IntVarVar, false>(op, lgv->slot, rgv->slot))
            return n;
    // A constant on the left is excluded, so `5 + x` ends in the general IntBin below, while `f(y)
    // + x` gets the variable form.
    if (!llv && !lgv && !dynamic_cast<ConstInt *>(l)) {
        if (rlv)
            if (Expr *n = withVarNode<IntOpVar, true>(op, l, rlv->slot))
                return n;
        if (rgv)
            if (Expr *n = withVarNode<IntOpVar, false>(op, l, rgv->slot))
                return n;
    }
    // This also takes mixed pairs, such as a local and a global, which neither two-variable form
    // above covers.
    if (!dynamic_cast<ConstInt *>(r)) {
        if (auto *lv = dynamic_cast<LocalVar *>(l))
            if (Expr *n = varOpNode<true>(op, lv->slot, r))
                return n;
        if (auto *gv = dynamic_cast<GlobalVar *>(l))
            if (Expr *n = varOpNode<false>(op, gv->slot, r))
                return n;
    }
    if (auto *k = dynamic_cast<ConstInt *>(r)) {
        int64_t v = k->v;
        // Division by 0, and of the lowest 64-bit integer by -1, is undefined in C++. Both
        // divisors therefore skip the constant-divisor nodes and reach the general IntBin<Op::Div>
        // or IntBin<Op::Mod>. `x div 4` may use the short form.
        bool divOk = (op != Op::Div && op != Op::Mod) || (v != 0 && v != -1);
        if (divOk) {
            if (auto *lv = dynamic_cast<LocalVar *>(l))
                if (Expr *n = varKNode<true>(op, lv->slot, v))
                    return n;
            if (auto *gv = dynamic_cast<GlobalVar *>(l))
                if (Expr *n = varKNode<false>(op, gv->slot, v))
                    return n;
            if (op == Op::Div)
                return new IntDivK<false>(l, v);
            if (op == Op::Mod)
                return new IntDivK<true>(l, v);
        }
        // Reached when the left side is not a variable or no variable form exists. Bit operations
        // and shifts have no constant form and leave the switch for the general nodes.
        switch (op) {
        case Op::Add:
            return new IntBinK<Op::Add>(l, v);
        case Op::Sub:
            return new IntBinK<Op::Sub>(l, v);
        case Op::Mul:
            return new IntBinK<Op::Mul>(l, v);
        case Op::Eq:
            return new IntBinK<Op::Eq>(l, v);
        case Op::Ne:
            return new IntBinK<Op::Ne>(l, v);
        case Op::Lt:
            return new IntBinK<Op::Lt>(l, v);
        case Op::Le:
            return new IntBinK<Op::Le>(l, v);
        case Op::Gt:
            return new IntBinK<Op::Gt>(l, v);
        case Op::Ge:
            return new IntBinK<Op::Ge>(l, v);
        default:
            break;
        }
    }
    switch (op) {
    case Op::Add:
        return new IntBin<Op::Add>(l, r);
    case Op::Sub:
        return new IntBin<Op::Sub>(l, r);
    case Op::Mul:
        return new IntBin<Op::Mul>(l, r);
    case Op::Div:
        return new IntBin<Op::Div>(l, r);
    case Op::Mod:
        return new IntBin<Op::Mod>(l, r);
    case Op::And:
        return new IntBin<Op::And>(l, r);
    case Op::Or:
        return new IntBin<Op::Or>(l, r);
    case Op::Xor:
        return new IntBin<Op::Xor>(l, r);
    case Op::Shl:
        return new IntBin<Op::Shl>(l, r);
    case Op::Shr:
        return new IntBin<Op::Shr>(l, r);
    default:
        return cmpNode<IntBin>(op, l, r);
    }
}

bool isCompare(Op op)
{
    return op == Op::Eq || op == Op::Ne || op == Op::Lt || op == Op::Le || op == Op::Gt || op == Op::Ge;
}
} // namespace

// Checks the operand types of `l op r`, inserts conversions and returns the typed result node. The
// branches are ordered from special to general, and each relies on the earlier ones having taken
// their cases: Variant comes before sets, wide strings before narrow ones, and character
// comparisons pass both string branches to reach the ordinal one.
Expr *Compiler::binary(Op op, Expr *l, Expr *r, const Token &at)
{
    Type *a = l->type, *b = r->type;
    if (a->k == TK::Void || b->k == TK::Void)
        errorAt(at, "Procedure has no result");
    // Hands a raw node to prog.nodes, which owns it from then on, then sets position and type
    // before folding. Nodes made with mk do not go through here.
    auto own = [&](Expr *n, Type *t) {
        prog.nodes.emplace_back(n);
        n->pos = posOf(at);
        n->type = t;
        return fold(*this, n, l, r, at);
    };
    // The code after each call depends on errorAt not returning: the checks are not repeated, and
    // there is no value to return here.
    auto mismatch = [&]() -> Expr * {
        errorAt(at, "Incompatible types: '" + typeName(a) + "' and '" + typeName(b) + "'");
    };
    if (op == Op::In) {
        if (!a->isOrdinal())
            mismatch();
        // A literal after `in` is tested item by item, so no set value is built and no set type
        // has to be inferred.
        if (auto *sb = dynamic_cast<SetBuild *>(r)) {
            bool allConst = true;
            for (auto &[x, y] : sb->items) {
                for (Expr *item : {x, y}) {
                    // The second part is null for a single item and set for a range.
                    if (!item)
                        continue;
                    Type *it = item->type;
                    if (it->k == TK::Str && dynamic_cast<ConstValue *>(item) &&
                        static_cast<ConstValue *>(item)->v.strLen() == 1)
                        it = tChar;
                    if (!it->isOrdinal() || !elemMatches(a, it))
                        errorAt(at, "Incompatible types: '" + typeName(a) + "' and '" + typeName(it) + "'");
                }
                if (!isConst(x) || (y && !isConst(y)))
                    allConst = false;
            }
            // Constant items become pairs of bounds, a single item having both equal: `c in
            // ['a'..'z', '_']` gives {97, 122} and {95, 95}. An empty literal leaves the list
            // empty.
            if (allConst) {
                auto *rt = mk<RangeTest>(at);
                rt->e = l;
                rt->type = tBool;
                for (auto &[x, y] : sb->items) {
                    Expr *cx = x->type->k == TK::Str ? coerce(x, tChar, at) : x;
                    Expr *cy = y ? (y->type->k == TK::Str ? coerce(y, tChar, at) : y) : cx;
                    rt->ranges.push_back({static_cast<ConstInt *>(cx)->v, static_cast<ConstInt *>(cy)->v});
                }
                return rt;
            }
            auto *n = mk<ElemIn>(at);
            n->e = l;
            // With items known only at run time, literals take the left operand's own character
            // type, so a wide character is compared with wide items.
            for (auto &[x, y] : sb->items)
                n->items.push_back({x->type->k == TK::Str ? coerce(x, a, at) : x,
                                    y && y->type->k == TK::Str ? coerce(y, a, at) : y});
            n->type = tBool;
            return n;
        }
        if (b->k != TK::Set)
            mismatch();
        if (!elemMatches(a, b->elem))
            errorAt(at, "Incompatible types: '" + typeName(a) + "' and '" + typeName(b->elem) + "'");
        Expr *n = b->isBigSet() ? static_cast<Expr *>(mk<BigSetIn>(at, l, r)) : mk<SetIn>(at, l, r, 0);
        n->type = tBool;
        return n;
    }
    if (a->k == TK::Variant || b->k == TK::Variant) {
        if (op == Op::Is || op == Op::As)
            mismatch();
        // Both sides become Variants, so the operation is chosen at run time from their contents.
        // A comparison still has a static Boolean type, while arithmetic stays Variant.
        Expr *x = coerce(l, tVariant, at), *y = coerce(r, tVariant, at);
        auto *n = mk<VariantBin>(at, op, x, y);
        n->type = isCompare(op) ? tBool : tVariant;
        return n;
    }
    // sets
    if (a->k == TK::Set || b->k == TK::Set || dynamic_cast<SetBuild *>(l) || dynamic_cast<SetBuild *>(r)) {
        // The side with a known element type gives the type for both. If neither has one, as in
        // [1] + [2], it is inferred from the left literal.
        Type *st = a->k == TK::Set && a->elem ? a : b;
        if (st->k == TK::Set && !st->elem && dynamic_cast<SetBuild *>(l))
            st = inferSetType(l, at);
        if (st->k != TK::Set || !st->elem)
            mismatch();
        Expr *x = coerce(l, st, at), *y = coerce(r, st, at);
        if (st->isBigSet()) {
            // Large sets need nodes of their own because they do not fit one integer. Strict < and
            // > are not defined for sets of either size.
            switch (op) {
            case Op::Add:
                return own(new BigSetBin<Op::Add>(x, y), st);
            case Op::Sub:
                return own(new BigSetBin<Op::Sub>(x, y), st);
            case Op::Mul:
                return own(new BigSetBin<Op::Mul>(x, y), st);
            case Op::Eq:
                return own(new BigSetCmp<Op::Eq>(x, y), tBool);
            case Op::Ne:
                return own(new BigSetCmp<Op::Ne>(x, y), tBool);
            case Op::Le:
                return own(new BigSetCmp<Op::Le>(x, y), tBool);
            case Op::Ge:
                return own(new BigSetCmp<Op::Ge>(x, y), tBool);
            default:
                mismatch();
            }
        }
        if (op == Op::Le || op == Op::Ge) { // subset: no element of the smaller side outside the other
            // With masks 6 and 7, `6 <= 7` computes 6 and not 7, which is 0, so the result is
            // true. Ge swaps the roles and uses the same test.
            Expr *small = op == Op::Le ? x : y, *large = op == Op::Le ? y : x;
            auto *nl = mk<IntNot>(at, large);
            nl->type = st;
            auto *rest = mk<IntBin<Op::And>>(at, small, nl);
            rest->type = st;
            return own(new IntBinK<Op::Eq>(rest, 0), tBool);
        }
        // Small sets are bit masks, so union is Or, intersection is And, and difference clears
        // bits: 7 minus 2 is 7 and not 2, which is 5.
        switch (op) {
        case Op::Add:
            return own(new IntBin<Op::Or>(x, y), st);
        case Op::Mul:
            return own(new IntBin<Op::And>(x, y), st);
        case Op::Sub: {
            auto *ny = mk<IntNot>(at, y);
            ny->type = st;
            return own(new IntBin<Op::And>(x, ny), st);
        }
        case Op::Eq:
            return own(new IntBin<Op::Eq>(x, y), tBool);
        case Op::Ne:
            return own(new IntBin<Op::Ne>(x, y), tBool);
        default:
            mismatch();
        }
    }
    bool ordA = a->isOrdinal(), ordB = b->isOrdinal();
    // wide strings and characters: when either side is wide
    if (isStrLike(a) && isStrLike(b) && (isWide(a) || isWide(b)) &&
        !(a->k == TK::Char && b->k == TK::Char && op != Op::Add)) {
        Expr *x = coerce(l, tWStr, at), *y = coerce(r, tWStr, at);
        if (op == Op::Add) {
            WStrConcat *n;
            // A left operand that is already a concatenation is extended in place, so a + b + c is
            // one node with three parts instead of nested copies. The left node is changed by this
            // and must not be shared with another expression.
            if (auto *sc = dynamic_cast<WStrConcat *>(x)) {
                n = sc;
            } else {
                n = mk<WStrConcat>(at);
                n->type = tWStr;
                n->parts.push_back(x);
            }
            n->parts.push_back(y);
            // Two constants mean that n was created just above and holds only them, so it can be
            // evaluated at once.
            if (isConst(x) && isConst(y)) {
                Ctx ctx;
                return makeConst(n->eval(ctx), tWStr, at);
            }
            return n;
        }
        if (!isCompare(op))
            mismatch();
        switch (op) {
        case Op::Eq:
            return own(new WStrCmp<Op::Eq>(x, y), tBool);
        case Op::Ne:
            return own(new WStrCmp<Op::Ne>(x, y), tBool);
        case Op::Lt:
            return own(new WStrCmp<Op::Lt>(x, y), tBool);
        case Op::Le:
            return own(new WStrCmp<Op::Le>(x, y), tBool);
        case Op::Gt:
            return own(new WStrCmp<Op::Gt>(x, y), tBool);
        default:
            return own(new WStrCmp<Op::Ge>(x, y), tBool);
        }
    }
    // strings and characters
    if ((a->k == TK::Str || a->k == TK::Char) && (b->k == TK::Str || b->k == TK::Char) &&
        !(a->k == TK::Char && b->k == TK::Char && op != Op::Add)) {
        // Two characters get here only for +, so 'a' + 'b' makes a string, while comparing two
        // characters stays an ordinal test below.
        Expr *x = coerce(l, tStr, at), *y = coerce(r, tStr, at);
        if (op == Op::Add) {
            if (auto *sc = dynamic_cast<StrConcat *>(x); sc && x != l) {
            }
            StrConcat *n;
            if (auto *sc = dynamic_cast<StrConcat *>(x)) {
                n = sc;
            } else {
                n = mk<StrConcat>(at);
                n->type = tStr;
                n->parts.push_back(x);
            }
            // As with wide strings, this may add to the left operand's own node. In v + 'a' + 'b'
            // the two literals stay separate parts, since the left side is not constant by then.
            n->parts.push_back(y);
            if (isConst(x) && isConst(y)) {
                Ctx ctx;
                return makeConst(n->eval(ctx), tStr, at);
            }
            return n;
        }
        if (!isCompare(op))
            mismatch();
        return own(cmpNode<StrCmp>(op, x, y), tBool);
    }
    // booleans
    if (a->k == TK::Bool && b->k == TK::Bool) {
        switch (op) {
        case Op::And:
            return own(new BoolAnd(l, r), tBool);
        case Op::Or:
            return own(new BoolOr(l, r), tBool);
        case Op::Xor:
            return own(new BoolXor(l, r), tBool);
        default:
            if (isCompare(op))
                return own(intNode(op, l, r), tBool);
            mismatch();
        }
    }
    // objects, nil and procedures
    if ((a->k == TK::Class || a->k == TK::Nil || a->k == TK::Proc || a->k == TK::ClassRef ||
         a->k == TK::DynArr) &&
        (b->k == TK::Class || b->k == TK::Nil || b->k == TK::Proc || b->k == TK::ClassRef ||
         b->k == TK::DynArr)) {
        // References have identity but no order, so only = and <> are allowed. Dynamic arrays are
        // included, which permits a test against nil.
        if (op != Op::Eq && op != Op::Ne)
            mismatch();
        return own(new RefEq(l, r, op == Op::Ne), tBool);
    }
    // ordinal comparisons (characters, enumerations)
    if (ordA && ordB && isCompare(op)) {
        if (a->k != b->k && !(a->k == TK::Int && b->k == TK::Int))
            mismatch();
        // Enumerations compare only within one type or between types sharing their enumNames, so
        // equal ordinals of unrelated enumerations cannot be mixed.
        if (a->k == TK::Enum && a != b && a->enumNames != b->enumNames)
            mismatch();
        return own(intNode(op, l, r), tBool);
    }
    if (a->isNumeric() && b->isNumeric()) {
        // The / operator gives a Float even for two integers: 7 / 2 is 3.5. Div and Mod with a
        // Float operand match no case and end as a mismatch.
        if (op == Op::FDiv || a->k == TK::Float || b->k == TK::Float) {
            Expr *x = coerce(l, tFloat, at), *y = coerce(r, tFloat, at);
            switch (op) {
            case Op::Add:
                return own(new FloatBin<Op::Add>(x, y), tFloat);
            case Op::Sub:
                return own(new FloatBin<Op::Sub>(x, y), tFloat);
            case Op::Mul:
                return own(new FloatBin<Op::Mul>(x, y), tFloat);
            case Op::FDiv:
                return own(new FloatBin<Op::FDiv>(x, y), tFloat);
            default:
                if (isCompare(op))
                    return own(cmpNode<FloatCmp>(op, x, y), tBool);
                mismatch();
            }
        }
        if (op == Op::Is || op == Op::As)
            mismatch();
        // An unsigned 32-bit operand raises the result to 64 bits, because 4294967295 + 1 does not
        // fit 32 bits. Narrower operands give tInt, so adding two bytes does not wrap at 256.
        Type *rt = (a->bits == 64 || b->bits == 64 || (a->bits == 32 && !a->isSigned) ||
                    (b->bits == 32 && !b->isSigned))
                       ? tInt64
                       : tInt;
        return own(intNode(op, l, r), isCompare(op) ? tBool : rt);
    }
    // Reached when no branch accepted the pair, for example an integer and a string.
    return mismatch();
}

} // namespace kivo::script
