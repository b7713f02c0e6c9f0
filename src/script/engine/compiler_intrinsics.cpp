// Compiler: the routines with rules of their own (Length, SetLength, High, Inc, Ord ...).
#include "script/engine/compiler_impl.h"
#include "script/engine/intrinsics.h"

namespace kivo::script {

namespace {
// Sizes as a 64-bit Delphi lays the types out: strings, dynamic arrays, objects, class references
// and procedures are pointers; records align each field to its own size (at most 8).
int64_t typeAlign(const Type *t);
// Works recursively with typeAlign: records and static arrays are sized from their parts, and each
// record field is first moved up to its own alignment.
int64_t typeSize(const Type *t)
{
    switch (t->k) {
    case TK::Int:
        return t->bits / 8;
    case TK::Char:
        return t->isWideChar() ? 2 : 1;
    case TK::Bool:
        return 1;
    case TK::Enum:
        // Chosen by the highest ordinal value: hi = 255 still fits 1 byte, 256 needs 2 and 65536
        // needs 4.
        return t->hi < 256 ? 1 : t->hi < 65536 ? 2 : 4;
    case TK::Float:
        return t->bits == 32 ? 4 : 8;
    case TK::Set: {
        if (t->isBigSet())
            return 32;
        // Bits are counted from ordinal 0 whatever the low bound of the base is, then rounded up
        // to 1, 2, 4 or 8 bytes. With hi = 20 this gives 20 / 8 + 1 = 3 bytes, so the size is 4.
        int64_t bytes = (t->elem ? t->elem->hi : 0) / 8 + 1;
        return bytes <= 1 ? 1 : bytes <= 2 ? 2 : bytes <= 4 ? 4 : 8;
    }
    case TK::Variant:
        return 24;
    case TK::Record: {
        int64_t n = 0, most = 1;
        for (const Field &f : t->fields) {
            int64_t a = typeAlign(f.type);
            most = std::max(most, a);
            // Rounds the offset up to the field's alignment, then adds its size. For Byte, Int64,
            // Byte the offset n goes 1, then 8 + 8 = 16, then 17.
            n = (n + a - 1) / a * a + typeSize(f.type);
        }
        // The tail is padded to the strictest field alignment so that the records of an array stay
        // aligned: the 17 bytes of Byte, Int64, Byte become 24.
        return (n + most - 1) / most * most;
    }
    case TK::StaticArr:
        // Both bounds are inclusive: array[1..10] of a 4-byte element takes 40 bytes.
        return (t->hi - t->lo + 1) * typeSize(t->elem);
    default:
        return 8;
    }
}

int64_t typeAlign(const Type *t)
{
    // Arrays and records must be handled before the rule by size at the end: an array of nine
    // bytes has alignment 1, while its size of 9 would give 8.
    if (t->k == TK::StaticArr)
        return typeAlign(t->elem);
    if (t->k == TK::Record) {
        int64_t most = 1;
        for (const Field &f : t->fields)
            most = std::max(most, typeAlign(f.type));
        return most;
    }
    if (t->k == TK::Variant)
        return 8;
    int64_t s = typeSize(t);
    return s >= 8 ? 8 : s >= 4 ? 4 : s >= 2 ? 2 : 1;
}
} // namespace

// intrinsic -> name ['(' args ')'] with rules of its own per routine
Expr *Compiler::intrinsic(int id, const Token &at)
{
    // The routine's name is already consumed on entry, and each case reads its own parentheses
    // through these helpers.
    auto open = [&] { expect(Tok::LParen); };
    auto close = [&] { expect(Tok::RParen); };
    // Takes a type name only when ')' follows directly. Otherwise it returns null with the token
    // still unread, so the caller can parse an ordinary expression from the same place. The ')' is
    // left for close().
    auto typeArg = [&]() -> Type * {
        if (is(Tok::Ident) && (peekTok().kind == Tok::RParen)) {
            Type *t = typeByName(cur().text);
            if (t) {
                next();
                return t;
            }
        }
        return nullptr;
    };
    // Wraps a statement in an expression of type tVoid, since this function has to return an Expr
    // even for routines that only act.
    auto voidNode = [&](Stmt *s) {
        auto *e = mk<StmtExpr>(at);
        e->s = s;
        e->type = tVoid;
        return e;
    };
    switch (id) {
    case ILength: {
        open();
        Expr *e = expression();
        close();
        Type *t = e->type;
        // The length comes from the bounds alone, so the argument is parsed but left out of the
        // tree: array[3..7] gives 7 - 3 + 1 = 5.
        if (t->k == TK::StaticArr) {
            Expr *k = mk<ConstInt>(at, t->hi - t->lo + 1);
            k->type = tInt;
            return k;
        }
        if (t->k == TK::Char) {
            Expr *k = mk<ConstInt>(at, 1);
            k->type = tInt;
            return k;
        }
        // Only e changes here. t keeps the Variant type, so the wide string test below is not met
        // for a converted variant.
        if (t->k == TK::Variant)
            e = coerce(e, tStr, at);
        else if (t->k != TK::Str && t->k != TK::WStr && t->k != TK::DynArr && t->k != TK::OpenArr &&
                 t->k != TK::ConstArr)
            errorAt(at, "String or array required");
        // Must come before the general constant test, which would also match a wide constant and
        // measure it with strLen instead of wstrLen.
        if (auto *cv = dynamic_cast<ConstValue *>(e); cv && t->k == TK::WStr) {
            Expr *k = mk<ConstInt>(at, static_cast<int64_t>(cv->v.wstrLen()));
            k->type = tInt;
            return k;
        }
        if (auto *cv = dynamic_cast<ConstValue *>(e)) {
            Expr *k = mk<ConstInt>(at, static_cast<int64_t>(cv->v.strLen()));
            k->type = tInt;
            return k;
        }
        auto *n = mk<LengthOf>(at, e);
        n->type = tInt;
        return n;
    }
    case ISetLength: {
        open();
        Expr *v = expression();
        expect(Tok::Comma);
        // Remembered before parsing so that a conversion error is reported at the length argument,
        // not at the routine's name.
        Token lt = cur();
        Expr *len = coerce(expression(), tInt64, lt);
        while (accept(Tok::Comma))
            expression();
        close();
        if (!v->isLvalue())
            errorAt(at, "Variable required");
        if (v->type->k != TK::Str && v->type->k != TK::WStr && v->type->k != TK::DynArr)
            errorAt(at, "String or dynamic array required");
        auto *s = mk<SetLengthStmt>(at);
        s->pos = posOf(at);
        s->var = v;
        s->len = len;
        s->wide = v->type->k == TK::WStr;
        // elem is set only for a dynamic array; for both string kinds it stays null.
        s->elem = v->type->k == TK::DynArr ? v->type->elem : nullptr;
        return voidNode(s);
    }
    case IHigh:
    case ILow: {
        open();
        Type *t = typeArg();
        Expr *e = nullptr;
        // e stays null when the argument was a type name, which the string and array cases below
        // rely on.
        if (!t) {
            e = expression();
            t = e->type;
        }
        close();
        bool high = id == IHigh;
        auto k = [&](int64_t v, Type *ty) {
            Expr *c = mk<ConstInt>(at, v);
            c->type = ty;
            return c;
        };
        switch (t->k) {
        case TK::StaticArr:
            return k(high ? t->hi : t->lo, tInt);
        case TK::Int:
            // Bounds that are both 0 count as no declared range, and the limits then come from the
            // bit width. Any other bounds are returned as they stand.
            if (t->hi != t->lo || t->hi != 0)
                return k(high ? t->hi : t->lo, t);
            // Handled apart because the shifts below would overflow int64_t at this width.
            if (t->bits == 64)
                return k(high ? INT64_MAX : INT64_MIN, t);
            // With 8 bits this gives 127 and -128; an unsigned 16-bit type gives 65535 and 0 on
            // the next line.
            if (t->isSigned)
                return k(high ? (int64_t(1) << (t->bits - 1)) - 1 : -(int64_t(1) << (t->bits - 1)), t);
            return k(high ? (int64_t(1) << t->bits) - 1 : 0, t);
        case TK::Char:
        case TK::Bool:
        case TK::Enum:
            return k(high ? t->hi : t->lo, t);
        case TK::Str:
        case TK::WStr:
        case TK::DynArr:
        case TK::OpenArr:
        case TK::ConstArr: {
            // The upper bound of these kinds belongs to a value, not to the type, so a bare type
            // name is rejected, for Low as well.
            if (!e)
                errorAt(at, "Variable required");
            bool isStr = t->k == TK::Str || t->k == TK::WStr;
            // Low needs no run-time node: strings start at 1, arrays at 0.
            if (!high)
                return k(isStr ? 1 : 0, tInt);
            auto *n = mk<ArrHigh>(at, e, isStr);
            n->type = tInt;
            return n;
        }
        default:
            // errorAt does not return, so control cannot run on into the Inc case.
            errorAt(at, "Ordinal type or array required");
        }
    }
    case IInc:
    case IDec: {
        open();
        Expr *v = expression();
        Expr *by = nullptr;
        if (accept(Tok::Comma)) {
            Token bt = cur();
            by = coerce(expression(), tInt64, bt);
        } else {
            by = mk<ConstInt>(at, 1);
            by->type = tInt;
        }
        close();
        if (!v->isLvalue() || !v->type->isOrdinal())
            errorAt(at, "Ordinal variable required");
        // Dec is Inc by the negated amount. Folding turns a constant amount back into a constant,
        // so Dec(i) can use the constant-step nodes below with -1.
        if (id == IDec) {
            auto *neg = mk<IntNeg>(at, by);
            neg->type = tInt64;
            by = fold(*this, neg, by, nullptr, at);
        }
        const Type *t = v->type->k == TK::Int ? v->type : tByte;
        // With tInt64 as the counting type, plain Boolean and enumeration variables can also pass
        // the test below and get the direct nodes.
        if (v->type->k == TK::Bool || v->type->k == TK::Enum)
            t = tInt64;
        auto *lv = dynamic_cast<LocalVar *>(v);
        auto *gv = dynamic_cast<GlobalVar *>(v);
        // Only plain local and global variables qualify, as these nodes address a slot directly;
        // other targets and widths use the general IncStmt. The first template argument is 1 for
        // 32 bits and 0 for 64, the second is true for a local variable.
        if ((lv || gv) && t->k == TK::Int && t->isSigned && (t->bits == 32 || t->bits == 64)) {
            // Inc(i), Inc(i, n) of an Integer or Int64 variable
            int slot = lv ? lv->slot : gv->slot;
            Stmt *s;
            if (auto *k = dynamic_cast<ConstInt *>(by))
                s = t->bits == 32 ? (lv ? static_cast<Stmt *>(prog.make<IncVarK<1, true>>(slot, k->v))
                                        : prog.make<IncVarK<1, false>>(slot, k->v))
                                  : (lv ? static_cast<Stmt *>(prog.make<IncVarK<0, true>>(slot, k->v))
                                        : prog.make<IncVarK<0, false>>(slot, k->v));
            else if (t->bits == 32)
                s = lv ? static_cast<Stmt *>(prog.make<IncVar<1, true>>(slot, by))
                       : prog.make<IncVar<1, false>>(slot, by);
            else
                s = lv ? static_cast<Stmt *>(prog.make<IncVar<0, true>>(slot, by))
                       : prog.make<IncVar<0, false>>(slot, by);
            // prog.make, unlike mk, leaves the position unset, so it is filled in here for all the
            // variants above.
            s->pos = posOf(at);
            return voidNode(s);
        }
        auto *s = mk<IncStmt>(at);
        s->var = v;
        s->by = by;
        s->t = t;
        return voidNode(s);
    }
    case IInclude:
    case IExclude: {
        open();
        Expr *v = expression();
        expect(Tok::Comma);
        Token it = cur();
        Expr *item = expression();
        close();
        if (!v->isLvalue() || v->type->k != TK::Set)
            errorAt(at, "Set variable required");
        // Big sets have a statement node of their own; in both forms the item is converted to the
        // set's element type.
        if (v->type->isBigSet()) {
            auto *s = mk<BigIncludeStmt>(at);
            s->var = v;
            s->item = coerce(item, v->type->elem, it);
            s->exclude = id == IExclude;
            return voidNode(s);
        }
        auto *s = mk<IncludeStmt>(at);
        s->var = v;
        s->item = coerce(item, v->type->elem, it);
        s->lo = 0;
        s->exclude = id == IExclude;
        return voidNode(s);
    }
    case IOrd: {
        open();
        Expr *e = expression();
        close();
        // A character literal can arrive as a string constant, which is not ordinal, so it is
        // converted to Char before the check.
        if (e->type->k == TK::Str && dynamic_cast<ConstValue *>(e))
            e = coerce(e, tChar, at);
        if (!e->type->isOrdinal())
            errorAt(at, "Ordinal type required");
        auto *n = mk<Retype>(at, e);
        // The result is Integer unless the operand is a 64-bit integer, which would not fit.
        n->type = e->type->bits == 64 && e->type->k == TK::Int ? tInt64 : tInt;
        return fold(*this, n, e, nullptr, at);
    }
    case IChr: {
        open();
        Token et = cur();
        Expr *e = coerce(expression(), tInt64, et);
        close();
        auto *n = mk<IntTrunc>(at, e, tByte);
        n->type = tChar;
        return fold(*this, n, e, nullptr, at);
    }
    case ISucc:
    case IPred: {
        open();
        Expr *e = expression();
        close();
        if (!e->type->isOrdinal())
            errorAt(at, "Ordinal type required");
        Expr *n = id == ISucc ? static_cast<Expr *>(mk<IntBinK<Op::Add>>(at, e, 1))
                              : static_cast<Expr *>(mk<IntBinK<Op::Sub>>(at, e, 1));
        // Keeps the operand's type, so Succ of an enumeration value is again of that enumeration.
        n->type = e->type;
        return fold(*this, n, e, nullptr, at);
    }
    case IAbs:
    case ISqr: {
        open();
        Token et = cur();
        Expr *e = expression();
        close();
        // A variant's content is unknown at compile time, so it is computed as a float and the
        // result is a float too.
        if (e->type->k == TK::Variant)
            e = coerce(e, tFloat, et);
        if (e->type->k == TK::Int) {
            Expr *n = id == IAbs ? static_cast<Expr *>(mk<AbsInt>(at, e))
                                 : static_cast<Expr *>(mk<IntBin<Op::Mul>>(at, e, e));
            // Narrow operands give an Integer result: Sqr of a Byte holding 200 is typed to hold
            // 40000.
            n->type = e->type->bits == 64 ? tInt64 : tInt;
            return fold(*this, n, e, nullptr, at);
        }
        if (e->type->k == TK::Float) {
            Expr *n = id == IAbs ? static_cast<Expr *>(mk<AbsFloat>(at, e))
                                 : static_cast<Expr *>(mk<FloatBin<Op::Mul>>(at, e, e));
            n->type = tFloat;
            return fold(*this, n, e, nullptr, at);
        }
        errorAt(at, "Number required");
    }
    case IAssigned: {
        open();
        Expr *e = expression();
        close();
        if (e->type->k != TK::Class && e->type->k != TK::Proc && e->type->k != TK::DynArr &&
            e->type->k != TK::ClassRef && e->type->k != TK::Variant)
            errorAt(at, "Object, procedure or array required");
        Expr *nil = mk<ConstValue>(at, Value());
        nil->type = tNil;
        auto *n = mk<RefEq>(at, e, nil, true);
        n->type = tBool;
        return n;
    }
    case ISizeOf: {
        open();
        Type *t = typeArg();
        // The expression is parsed only for its type and never evaluated; the size becomes a
        // constant.
        if (!t)
            t = expression()->type;
        close();
        int64_t size = typeSize(t);
        Expr *c = mk<ConstInt>(at, size);
        c->type = tInt;
        return c;
    }
    case IFreeAndNil: {
        open();
        Expr *v = expression();
        close();
        if (!v->isLvalue() || v->type->k != TK::Class)
            errorAt(at, "Object variable required");
        // The freeing node and the enclosing statement both refer to the same expression v, which
        // is why it has to be an lvalue.
        auto *f = mk<FreeObj>(at);
        f->obj = v;
        f->type = tVoid;
        auto *s = mk<FreeAndNilStmt>(at);
        s->free = f;
        s->var = v;
        return voidNode(s);
    }
    case IExit:
    case IBreak:
    case IContinue:
        errorAt(at, "'" + at.orig + "' is only allowed as a statement");
    default:
        break;
    }
    // Reached by every id without a case above. errorAt does not return, so no result is needed
    // here.
    errorAt(at, "Unknown identifier '" + at.orig + "'");
}

} // namespace kivo::script
