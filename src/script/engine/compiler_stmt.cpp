// Compiler: statements.
#include "script/engine/compiler_impl.h"
#include "script/engine/intrinsics.h"

namespace kivo::script {

// compound -> BEGIN statementList END
Stmt *Compiler::compound()
{
    // statementList() stops in front of END without consuming it, so the closing expect() below
    // has to take it.
    expect(Tok::KBegin);
    Block *b = statementList(Tok::KEnd);
    expect(Tok::KEnd);
    // A block around one statement adds nothing, so the inner statement stands for it. An empty
    // BEGIN END still yields its empty Block, not null.
    if (b->list.size() == 1)
        return b->list.front();
    return b;
}

// statementList -> statement {';' statement}
Block *Compiler::statementList(Tok end1, Tok end2, Tok end3)
{
    auto *b = prog.make<Block>();
    // The block is placed at its first token, which for an empty list is already the terminator.
    b->pos = posOf(cur());
    for (;;) {
        // Tested before a statement is parsed, so an empty list and a trailing semicolon are both
        // accepted: in `a; end` the second pass sees END and stops.
        if (is(end1) || is(end2) || is(end3))
            break;
        // Without this check a missing terminator would surface as a vague statement error. Just
        // the first terminator is named, so an unfinished TRY body asks for EXCEPT, not FINALLY.
        if (is(Tok::End))
            error(std::string(tokName(end1)) + " expected but end of file found");
        Stmt *s = statement();
        // Empty statements come back as null and are dropped here, so `a;;b` gives a list of two.
        if (s)
            b->list.push_back(s);
        if (is(end1) || is(end2) || is(end3))
            break;
        if (!accept(Tok::Semi))
            error(std::string("';' expected but ") + tokName(cur().kind) + " found");
    }
    return b;
}

// statement -> assignment | call | compound | if | case | for | while | repeat | with | try | raise |
//              EXIT ['(' expression ')'] | BREAK | CONTINUE | empty
Stmt *Compiler::statement()
{
    DepthGuard g(*this);
    // Copied because parsing moves cur() on, while nodes and errors below must point at the start
    // of the statement.
    Token at = cur();
    switch (cur().kind) {
    case Tok::KBegin:
        return compound();
    case Tok::KIf:
        return ifStatement();
    case Tok::KWhile:
        return whileStatement();
    case Tok::KRepeat:
        return repeatStatement();
    case Tok::KFor:
        return forStatement();
    case Tok::KCase:
        return caseStatement();
    case Tok::KTry:
        return tryStatement();
    case Tok::KRaise:
        return raiseStatement();
    case Tok::KWith:
        return withStatement();
    case Tok::KGoto:
        error("Labels and goto are not supported");
    // These tokens can follow an empty statement. They are left unconsumed for the caller, which
    // must cope with the null: in `if a then else b` the THEN part is null and ELSE is still there
    // to be accepted.
    case Tok::Semi:
    case Tok::KEnd:
    case Tok::KUntil:
    case Tok::KElse:
    case Tok::KExcept:
    case Tok::KFinally:
        return nullptr;
    case Tok::Ident: {
        // Exit, Break and Continue are intrinsic symbols rather than keywords. If lookup() finds
        // another kind of symbol under such a name, it is handled as an ordinary designator below.
        Symbol *s = lookup(cur().text);
        if (s && s->kind == Symbol::Intrinsic &&
            (s->intrinsic == IExit || s->intrinsic == IBreak || s->intrinsic == IContinue)) {
            next();
            if (s->intrinsic == IExit) {
                auto *fl = prog.make<FlowStmt>(Flow::Exit);
                fl->pos = posOf(at);
                if (accept(Tok::LParen)) {
                    // `Exit()` means the same as a bare `Exit`.
                    if (accept(Tok::RParen))
                        return fl;
                    Token et = cur();
                    Expr *v = expression();
                    expect(Tok::RParen);
                    Routine *r = curRoutine();
                    if (!r || !r->sig.result)
                        errorAt(et, "Exit with a value is only allowed in functions");
                    // A temporary symbol describes the function's result variable, which lives in
                    // slot 1 at the routine's level. `Exit(5)` thus turns into a block of two
                    // statements: result := 5, then the exit.
                    Symbol res;
                    res.kind = Symbol::Var;
                    res.type = r->sig.result;
                    res.level = r->level;
                    res.slot = 1;
                    // Going through assignTo() gives the value the same conversion to the result
                    // type, and the same errors, as a written assignment. Both positions are that
                    // of the value.
                    Stmt *as = assignTo(varNode(res, et), v, et, et);
                    auto *b = prog.make<Block>();
                    b->list.push_back(as);
                    b->list.push_back(fl);
                    return b;
                }
                return fl;
            }
            // loopDepth is raised only while a loop body is parsed, so zero here means there is no
            // enclosing loop to leave or continue.
            if (loopDepth == 0)
                errorAt(at, "'" + at.orig + "' is only allowed inside a loop");
            auto *fl = prog.make<FlowStmt>(s->intrinsic == IBreak ? Flow::Break : Flow::Continue);
            fl->pos = posOf(at);
            return fl;
        }
        break;
    }
    case Tok::KInherited:
        break;
    default:
        error(std::string("Statement expected but ") + tokName(cur().kind) + " found");
    }
    // An assignment and a call both begin with a designator, so it is parsed first and the token
    // after it decides which of them this is.
    Expr *e = designator();
    if (is(Tok::Assign))
        return assignment(e, at);
    // Naming a procedural variable as a whole statement calls it. The lvalue test keeps out
    // procedural values that are not variables, such as a call that returns one.
    if (e->type->k == TK::Proc && e->isLvalue()) { // P; calls the procedural variable
        auto *n = mk<ProcVarCall>(at);
        n->fn = e;
        // The routine behind the variable is known only at run time, so a temporary Routine
        // carrying just the signature is given to bindArgs(), with an empty argument list.
        Routine tmp;
        tmp.sig = e->type->sig;
        std::vector<Expr *> none;
        bindArgs(&tmp, none, n->args, at, false);
        n->type = e->type->sig.result ? e->type->sig.result : tVoid;
        e = n;
    }
    // Some designators already wrap a complete statement; it is used directly instead of being
    // nested in an ExprStmt.
    if (auto *se = dynamic_cast<StmtExpr *>(e))
        return se->s;
    // Only expressions that act may stand alone: calls, object creation and anything of void type.
    // A plain variable or field such as `x;` falls through to the error.
    if (dynamic_cast<CallBase *>(e) || dynamic_cast<NativeCall *>(e) || dynamic_cast<BuiltinCall *>(e) ||
        dynamic_cast<ProcVarCall *>(e) || e->type->k == TK::Void || dynamic_cast<NativeCreate *>(e) ||
        dynamic_cast<ScriptCreate *>(e)) {
        auto *s = prog.make<ExprStmt>(e);
        s->pos = posOf(at);
        return s;
    }
    errorAt(at, "Statement expected");
}

namespace {
// Used to recognise `s := s + ...`. It answers true only for two plain variables of the same node
// class and slot. Fields, elements and a local compared with a global give false, which merely
// sends the caller to the general assignment. Two reference variables in different slots count as
// different, whatever they refer to.
bool sameVar(Expr *a, Expr *b)
{
    if (auto *x = dynamic_cast<LocalVar *>(a))
        if (auto *y = dynamic_cast<LocalVar *>(b))
            return x->slot == y->slot;
    if (auto *x = dynamic_cast<GlobalVar *>(a))
        if (auto *y = dynamic_cast<GlobalVar *>(b))
            return x->slot == y->slot;
    if (auto *x = dynamic_cast<LocalRefVar *>(a))
        if (auto *y = dynamic_cast<LocalRefVar *>(b))
            return x->slot == y->slot;
    return false;
}
} // namespace

namespace {
// Turns the run-time operator into a template argument, so the node need not choose an operator
// when executed. Everything other than Add and Sub lands on Mul, so callers must filter the
// operator first, as assignTo() does.
template<int Mode, bool Local> Stmt *assignVarVarKOf(Program &prog, Op op, int slot, int src, int64_t k)
{
    switch (op) {
    case Op::Add:
        return prog.make<AssignVarVarK<Mode, Local, Op::Add>>(slot, src, k);
    case Op::Sub:
        return prog.make<AssignVarVarK<Mode, Local, Op::Sub>>(slot, src, k);
    default:
        return prog.make<AssignVarVarK<Mode, Local, Op::Mul>>(slot, src, k);
    }
}

// `v := w <op> k` of two integer variables of one kind and a constant (op +, - or *).
Stmt *assignVarVarK(Program &prog, int mode, bool local, Op op, int slot, int src, int64_t k)
{
    // Every mode but 0 is built as mode 1 here, so mode 2 must not be passed in.
    if (mode == 0)
        return local ? assignVarVarKOf<0, true>(prog, op, slot, src, k)
                     : assignVarVarKOf<0, false>(prog, op, slot, src, k);
    return local ? assignVarVarKOf<1, true>(prog, op, slot, src, k)
                 : assignVarVarKOf<1, false>(prog, op, slot, src, k);
}

// Whatever is not Add becomes Sub; the caller has to admit just these two operators.
template<int Mode, bool Local> Stmt *assignVarVarOpOf(Program &prog, Op op, int slot, Expr *r)
{
    if (op == Op::Add)
        return prog.make<AssignVarVarOp<Mode, Local, Op::Add>>(slot, r);
    return prog.make<AssignVarVarOp<Mode, Local, Op::Sub>>(slot, r);
}

// `v := v <op> e` of an integer variable (op + or -).
Stmt *assignVarVarOp(Program &prog, int mode, bool local, Op op, int slot, Expr *r)
{
    // As in assignVarVarK(), only modes 0 and 1 may arrive.
    if (mode == 0)
        return local ? assignVarVarOpOf<0, true>(prog, op, slot, r)
                     : assignVarVarOpOf<0, false>(prog, op, slot, r);
    return local ? assignVarVarOpOf<1, true>(prog, op, slot, r)
                 : assignVarVarOpOf<1, false>(prog, op, slot, r);
}
} // namespace

// assignment -> designator ':=' expression   (the designator is already parsed)
Stmt *Compiler::assignment(Expr *lhs, const Token &at)
{
    expect(Tok::Assign);
    // The first token of the right side is kept so that a type mismatch is reported at the value
    // and not at the target.
    Token vt = cur();
    // P := MyProc; Btn.OnClick := ButtonClick: a routine assigned to a procedural target
    Expr *rhs = lhs->type->k == TK::Proc && isRoutineName() ? routineRef(vt) : expression();
    return assignTo(lhs, rhs, at, vt);
}

Stmt *Compiler::assignTo(Expr *lhs, Expr *rhs, const Token &at, const Token &vt)
{
    if (auto *pg = dynamic_cast<PropGet *>(lhs)) {
        auto *s = prog.make<PropSet>();
        s->pos = posOf(at);
        s->obj = pg->obj;
        s->prop = pg->prop;
        s->index = pg->index;
        s->value = coerce(rhs, pg->prop->type, vt);
        return s;
    }
    if (auto *wi = dynamic_cast<WStrIndex *>(lhs)) {
        if (!wi->s->isLvalue())
            errorAt(at, "Left side cannot be assigned to");
        auto *s = prog.make<WStrCharSet>();
        s->pos = posOf(at);
        s->s = wi->s;
        s->i = wi->i;
        s->v = coerce(rhs, tWChar, vt);
        return s;
    }
    if (auto *si = dynamic_cast<StrIndex *>(lhs)) {
        if (!si->s->isLvalue())
            errorAt(at, "Left side cannot be assigned to");
        auto *s = prog.make<StrCharSet>();
        s->pos = posOf(at);
        s->s = si->s;
        s->i = si->i;
        s->v = coerce(rhs, tChar, vt);
        return s;
    }
    if (!lhs->isLvalue())
        errorAt(at, "Left side cannot be assigned to");
    Type *t = lhs->type;
    Expr *v = coerce(rhs, t, vt);
    Stmt *s;
    if (t->inInt()) {
        const Type *trunc = t->k == TK::Int && t->bits < 64 ? t : nullptr;
        if (trunc)
            if (auto *ci = dynamic_cast<ConstInt *>(v); ci && truncInt(ci->v, trunc) == ci->v)
                trunc = nullptr;
        int mode = !trunc ? 0 : (trunc->bits == 32 && trunc->isSigned) ? 1 : 2;
        auto *lv = dynamic_cast<LocalVar *>(lhs);
        auto *gv = dynamic_cast<GlobalVar *>(lhs);
        auto *vk = dynamic_cast<IntVarKBase *>(v);
        if ((lv || gv) && vk && vk->local == (lv != nullptr) && mode < 2 &&
            (vk->op == Op::Add || vk->op == Op::Sub || vk->op == Op::Mul)) {
            s = assignVarVarK(prog, mode, vk->local, vk->op, lv ? lv->slot : gv->slot, vk->slot, vk->b);
        } else if (auto *vo = dynamic_cast<IntVarOpBase *>(v);
                   (lv || gv) && vo && vo->local == (lv != nullptr) &&
                   vo->slot == (lv ? lv->slot : gv->slot) && mode < 2 &&
                   (vo->op == Op::Add || vo->op == Op::Sub)) {
            s = assignVarVarOp(prog, mode, vo->local, vo->op, vo->slot, vo->r);
        } else if (auto *src = dynamic_cast<LocalVar *>(v);
                   lv && src && mode < 2 && src->type && src->type->inInt()) {
            s = mode == 0 ? static_cast<Stmt *>(prog.make<AssignLocalLocal<0>>(lv->slot, src->slot))
                          : prog.make<AssignLocalLocal<1>>(lv->slot, src->slot);
        } else if (lv || gv) {
            int slot = lv ? lv->slot : gv->slot;
            if (mode == 0)
                s = lv ? static_cast<Stmt *>(prog.make<AssignVarInt<0, true>>(slot, v, trunc))
                       : prog.make<AssignVarInt<0, false>>(slot, v, trunc);
            else if (mode == 1)
                s = lv ? static_cast<Stmt *>(prog.make<AssignVarInt<1, true>>(slot, v, trunc))
                       : prog.make<AssignVarInt<1, false>>(slot, v, trunc);
            else
                s = lv ? static_cast<Stmt *>(prog.make<AssignVarInt<2, true>>(slot, v, trunc))
                       : prog.make<AssignVarInt<2, false>>(slot, v, trunc);
        } else {
            auto *n = prog.make<AssignInt>(lhs, v);
            n->t = trunc;
            s = n;
        }
    } else if (t->k == TK::Float) {
        s = prog.make<AssignFloat>(lhs, v);
    } else if (t->k == TK::Str && dynamic_cast<StrConcat *>(v) &&
               sameVar(static_cast<StrConcat *>(v)->parts[0], lhs)) {
        auto *n = prog.make<AppendStr>();
        n->lhs = lhs;
        auto &parts = static_cast<StrConcat *>(v)->parts;
        n->parts.assign(parts.begin() + 1, parts.end());
        s = n;
    } else {
        auto *n = prog.make<AssignValue>(lhs, v);
        if (t->k == TK::Record || t->k == TK::StaticArr)
            n->clone = t;
        s = n;
    }
    s->pos = posOf(at);
    return s;
}

namespace {
// Slot and constant are copied out of the comparison, so the condition node is not evaluated when
// the statement runs.
template<Op O, bool Local> Stmt *makeIfVarK(Program &prog, IntVarKBase *vk, Stmt *then, Stmt *otherwise)
{
    auto *s = prog.make<IfVarK<O, Local>>();
    s->slot = vk->slot;
    s->k = vk->b;
    s->then = then;
    s->otherwise = otherwise;
    return s;
}

template<bool Local> Stmt *ifVarKOf(Program &prog, IntVarKBase *vk, Stmt *then, Stmt *otherwise)
{
    // The same node class also carries arithmetic operators. Those give null, and the caller then
    // tries the other forms of IF.
    switch (vk->op) {
    case Op::Eq:
        return makeIfVarK<Op::Eq, Local>(prog, vk, then, otherwise);
    case Op::Ne:
        return makeIfVarK<Op::Ne, Local>(prog, vk, then, otherwise);
    case Op::Lt:
        return makeIfVarK<Op::Lt, Local>(prog, vk, then, otherwise);
    case Op::Le:
        return makeIfVarK<Op::Le, Local>(prog, vk, then, otherwise);
    case Op::Gt:
        return makeIfVarK<Op::Gt, Local>(prog, vk, then, otherwise);
    case Op::Ge:
        return makeIfVarK<Op::Ge, Local>(prog, vk, then, otherwise);
    default:
        return nullptr;
    }
}

// `if variable <op> constant`: the comparison fused into the statement (null for other operators).
Stmt *ifVarK(Program &prog, IntVarKBase *vk, Stmt *then, Stmt *otherwise)
{
    return vk->local ? ifVarKOf<true>(prog, vk, then, otherwise) : ifVarKOf<false>(prog, vk, then, otherwise);
}

// Tries a single operator. The form with a constant right side is tested ahead of the one with two
// expressions, and null means the condition is not this comparison.
template<Op O> Stmt *ifIntOf(Program &prog, Expr *cond, Stmt *then, Stmt *otherwise)
{
    Stmt *r = nullptr;
    if (auto *k = dynamic_cast<IntBinK<O> *>(cond)) {
        auto *s = prog.make<IfIntK<O>>(k->l, k->b);
        s->then = then;
        s->otherwise = otherwise;
        r = s;
    } else if (auto *b = dynamic_cast<IntBin<O> *>(cond)) {
        auto *s = prog.make<IfInt<O>>(b->l, b->r);
        s->then = then;
        s->otherwise = otherwise;
        r = s;
    }
    return r;
}

template<Op O, bool Local> Stmt *makeIfVarVar(Program &prog, IntVarVarBase *vv, Stmt *then, Stmt *otherwise)
{
    auto *s = prog.make<IfVarVar<O, Local>>();
    s->a = vv->a;
    s->b = vv->b;
    s->then = then;
    s->otherwise = otherwise;
    return s;
}

template<bool Local> Stmt *ifVarVarOf(Program &prog, IntVarVarBase *vv, Stmt *then, Stmt *otherwise)
{
    switch (vv->op) {
    case Op::Eq:
        return makeIfVarVar<Op::Eq, Local>(prog, vv, then, otherwise);
    case Op::Ne:
        return makeIfVarVar<Op::Ne, Local>(prog, vv, then, otherwise);
    case Op::Lt:
        return makeIfVarVar<Op::Lt, Local>(prog, vv, then, otherwise);
    case Op::Le:
        return makeIfVarVar<Op::Le, Local>(prog, vv, then, otherwise);
    case Op::Gt:
        return makeIfVarVar<Op::Gt, Local>(prog, vv, then, otherwise);
    case Op::Ge:
        return makeIfVarVar<Op::Ge, Local>(prog, vv, then, otherwise);
    default:
        return nullptr;
    }
}

// `if variable <op> variable`: the comparison fused into the statement (null for other operators).
Stmt *ifVarVar(Program &prog, IntVarVarBase *vv, Stmt *then, Stmt *otherwise)
{
    return vv->local ? ifVarVarOf<true>(prog, vv, then, otherwise)
                     : ifVarVarOf<false>(prog, vv, then, otherwise);
}

// `if e <op> k`, `if a <op> b` of ordinals: the comparison fused into the statement (null for
// other conditions).
Stmt *ifInt(Program &prog, Expr *cond, Stmt *then, Stmt *otherwise)
{
    // Each operator has node classes of its own, so the candidates are simply tried in turn until
    // one recognises the condition. The order affects only how soon it is found.
    for (Stmt *(*f)(Program &, Expr *, Stmt *, Stmt *) :
         {&ifIntOf<Op::Eq>, &ifIntOf<Op::Ne>, &ifIntOf<Op::Lt>, &ifIntOf<Op::Le>, &ifIntOf<Op::Gt>,
          &ifIntOf<Op::Ge>})
        if (Stmt *s = f(prog, cond, then, otherwise))
            return s;
    return nullptr;
}
} // namespace

// if -> IF expression THEN statement [ELSE statement]
Stmt *Compiler::ifStatement()
{
    Token at = cur();
    expect(Tok::KIf);
    Token ct = cur();
    Expr *cond = coerce(expression(), tBool, ct);
    expect(Tok::KThen);
    Stmt *then = statement();
    Stmt *otherwise = accept(Tok::KElse) ? statement() : nullptr;
    if (auto *vk = dynamic_cast<IntVarKBase *>(cond)) {
        if (Stmt *s = ifVarK(prog, vk, then, otherwise)) {
            s->pos = posOf(at);
            return s;
        }
    }
    if (auto *vv = dynamic_cast<IntVarVarBase *>(cond)) {
        if (Stmt *s = ifVarVar(prog, vv, then, otherwise)) {
            s->pos = posOf(at);
            return s;
        }
    }
    if (Stmt *s = ifInt(prog, cond, then, otherwise)) {
        s->pos = posOf(at);
        return s;
    }
    auto *s = prog.make<IfStmt>();
    s->pos = posOf(at);
    s->cond = cond;
    s->then = then;
    s->otherwise = otherwise;
    return s;
}

// while -> WHILE expression DO statement
Stmt *Compiler::whileStatement()
{
    Token at = cur();
    expect(Tok::KWhile);
    Token ct = cur();
    // The condition must convert to Boolean; ct makes a mismatch point at the condition rather
    // than at WHILE.
    Expr *cond = coerce(expression(), tBool, ct);
    expect(Tok::KDo);
    auto *s = prog.make<WhileStmt>();
    s->pos = posOf(at);
    s->cond = cond;
    // Counting, instead of setting a flag, keeps Break valid in an outer body after a nested loop
    // has ended.
    ++loopDepth;
    s->body = statement();
    --loopDepth;
    return s;
}

// repeat -> REPEAT statementList UNTIL expression
Stmt *Compiler::repeatStatement()
{
    Token at = cur();
    expect(Tok::KRepeat);
    auto *s = prog.make<RepeatStmt>();
    s->pos = posOf(at);
    ++loopDepth;
    // The list ends at UNTIL by itself, so several statements need no BEGIN and END here.
    s->body = statementList(Tok::KUntil);
    --loopDepth;
    expect(Tok::KUntil);
    Token ct = cur();
    // Parsed after loopDepth has dropped again, since the condition is not part of the body.
    s->cond = coerce(expression(), tBool, ct);
    return s;
}

// for -> FOR ident ':=' expression (TO | DOWNTO) expression DO statement
Stmt *Compiler::forStatement()
{
    Token at = cur();
    expect(Tok::KFor);
    Token vt = cur();
    ident();
    // ident() leaves the lower-cased name in lastLower, which makes the lookup independent of
    // case.
    Symbol *sym = lookup(lastLower);
    if (!sym || sym->kind != Symbol::Var)
        errorAt(vt, "Variable required");
    Expr *var = varNode(*sym, vt);
    // This branch comes before the ordinal check because a for-in variable holds an element, which
    // may be a string or an object.
    if (accept(Tok::KIn))
        return forInStatement(var, at);
    if (!var->type->isOrdinal())
        errorAt(vt, "Ordinal type required");
    expect(Tok::Assign);
    Token ft = cur();
    // Both bounds are converted to the type of the loop variable, so `for c := 'a' to 'z'` needs a
    // Char variable and mismatched bounds are refused.
    Expr *from = coerce(expression(), var->type, ft);
    bool down = false;
    if (accept(Tok::KDownto))
        down = true;
    else
        expect(Tok::KTo);
    Token tt = cur();
    Expr *to = coerce(expression(), var->type, tt);
    expect(Tok::KDo);
    auto *s = prog.make<ForStmt>();
    s->pos = posOf(at);
    s->var = var;
    s->from = from;
    s->to = to;
    s->down = down;
    ++loopDepth;
    s->body = statement();
    --loopDepth;
    return s;
}

// forIn -> FOR ident IN expression DO statement: arrays, strings, sets (elements in order) and
// objects with Count and an integer-indexed default property (TStrings). The collection is
// evaluated once into a hidden slot and walked by a hidden index.
Stmt *Compiler::forInStatement(Expr *var, const Token &at)
{
    // IN has been consumed by forStatement(), so the collection starts at the current token.
    Token ct = cur();
    Expr *coll = expression();
    Type *t = coll->type;
    // Outside a routine the hidden variables must be globals, as there is no frame to hold locals.
    bool global = curRoutine() == nullptr;
    // Allocates a new hidden variable and returns a node that reads or writes it. Each loop asks
    // for its own, so nested for-in loops do not share an index.
    auto slotVar = [&](Type *ty) {
        int slot = allocVar(ty, global);
        Expr *e = global ? static_cast<Expr *>(mk<GlobalVar>(ct, slot)) : mk<LocalVar>(ct, slot);
        e->type = ty;
        return e;
    };
    auto constant = [&](int64_t v) {
        Expr *e = mk<ConstInt>(ct, v);
        e->type = tInt64;
        return e;
    };
    // These two nodes are shared by the bounds, the element access and the initial store built
    // below.
    Expr *held = slotVar(t);
    Expr *idx = slotVar(tInt64);
    Expr *from = nullptr, *to = nullptr, *elem = nullptr, *cond = nullptr;
    // The last index of a zero-based array. An empty array gives 0 to -1, which is no iterations.
    auto lengthLess1 = [&]() {
        auto *len = mk<LengthOf>(ct, held);
        len->type = tInt64;
        auto *n = mk<IntBinK<Op::Sub>>(ct, len, 1);
        n->type = tInt64;
        return n;
    };
    switch (t->k) {
    case TK::DynArr:
    case TK::OpenArr:
    case TK::ConstArr:
        from = constant(0);
        to = lengthLess1();
        elem = mk<ArrIndex>(ct, held, idx);
        elem->type = t->elem;
        break;
    case TK::StaticArr:
        // Static arrays are walked by their declared bounds: `array[3..5]` uses the indices 3, 4
        // and 5.
        from = constant(t->lo);
        to = constant(t->hi);
        elem = mk<ArrIndex>(ct, held, idx);
        elem->type = t->elem;
        break;
    case TK::Str:
    case TK::WStr: {
        // Strings count from 1, so the upper bound is the length itself and an empty string gives
        // 1 to 0.
        from = constant(1);
        auto *len = mk<LengthOf>(ct, held);
        len->type = tInt64;
        to = len;
        if (t->k == TK::Str)
            elem = mk<StrIndex>(ct, held, idx);
        else
            elem = mk<WStrIndex>(ct, held, idx);
        elem->type = t->k == TK::Str ? tChar : tWChar;
        break;
    }
    case TK::Set: {
        // A set without a known element type offers no range to walk.
        if (!t->elem)
            errorAt(ct, "Set type required");
        // A set is walked by trying each candidate value, so the element range is clamped to what
        // a set can hold. Negative values are skipped.
        from = constant(std::max<int64_t>(t->elem->lo, 0));
        int64_t hi = t->elem->hi;
        // Zero at both ends marks an integer type without a stated range, so the full range is
        // tried and cut below.
        if (t->elem->k == TK::Int && t->elem->lo == 0 && t->elem->hi == 0)
            hi = 255;
        // A small set stops at 63 and a big one at 255: elements declared 2..100 in a small set
        // are tried from 2 to 63.
        to = constant(std::min<int64_t>(hi, t->isBigSet() ? 255 : 63));
        // The index passes over every candidate, and this test lets the body run only for actual
        // members. It leads to the extra IF around the body.
        cond = t->isBigSet() ? static_cast<Expr *>(mk<BigSetIn>(ct, idx, held)) : mk<SetIn>(ct, idx, held, 0);
        cond->type = tBool;
        // The hidden index is an Int64; giving it the element type lets an enumeration value be
        // assigned to a variable of that enumeration.
        elem = mk<Retype>(ct, idx);
        elem->type = t->elem;
        break;
    }
    case TK::Class: {
        PropertyInfo *count = t->cls ? t->cls->findProp("count") : nullptr;
        PropertyInfo *items = t->cls ? t->cls->findDefault() : nullptr;
        // An object qualifies only with a Count property and a default property taking exactly one
        // ordinal index, because the walk supplies a single number.
        if (!count || !items || items->index.size() != 1 || !items->index[0].type->isOrdinal())
            errorAt(ct, "Cannot iterate over an object of " + t->name);
        from = constant(0);
        auto *n = mk<PropGet>(ct);
        n->obj = held;
        n->prop = count;
        n->type = count->type;
        // Count is a quantity and the index starts at 0, so three items are read at 0, 1 and 2.
        auto *last = mk<IntBinK<Op::Sub>>(ct, n, 1);
        last->type = tInt64;
        to = last;
        auto *g = mk<PropGet>(ct);
        g->obj = held;
        g->prop = items;
        // The property may declare a narrower index type than the hidden Int64.
        g->index.push_back(coerce(idx, items->index[0].type, ct));
        g->type = items->type;
        elem = g;
        break;
    }
    default:
        errorAt(ct, "Cannot iterate over a value of type '" + typeName(t) + "'");
    }
    expect(Tok::KDo);
    // The hidden slot was allocated with the collection's own type, so no conversion is needed.
    auto *store = prog.make<AssignValue>(held, coll);
    store->pos = posOf(at);
    auto *body = prog.make<Block>();
    body->pos = posOf(at);
    // The element is copied to the user's variable ahead of the body. assignTo() converts it and
    // reports an unsuitable variable type at the collection.
    body->list.push_back(assignTo(var, elem, at, ct));
    ++loopDepth;
    if (Stmt *s = statement())
        body->list.push_back(s);
    --loopDepth;
    auto *loop = prog.make<ForStmt>();
    loop->pos = posOf(at);
    // The loop counts the hidden index, so a body that assigns to the visible variable does not
    // disturb the walk.
    loop->var = idx;
    loop->from = from;
    loop->to = to;
    // The element assignment sits inside the test too, so the visible variable receives only
    // members of the set.
    if (cond) {
        auto *when = prog.make<IfStmt>();
        when->pos = posOf(at);
        when->cond = cond;
        when->then = body;
        loop->body = when;
    } else {
        loop->body = body;
    }
    auto *all = prog.make<Block>();
    all->pos = posOf(at);
    // The store must precede the loop, whose bounds and elements read the hidden slot.
    all->list.push_back(store);
    all->list.push_back(loop);
    return all;
}

// case -> CASE expression OF arm {';' arm} [ELSE statementList] END
// arm -> label {',' label} ':' statement;  label -> constExpr ['..' constExpr]
Stmt *Compiler::caseStatement()
{
    Token at = cur();
    expect(Tok::KCase);
    Token st = cur();
    Expr *sel = expression();
    auto *s = prog.make<CaseStmt>();
    s->pos = posOf(at);
    Type *t = sel->type;
    // Variants and wide strings are compared as ordinary strings, so their labels must be string
    // or character constants.
    if (t->k == TK::Variant || t->k == TK::WStr)
        sel = coerce(sel, tStr, st), t = tStr;
    s->isString = t->k == TK::Str;
    if (!s->isString && !t->isOrdinal())
        errorAt(st, "Ordinal or string expression required");
    s->sel = sel;
    expect(Tok::KOf);
    // Also ends the arms after a trailing semicolon, and lets a CASE have no arms.
    while (!is(Tok::KElse) && !is(Tok::KEnd)) {
        CaseStmt::Arm arm;
        do {
            Token lt = cur();
            Type *lt1 = nullptr;
            Value a = constExpr(&lt1);
            if (s->isString) {
                // A character constant becomes a string of length one, so 'a' can label a string
                // CASE.
                if (lt1->k == TK::Char)
                    a = Value::ofStr(std::string(1, static_cast<char>(a.i)));
                else if (lt1->k != TK::Str)
                    errorAt(lt, "String constant required");
                arm.strings.push_back(a.str());
                // In a do-while loop, continue jumps to the condition, so the comma is still
                // checked and further labels are read. String labels have no range form.
                continue;
            }
            // A one-character string labelling a Char selector is taken as that character. Reading
            // it as unsigned keeps high bytes positive: 0xE9 becomes 233, not -23.
            if (lt1->k == TK::Str && a.strLen() == 1 && t->k == TK::Char)
                a = Value::ofInt(static_cast<unsigned char>(a.str()[0]));
            else if (!lt1->isOrdinal())
                errorAt(lt, "Ordinal constant required");
            // A single label is stored as a range with equal ends, so 5 becomes {5, 5} and 1..3
            // becomes {1, 3}.
            Value b = a;
            if (accept(Tok::DotDot)) {
                Type *lt2 = nullptr;
                b = constExpr(&lt2);
                if (lt2->k == TK::Str && b.strLen() == 1)
                    b = Value::ofInt(static_cast<unsigned char>(b.str()[0]));
            }
            arm.ranges.push_back({a.i, b.i});
        } while (accept(Tok::Comma));
        expect(Tok::Colon);
        arm.body = statement();
        s->arms.push_back(std::move(arm));
        // Without a semicolon this was the last arm, and only ELSE or END may follow.
        if (!accept(Tok::Semi))
            break;
    }
    if (accept(Tok::KElse))
        s->otherwise = statementList(Tok::KEnd);
    expect(Tok::KEnd);
    return s;
}

// try -> TRY statementList (EXCEPT handlers | FINALLY statementList) END
// handlers -> statementList | ON [ident ':'] type DO statement {';' ...} [ELSE statementList]
Stmt *Compiler::tryStatement()
{
    Token at = cur();
    expect(Tok::KTry);
    // Either keyword ends the protected part, and the one found decides which node is built.
    Block *body = statementList(Tok::KExcept, Tok::KFinally);
    if (accept(Tok::KFinally)) {
        auto *s = prog.make<TryFinally>();
        s->pos = posOf(at);
        s->body = body;
        s->fin = statementList(Tok::KEnd);
        expect(Tok::KEnd);
        return s;
    }
    expect(Tok::KExcept);
    auto *s = prog.make<TryExcept>();
    s->pos = posOf(at);
    s->body = body;
    // `on` is matched as an identifier, so it is special only at this point. hasOn tells a list of
    // handlers from a plain EXCEPT section, whose statements are all kept in `otherwise`.
    if (isIdent("on")) {
        s->hasOn = true;
        while (isIdent("on")) {
            next();
            TryExcept::Handler h;
            // The first name may be a variable or already the class. Only a following colon
            // settles it, and then nt moves on so that errors point at the class.
            Token nt = cur();
            ident();
            std::string varName;
            if (accept(Tok::Colon)) {
                varName = lastLower;
                nt = cur();
                ident();
            }
            Type *et = typeByName(lastLower);
            if (!et || et->k != TK::Class)
                errorAt(nt, "Exception class required");
            h.cls = et->cls;
            expect(Tok::KDo);
            // The exception variable gets a scope of its own around this one statement. Popping it
            // afterwards hides the name from later handlers and uncovers any outer variable it
            // shadowed.
            if (!varName.empty()) {
                Scope sc;
                sc.routine = curRoutine();
                sc.level = curLevel();
                sc.selfClass = nullptr;
                bool global = curRoutine() == nullptr;
                Symbol sym;
                sym.kind = Symbol::Var;
                sym.type = et;
                sym.level = global ? 0 : curLevel();
                sym.slot = allocVar(et, global);
                // The handler keeps the slot and its kind, since the symbol and its scope are gone
                // after parsing.
                h.slot = sym.slot;
                h.global = global;
                sc.syms[varName] = sym;
                scopes.push_back(std::move(sc));
                h.body = statement();
                scopes.pop_back();
            } else {
                h.body = statement();
            }
            s->handlers.push_back(h);
            // The separator is optional, which also permits one before ELSE or END.
            accept(Tok::Semi);
        }
        // After ON handlers, `otherwise` holds the part for exceptions that none of them matched.
        if (accept(Tok::KElse))
            s->otherwise = statementList(Tok::KEnd);
    } else {
        s->otherwise = statementList(Tok::KEnd);
    }
    expect(Tok::KEnd);
    return s;
}

// raise -> RAISE [expression]
Stmt *Compiler::raiseStatement()
{
    Token at = cur();
    expect(Tok::KRaise);
    auto *s = prog.make<RaiseStmt>();
    s->pos = posOf(at);
    // The tokens that can end an empty statement also mark a RAISE without an operand, which in
    // Pascal raises the current exception again. The node's expression is then left unset.
    if (!is(Tok::Semi) && !is(Tok::KEnd) && !is(Tok::KElse) && !is(Tok::KUntil) && !is(Tok::KExcept) &&
        !is(Tok::KFinally)) {
        Token et = cur();
        s->e = expression();
        // A string is accepted beside an exception object, so `raise 'text'` compiles.
        if (s->e->type->k != TK::Class && s->e->type->k != TK::Str)
            errorAt(et, "Exception object required");
    }
    return s;
}

// with -> WITH designator {',' designator} DO statement
Stmt *Compiler::withStatement()
{
    Token at = cur();
    expect(Tok::KWith);
    auto *outer = prog.make<Block>();
    outer->pos = posOf(at);
    // The enclosing WITH statements stay on the list; the count tells how far to cut it back
    // afterwards.
    size_t before = withs.size();
    std::vector<WithStmt *> chain;
    do {
        Token et = cur();
        Expr *subject = expression();
        Type *t = subject->type;
        if (t->k != TK::Record && t->k != TK::Class)
            errorAt(et, "Record or object required");
        bool global = curRoutine() == nullptr;
        // The subject is stored in a hidden variable, so it need not be evaluated again for each
        // member the body uses.
        int slot = allocVar(t, global);
        auto *w = prog.make<WithStmt>();
        w->pos = posOf(et);
        w->slot = slot;
        w->global = global;
        w->subject = subject;
        chain.push_back(w);
        Expr *read = global ? static_cast<Expr *>(mk<GlobalVar>(et, slot)) : mk<LocalVar>(et, slot);
        read->type = t;
        // Pushed before the next subject is parsed, so in `with a, b do` the name b may already be
        // a member of a.
        withs.push_back({read, t});
    } while (accept(Tok::Comma));
    expect(Tok::KDo);
    Stmt *body = statement();
    // The subjects are visible only inside the body; leaving them here would change how names in
    // later statements resolve.
    withs.resize(before);
    // Nested from the last subject to the first: `with a, b do s` becomes a around b around s, so
    // a's slot is filled before b is evaluated. Testing i before decrementing it suits the
    // unsigned counter.
    for (size_t i = chain.size(); i-- > 0;) {
        chain[i]->body = body;
        body = chain[i];
    }
    return body;
}

} // namespace kivo::script
