// Compiler: expressions, designators and calls, with their type checks and conversions.
#include "script/engine/compiler_impl.h"
#include "script/engine/intrinsics.h"

namespace kivo::script {

namespace {
// Recognises the three literal node kinds. ConstValue also carries nil and class references, so a
// true result doesn't mean the operand is a number or a string; fold still checks the type of the
// result before it evaluates.
bool isConst(const Expr *e)
{
    return dynamic_cast<const ConstInt *>(e) || dynamic_cast<const ConstFloat *>(e) ||
           dynamic_cast<const ConstValue *>(e);
}
} // namespace

// The node class follows the type, not the value: integer-like types read v.i, Float reads v.d and
// the rest keep the whole Value. The caller must therefore pass a Value whose filled member
// matches t, as fold does with ofInt and ofFloat.
Expr *Compiler::makeConst(const Value &v, Type *t, const Token &at)
{
    Expr *e;
    if (t->inInt())
        e = mk<ConstInt>(at, v.i);
    else if (t->k == TK::Float)
        e = mk<ConstFloat>(at, v.d);
    else
        e = mk<ConstValue>(at, v);
    e->type = t;
    return e;
}

// Folds an expression of constant operands into a constant node.
Expr *fold(Compiler &c, Expr *e, Expr *l, Expr *r, const Token &at)
{
    // r is null for unary operators and casts, where the left operand alone decides.
    if (!isConst(l) || (r && !isConst(r)))
        return e;
    // An empty context is enough because the operands are literals and read no variable. The node
    // is evaluated by its own run-time code, so a folded result and a computed one come from the
    // same place.
    Ctx ctx;
    try {
        Value v;
        if (e->type->inInt())
            v = Value::ofInt(e->evalInt(ctx));
        else if (e->type->k == TK::Float)
            v = Value::ofFloat(e->evalFloat(ctx));
        else if (e->type->k == TK::Str || e->type->k == TK::WStr || e->type->isBigSet())
            v = e->eval(ctx);
        else
            return e;
        return c.makeConst(v, e->type, at);
    } catch (ScriptError &err) {
        // A script error raised while folding becomes a compile error at the operator, instead of
        // waiting until the line is executed.
        c.errorAt(at, err.message);
    }
}

// expression -> simpleExpression [('=' | '<>' | '<' | '<=' | '>' | '>=' | IN | IS) simpleExpression]
Expr *Compiler::expression()
{
    // Held for the whole call, since expression() re-enters itself through parentheses, set items,
    // indexes and arguments.
    DepthGuard g(*this);
    Expr *l = simpleExpression();
    // Comparisons group from the left and bind loosest of all. Because OR is read one level down,
    // 'a = 1 or b = 2' becomes '(a = (1 or b)) = 2', so conditions joined by OR or AND need their
    // own parentheses.
    for (;;) {
        // A copy, taken before next() moves on, so that errors and the new node point at the
        // operator and not at the right operand.
        Token at = cur();
        Op op;
        switch (cur().kind) {
        case Tok::Eq:
            op = Op::Eq;
            break;
        case Tok::Ne:
            op = Op::Ne;
            break;
        case Tok::Lt:
            op = Op::Lt;
            break;
        case Tok::Le:
            op = Op::Le;
            break;
        case Tok::Gt:
            op = Op::Gt;
            break;
        case Tok::Ge:
            op = Op::Ge;
            break;
        case Tok::KIn:
            op = Op::In;
            break;
        case Tok::KIs: {
            next();
            Token tt = cur();
            // A plain class name takes the short path to IsObj. A name followed by a dot, or one
            // that is no class type, is parsed as an expression and must then yield a class
            // reference. The token is only looked at here, so either path can still read it.
            Type *t = is(Tok::Ident) && peekTok().kind != Tok::Dot ? typeByName(cur().text) : nullptr;
            if (!t || t->k != TK::Class) { // Obj is C, C a class reference
                Expr *r = simpleExpression();
                if (r->type->k != TK::ClassRef)
                    errorAt(tt, "Class type required");
                if (l->type->k != TK::Class)
                    errorAt(at, "Object required");
                auto *n = mk<InheritsFromNode>(at);
                n->e = l;
                n->other = r;
                n->isOp = true;
                n->type = tBool;
                l = n;
                continue;
            }
            ident();
            // A Variant is accepted on the left in this form only; the class reference form above
            // insists on an object type.
            if (l->type->k != TK::Class && l->type->k != TK::Variant)
                errorAt(at, "Object required");
            auto *n = mk<IsObj>(at, l, t->cls);
            n->type = tBool;
            l = n;
            continue;
        }
        default:
            // The token that ends the expression is left unread for the caller, which may expect
            // ')' or ',' there.
            return l;
        }
        next();
        Expr *r = simpleExpression();
        l = binary(op, l, r, at);
    }
}

// simpleExpression -> term { ('+' | '-' | OR | XOR) term }
Expr *Compiler::simpleExpression()
{
    // Takes whole terms as operands, so in '2 + 3 * 4' the second call of term() returns the
    // product. Each new node becomes the left operand of the next round: 'a - b - c' is '(a - b) -
    // c'.
    Expr *l = term();
    for (;;) {
        Token at = cur();
        Op op;
        switch (cur().kind) {
        case Tok::Plus:
            op = Op::Add;
            break;
        case Tok::Minus:
            op = Op::Sub;
            break;
        case Tok::KOr:
            op = Op::Or;
            break;
        case Tok::KXor:
            op = Op::Xor;
            break;
        default:
            return l;
        }
        next();
        Expr *r = term();
        l = binary(op, l, r, at);
    }
}

// term -> factor { ('*' | '/' | DIV | MOD | AND | SHL | SHR | AS) factor }
Expr *Compiler::term()
{
    // AND binds as tightly as '*', following Pascal and unlike C.
    Expr *l = factor();
    for (;;) {
        Token at = cur();
        Op op;
        switch (cur().kind) {
        case Tok::Star:
            op = Op::Mul;
            break;
        case Tok::Slash:
            op = Op::FDiv;
            break;
        case Tok::KDiv:
            op = Op::Div;
            break;
        case Tok::KMod:
            op = Op::Mod;
            break;
        case Tok::KAnd:
            op = Op::And;
            break;
        case Tok::KShl:
            op = Op::Shl;
            break;
        case Tok::KShr:
            op = Op::Shr;
            break;
        // The right side is a type name, not an operand, so this case builds its node itself and
        // skips binary(). No selectors are read after it: a member of the result needs
        // parentheses, as in '(X as TFoo).Bar', where factor() applies them.
        case Tok::KAs: {
            next();
            Token tt = cur();
            ident();
            Type *t = typeByName(lastLower);
            if (!t || t->k != TK::Class)
                errorAt(tt, "Class type required");
            auto *n = mk<AsObj>(at, l, t->cls);
            n->type = t;
            l = n;
            continue;
        }
        default:
            return l;
        }
        next();
        Expr *r = factor();
        // Tests the left operand before binary() sees the pair. Variant passes because its content
        // is known only at run time, while Char and Boolean are refused even though they are
        // ordinal.
        if ((op == Op::Div || op == Op::Mod || op == Op::Shl || op == Op::Shr) &&
            !(l->type->k == TK::Int || l->type->k == TK::Variant))
            errorAt(at, "Integer operands required");
        l = binary(op, l, r, at);
    }
}

// factor -> number | string | NIL | '(' expression ')' | NOT factor | ('-' | '+') factor |
//           '@' designator | '[' [item {',' item}] ']' | designator
Expr *Compiler::factor()
{
    // A second guard is needed because NOT and the signs call factor() directly: a long run such
    // as 'not not not x' nests without passing through expression().
    DepthGuard g(*this);
    Token at = cur();
    switch (cur().kind) {
    case Tok::Int: {
        next();
        Expr *e = mk<ConstInt>(at, at.ival);
        // The size of the literal picks its type: 2147483647 is a 32-bit integer, 2147483648 an
        // Int64. This type then steers later choices such as the result type of a negation.
        e->type = (at.ival > INT32_MAX || at.ival < INT32_MIN) ? tInt64 : tInt;
        return e;
    }
    case Tok::Float: {
        next();
        Expr *e = mk<ConstFloat>(at, at.fval);
        e->type = tFloat;
        return e;
    }
    case Tok::String: {
        next();
        if (at.text.size() == 1) { // a one-character literal is a Char that widens to a string
            // The cast keeps bytes above 127 positive. Where char is signed, byte 200 would
            // otherwise become the ordinal -56.
            Expr *e = mk<ConstInt>(at, static_cast<unsigned char>(at.text[0]));
            e->type = tChar;
            return selectors(e);
        }
        Expr *e = mk<ConstValue>(at, Value::ofStr(at.text));
        e->type = tStr;
        // Lets a literal be indexed directly, as in 'abc'[2].
        return selectors(e);
    }
    case Tok::KNil: {
        next();
        // nil has a type of its own, which the cast to a class in identifierExpr tests for.
        Expr *e = mk<ConstValue>(at, Value());
        e->type = tNil;
        return e;
    }
    case Tok::LParen: {
        next();
        Expr *e = expression();
        expect(Tok::RParen);
        return selectors(e);
    }
    // NOT takes just the next factor, so 'not a = b' means '(not a) = b'. The operand type selects
    // the meaning: logical for Boolean, bitwise for integers with the operand's type kept.
    case Tok::KNot: {
        next();
        Expr *e = factor();
        if (e->type->k == TK::Bool) {
            auto *n = mk<BoolNot>(at, e);
            n->type = tBool;
            return fold(*this, n, e, nullptr, at);
        }
        if (e->type->k == TK::Int) {
            auto *n = mk<IntNot>(at, e);
            n->type = e->type;
            return fold(*this, n, e, nullptr, at);
        }
        if (e->type->k == TK::Variant) {
            // A Variant is converted to Boolean first, so NOT on it is logical even when it holds
            // a number.
            auto *n = mk<BoolNot>(at, coerce(e, tBool, at));
            n->type = tBool;
            return n;
        }
        errorAt(at, "Boolean or integer required");
    }
    // The sign also binds to one factor: '-a * b' is '(-a) * b'.
    case Tok::Minus: {
        next();
        Expr *e = factor();
        if (e->type->k == TK::Int) {
            auto *n = mk<IntNeg>(at, e);
            // Widths below 64 bits give a plain integer, so negating a byte can produce a negative
            // value. The literal in -2147483648 is already an Int64 before the sign is applied,
            // and the result stays Int64.
            n->type = e->type->bits == 64 ? tInt64 : tInt;
            return fold(*this, n, e, nullptr, at);
        }
        if (e->type->k == TK::Float) {
            auto *n = mk<FloatNeg>(at, e);
            n->type = tFloat;
            return fold(*this, n, e, nullptr, at);
        }
        if (e->type->k == TK::Variant) {
            // Negation of a Variant is written as 0 - x, which leaves the choice of arithmetic to
            // the Variant handling of binary().
            Expr *z = mk<ConstInt>(at, 0);
            z->type = tInt;
            return binary(Op::Sub, z, e, at);
        }
        errorAt(at, "Number required");
    }
    // Unary plus makes no node; it checks the operand and hands it back unchanged.
    case Tok::Plus: {
        next();
        Expr *e = factor();
        if (!e->type->isNumeric() && e->type->k != TK::Variant)
            errorAt(at, "Number required");
        return e;
    }
    case Tok::At:
        next();
        return routineRef(at);
    case Tok::LBracket: {
        next();
        auto *sb = mk<SetBuild>(at);
        Type *elem = nullptr;
        if (!is(Tok::RBracket)) {
            do {
                Expr *x = expression();
                Expr *y = nullptr;
                if (accept(Tok::DotDot))
                    y = expression();
                // y is null for a single item: [1, 3..5] is stored as {1, null} and {3, 5}.
                sb->items.push_back({x, y});
            } while (accept(Tok::Comma));
        }
        expect(Tok::RBracket);
        // typed set when every item is of one ordinal type
        Type *t = newType(TK::Set, "set");
        for (auto &[x, y] : sb->items) {
            if (!x->type->isOrdinal() && !(x->type->k == TK::Str && dynamic_cast<ConstValue *>(x))) {
                elem = nullptr;
                break;
            }
            if (!elem)
                elem = x->type;
        }
        t->elem = nullptr; // open: decided by the context (set, open array, array of const)
        sb->type = t;
        (void)elem;
        return sb;
    }
    case Tok::Ident:
    case Tok::KInherited:
        return designator();
    default:
        error(std::string("Expression expected but ") + tokName(cur().kind) + " found");
    }
}

// A routine as a procedural value: @Name, or Name where a procedural value is expected.
Expr *Compiler::routineRef(const Token &at)
{
    Token it = cur();
    ident();
    Symbol *s = lookup(lastLower);
    if (s && s->kind == Symbol::Routines) {
        // A name with several overloads yields the first in the list, since no argument types are
        // available here to choose by.
        Routine *r = s->routines.front();
        if (r->isNative)
            errorAt(it, "Cannot take the address of a native routine");
        auto *n = mk<ProcRef>(at, r->index);
        Type *t = newType(TK::Proc, "procedure");
        // The type is made anew from the routine's signature. A call through the value binds its
        // arguments against this signature alone; see the '(' case of selectors().
        t->sig = r->sig;
        n->type = t;
        return n;
    }
    // a method of the current object
    for (auto sc = scopes.rbegin(); sc != scopes.rend(); ++sc)
        if (sc->selfClass) {
            // A method reference is the routine index together with the current Self, so calling
            // it later acts on the object that was current when the reference was taken.
            if (Routine *m = sc->selfClass->findMethod(lastLower)) {
                auto *n = mk<ProcRef>(at, m->index);
                Symbol *self = lookup("self");
                n->self = varNode(*self, at);
                Type *t = newType(TK::Proc, "procedure");
                t->sig = m->sig;
                // Set on the copy in the new type; the method's own signature stays as declared.
                t->sig.ofObject = true;
                n->type = t;
                return n;
            }
            // Just the innermost scope that has a class is asked; classes further out are not
            // tried.
            break;
        }
    if (s && s->kind == Symbol::Var) // address of a variable: its value (for var_debug style calls)
        return varNode(*s, it);
    errorAt(it, "Routine expected");
}

// Tells whether the current token is a bare script routine name, without consuming it. A following
// '(', '.' or '[' means the name is being called or selected from, which expression() has to
// parse. parseArgs uses the answer to choose between a reference and a call.
bool Compiler::isRoutineName()
{
    if (!is(Tok::Ident) || peekTok().kind == Tok::LParen || peekTok().kind == Tok::Dot ||
        peekTok().kind == Tok::LBracket)
        return false;
    const std::string &n = cur().text;
    Symbol *s = lookup(n);
    if (s && s->kind == Symbol::Routines)
        return !s->routines.front()->isNative;
    // A variable, constant or type of this name rules out a routine. An intrinsic does not: a
    // method of the current class may share its name and is tested next.
    if (s && s->kind != Symbol::Routines && s->kind != Symbol::Intrinsic)
        return false;
    for (auto sc = scopes.rbegin(); sc != scopes.rend(); ++sc)
        if (sc->selfClass)
            return sc->selfClass->findMethod(n) != nullptr;
    return false;
}

// designator -> ident { '.' ident | '[' expression {',' expression} ']' | '(' args ')' | '^' }
Expr *Compiler::designator()
{
    Token at = cur();
    if (accept(Tok::KInherited)) {
        Routine *cr = nullptr;
        ClassInfo *cls = nullptr;
        // Takes the nearest scope that belongs to a class; scopes without one in between are
        // skipped.
        for (auto sc = scopes.rbegin(); sc != scopes.rend(); ++sc)
            if (sc->selfClass) {
                cls = sc->selfClass;
                cr = sc->routine;
                break;
            }
        if (!cls || !cr)
            errorAt(at, "'inherited' outside a method");
        std::string name = cr->name;
        std::string lname = name;
        // Method lookup works on lower-case names. std::tolower is defined only for unsigned char
        // values and EOF, hence the inner cast.
        for (char &ch : lname)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        // Two forms are told apart from here on: 'inherited Name(...)' carries its own arguments,
        // while a bare 'inherited' repeats the current method's name and passes its parameters on.
        bool explicitName = is(Tok::Ident);
        if (explicitName) {
            ident();
            lname = lastLower;
        }
        // The search starts at the parent, so the current class's own version cannot be found.
        Routine *m = cls->parent ? cls->parent->findMethod(lname) : nullptr;
        if (m && m->isNative && m->owner && m->owner->native && m->owner->constructorFn == m && m->method) {
            // the host part of a script class derived from a host class, made with these arguments
            std::vector<Expr *> args;
            if (explicitName || is(Tok::LParen)) {
                args = parseArgs(is(Tok::LParen));
            } else {
                for (const Param &pm : cr->sig.params)
                    args.push_back(varNode(*lookup(pm.name), at));
                // The current parameters are tried without raising errors. If a script Create(A,
                // B) sits on a host constructor they don't fit, the list is cleared and the real
                // binding below runs with no arguments, leaving default values to fill the gaps or
                // an error to be reported.
                std::vector<ArgBind> dry;
                if (!bindArgs(m, args, dry, at, true))
                    args.clear();
            }
            auto *n = mk<InheritedNativeCreate>(at);
            n->self = varNode(*lookup("self"), at);
            n->ctor = m;
            bindArgs(m, args, n->args, at, false);
            n->type = tVoid;
            return n;
        }
        if (!m || m->isNative) {
            // nothing to call (TObject or a host class): parse and drop the arguments
            if (explicitName || is(Tok::LParen))
                parseArgs(is(Tok::LParen));
            // A constant of type Void stands for the call, so callers get a node as usual. The
            // arguments were parsed, and so checked, but are not evaluated.
            Expr *e = mk<ConstValue>(at, Value());
            e->type = tVoid;
            return e;
        }
        std::vector<Expr *> args = explicitName ? parseArgs(is(Tok::LParen)) : std::vector<Expr *>{};
        if (!explicitName) {
            // Parameters are passed on as variable nodes rather than values, which lets bindArgs
            // accept them for var parameters of the parent's method.
            for (const Param &pm : cr->sig.params) {
                Symbol *s = lookup(pm.name);
                args.push_back(varNode(*s, at));
            }
        }
        if (m->isClassMethod) { // inherited in a class method: the parent's class method, same Self
            auto *sc = mk<ClassMethodCall>(at);
            sc->r = m;
            sc->cls = varNode(*lookup("self"), at);
            // Self may be typed as an object or as a class reference here; the node is told which
            // one it will get.
            sc->fromObject = sc->cls->type->k == TK::Class;
            sc->virt = false;
            if (!bindArgs(m, args, sc->args, at, false))
                errorAt(at, "Invalid arguments");
            sc->type = m->sig.result ? m->sig.result : tVoid;
            return selectors(sc);
        }
        Symbol *self = lookup("self");
        auto *mc = mk<MethodCall>(at);
        mc->r = m;
        mc->obj = varNode(*self, at);
        // Must be a fixed call. Dispatch by the object's actual class would pick the override that
        // contains this 'inherited' and recurse without end.
        mc->virt = false;
        if (!bindArgs(m, args, mc->args, at, false))
            errorAt(at, "Invalid arguments");
        mc->type = m->sig.result ? m->sig.result : tVoid;
        return selectors(mc);
    }
    Expr *e = identifierExpr(at, true);
    return selectors(e);
}

// Builds the access node for a variable by the distance between its level and the current one:
// level 0 is global, the same level is local, anything between lies in an enclosing routine's
// frame. For a parameter held by reference the slot contains a reference, so a dereferencing node
// is used.
Expr *Compiler::varNode(const Symbol &s, const Token &at)
{
    Expr *e;
    if (s.level == 0)
        e = mk<GlobalVar>(at, s.slot);
    else if (s.level == curLevel())
        e = s.isRef ? static_cast<Expr *>(mk<LocalRefVar>(at, s.slot)) : mk<LocalVar>(at, s.slot);
    else {
        // The first number is how many levels to go out: from level 3 to a variable of level 1 it
        // is 2. The base gets its type here because RefVar may wrap it, and the assignment after
        // the branches then reaches only the wrapper.
        Expr *base = mk<OuterVar>(at, curLevel() - s.level, s.slot);
        base->type = s.type;
        e = s.isRef ? static_cast<Expr *>(mk<RefVar>(at, base)) : base;
    }
    e->type = s.type;
    return e;
}

// Looks for a name in the open WITH subjects, innermost first, so an inner WITH hides an outer
// one. Returns null when no subject has the member. The caller must have consumed the name
// already, because a hit steps the token position back by one.
Expr *Compiler::withLookup(const std::string &lname, const Token &at)
{
    for (auto it = withs.rbegin(); it != withs.rend(); ++it) {
        Type *t = it->type;
        bool has = false;
        if (t->k == TK::Record) {
            for (auto &f : t->fields)
                if (f.name == lname)
                    has = true;
        } else if (t->k == TK::Class && t->cls) {
            // 'free' is listed apart because memberAccess handles it for all classes without any
            // declared method.
            has = lname == "free" || t->cls->findMethod(lname) || t->cls->findProp(lname);
            for (auto &f : t->cls->fields)
                if (f.name == lname)
                    has = true;
        }
        if (has) {
            --p; // memberAccess reads the name again
            return memberAccess(it->subject, at);
        }
    }
    return nullptr;
}

Expr *Compiler::identifierExpr(const Token &at, bool allowAssignTarget)
{
    std::string n = at.text;
    next();
    if (!withs.empty())
        if (Expr *e = withLookup(n, at))
            return e;
    int si = -1;
    Symbol *s = lookup(n, &si);
    // members of Self inside methods come before globals
    for (int i = static_cast<int>(scopes.size()) - 1; i >= 0; --i) {
        Scope &sc = scopes[static_cast<size_t>(i)];
        if (!sc.selfClass)
            continue;
        if (s && si >= i)
            break;
        ClassInfo *ci = sc.selfClass;
        bool has = ci->findMethod(n) || ci->findProp(n);
        for (auto &f : ci->fields)
            if (f.name == n)
                has = true;
        if (has) {
            Symbol *self = lookup("self");
            Expr *obj = varNode(*self, at);
            --p;
            return memberAccess(obj, at);
        }
        break;
    }
    if (!s) {
        if (n == "createoleobject" || n == "getactiveoleobject" || n == "idispatch" || n == "olevariant")
            errorAt(at, "COM objects are not available on this platform ('" + at.orig + "')");
        errorAt(at, "Unknown identifier '" + at.orig + "'");
    }
    switch (s->kind) {
    case Symbol::Var:
        return varNode(*s, at);
    case Symbol::Const:
        return makeConst(s->value, s->type, at);
    case Symbol::TypeName: {
        Type *t = s->type;
        if (accept(Tok::LParen)) { // typecast
            Expr *x = expression();
            expect(Tok::RParen);
            Type *f = x->type;
            if (t->isOrdinal() && (f->isOrdinal() || f->k == TK::Variant)) {
                if (f->k == TK::Variant)
                    x = coerce(x, t->k == TK::Int ? t : tInt64, at);
                Expr *n2 = t->k == TK::Char
                               ? static_cast<Expr *>(mk<IntTrunc>(at, x, t->isWideChar() ? tWord : tByte))
                           : t->k == TK::Int && t->bits < 64 ? static_cast<Expr *>(mk<IntTrunc>(at, x, t))
                                                             : static_cast<Expr *>(mk<Retype>(at, x));
                n2->type = t;
                return fold(*this, n2, x, nullptr, at);
            }
            if (t->k == TK::Float && (f->isNumeric() || f->k == TK::Variant))
                return coerce(x, t, at);
            if ((t->k == TK::Str || t->k == TK::WStr) &&
                (f->k == TK::Str || f->k == TK::WStr || f->k == TK::Char || f->k == TK::Variant))
                return coerce(x, t, at);
            if (t->k == TK::Variant)
                return coerce(x, t, at);
            // A cast to a class the value may not be of is checked: the fields and methods of
            // an object of another class must never be reached.
            if (t->k == TK::Class && t->cls &&
                (f->k == TK::Variant || (f->k == TK::Class && !(f->cls && f->cls->inheritsFrom(t->cls))))) {
                auto *n2 = mk<CastObj>(at, f->k == TK::Variant ? coerce(x, t, at) : x, t->cls);
                n2->type = t;
                return n2;
            }
            if ((t->k == TK::Class && (f->k == TK::Class || f->k == TK::Nil || f->k == TK::Variant)) ||
                (t->k == TK::Proc && f->k == TK::Proc)) {
                Expr *y = f->k == TK::Variant ? coerce(x, t, at) : x;
                auto *n2 = mk<Retype>(at, y);
                n2->type = t;
                return n2;
            }
            if (sameType(t, f) || t == f)
                return x;
            errorAt(at, "Invalid type cast");
        }
        if (t->k == TK::Class && is(Tok::Dot) && peekTok().kind == Tok::Ident && t->cls &&
            peekTok().text != "create") {
            Routine *m = t->cls->findMethod(peekTok().text);
            if ((m && m->isClassMethod) || peekTok().text == "classname") {
                next(); // TMyClass.ClassMethod(...)
                Expr *cr = mk<ConstValue>(at, classRefValue(t->cls));
                Type *crt = newType(TK::ClassRef, "class of " + t->name);
                crt->cls = t->cls;
                cr->type = crt;
                return memberAccess(cr, at);
            }
        }
        if (t->k == TK::Class && accept(Tok::Dot))
            return createNode(t, at);
        if (t->k == TK::Class) { // the class as a value: a class reference
            Type *crt = newType(TK::ClassRef, "class of " + t->name);
            crt->cls = t->cls;
            Expr *cr = mk<ConstValue>(at, classRefValue(t->cls));
            cr->type = crt;
            return cr;
        }
        errorAt(at, "Type name not allowed here: '" + at.orig + "'");
    }
    case Symbol::Routines: {
        if (allowAssignTarget && is(Tok::Assign)) {
            // assignment to the function's name inside its body sets the result
            for (auto sc = scopes.rbegin(); sc != scopes.rend(); ++sc)
                if (sc->routine && sc->routine->sig.result &&
                    std::find(s->routines.begin(), s->routines.end(), sc->routine) != s->routines.end()) {
                    Symbol r;
                    r.kind = Symbol::Var;
                    r.type = sc->routine->sig.result;
                    r.level = sc->routine->level;
                    r.slot = 1;
                    return varNode(r, at);
                }
        }
        return callRoutine(s->routines, at, nullptr, is(Tok::LParen));
    }
    case Symbol::Intrinsic:
        return intrinsic(s->intrinsic, at);
    }
    errorAt(at, "Unknown identifier");
}

// TClass.Create(...) after the dot: the constructor call of a script or host class
Expr *Compiler::createNode(Type *t, const Token &at)
{
    Token mt = cur();
    ident();
    ClassInfo *ci = t->cls;
    Routine *ctor = ci->findMethod(lastLower);
    // Exception.CreateFmt(Fmt, Args) is Exception.Create(Format(Fmt, Args)).
    bool createFmt = !ctor && lastLower == "createfmt" && isExceptionClass(ci);
    if (!createFmt && (!ctor || (ci->native ? !ctor->method : ctor != ci->findMethod(lastLower)))) {
        // 'Create' is accepted even when no constructor is declared; the object is then made
        // without a constructor call. Other names must exist.
        if (lastLower != "create")
            errorAt(mt, "Unknown constructor '" + mt.orig + "'");
    }
    std::vector<Expr *> args = parseArgs(is(Tok::LParen));
    if (createFmt) {
        Symbol *fmt = lookup("format");
        if (!fmt || fmt->kind != Symbol::Routines || fmt->routines.empty())
            errorAt(mt, "Unknown constructor '" + mt.orig + "'");
        // The parsed arguments become those of Format, and its string result is the single
        // argument for the constructor.
        args = {buildCall(fmt->routines.front(), args, at, nullptr)};
        // Stays null for a script class, so the string goes to the host ancestor's constructor in
        // the branch below.
        ctor = ci->native ? ci->findMethod("create") : nullptr;
    }
    bool scriptClass = !ci->native;
    if (scriptClass) {
        auto *sc = mk<ScriptCreate>(at);
        sc->cls = ci;
        sc->type = t;
        // Finds the nearest host ancestor that has a constructor; a script object derived from a
        // host class needs that part built too.
        for (ClassInfo *k = ci->parent; k; k = k->parent)
            if (k->native && k->constructorFn) {
                sc->nativeCtor = k->constructorFn;
                break;
            }
        // No script constructor stands in between, so the arguments written in the script belong
        // to the host constructor.
        if (sc->nativeCtor && (!ctor || ctor->isNative)) {
            if (!bindArgs(sc->nativeCtor, args, sc->nativeArgs, at, false))
                errorAt(at, "Invalid arguments");
            return sc;
        }
        // The arguments are the script constructor's own and nativeArgs stays empty. Arguments for
        // the host part come from an 'inherited' call in its body, which compiles to
        // InheritedNativeCreate.
        if (ctor && !ctor->isNative) {
            auto *mc = mk<ScriptCall>(at);
            mc->r = ctor;
            if (!bindArgs(ctor, args, mc->args, at, false))
                errorAt(at, "Invalid arguments");
            // The constructor call itself yields nothing; the new object is the value of the
            // enclosing ScriptCreate node.
            mc->type = tVoid;
            sc->ctor = mc;
        } else if (!args.empty()) {
            errorAt(at, "Too many parameters");
        }
        return sc;
    }
    auto *nc = mk<NativeCreate>(at);
    nc->cls = ci;
    nc->type = t;
    if (ctor && ctor->method) {
        nc->ctor = ctor;
        if (!bindArgs(ctor, args, nc->args, at, false))
            errorAt(at, "Invalid arguments");
    }
    return nc;
}

// Reads a bracketed list into expressions without matching them to parameters. This lets
// callRoutine test one parsed list against several overloads. 'F' and 'F()' both give an empty
// list.
std::vector<Expr *> Compiler::parseArgs(bool hasParens)
{
    std::vector<Expr *> args;
    if (!hasParens || !accept(Tok::LParen))
        return args;
    if (accept(Tok::RParen))
        return args;
    do {
        // a routine that cannot be called here (a procedure, or one that needs arguments) passed by
        // name: its reference, for a procedural parameter
        Routine *named = nullptr;
        // The name must be the whole argument, so it has to be followed by ',' or ')'. In 'Foo(Bar
        // + 1)' Bar is part of an expression and is called.
        if (isRoutineName() && (peekTok().kind == Tok::Comma || peekTok().kind == Tok::RParen)) {
            Symbol *s = lookup(cur().text);
            if (s && s->kind == Symbol::Routines)
                named = s->routines.front();
            else
                for (auto sc = scopes.rbegin(); sc != scopes.rend() && !named; ++sc)
                    if (sc->selfClass)
                        named = sc->selfClass->findMethod(cur().text);
        }
        // A function that can be called with no arguments is called and its result passed on;
        // procedures, and functions whose first parameter has no default, are passed as
        // references. Class methods go through expression().
        if (named && !named->isClassMethod &&
            (!named->sig.result || (!named->sig.params.empty() && !named->sig.params[0].hasDefault)))
            args.push_back(routineRef(cur()));
        else
            args.push_back(expression());
        if (args.size() > 64)
            error("Too many parameters");
    } while (accept(Tok::Comma));
    expect(Tok::RParen);
    return args;
}

namespace {
// A 32-bit argument read from the caller's frame without evaluating a node: a local integer
// variable, or one plus or minus a small constant. Anything else is evaluated as usual.
ArgBind::Kind local32Kind(ArgBind &b)
{
    if (!b.e->type || !b.e->type->inInt())
        return ArgBind::Int32;
    if (auto *lv = dynamic_cast<LocalVar *>(b.e)) {
        b.slot = lv->slot;
        return ArgBind::Local32;
    }
    if (auto *ci = dynamic_cast<ConstInt *>(b.e); ci && ci->v >= INT32_MIN && ci->v <= INT32_MAX) {
        b.k = static_cast<int32_t>(ci->v);
        return ArgBind::Const32;
    }
    auto *vk = dynamic_cast<IntVarKBase *>(b.e);
    if (vk && vk->local && (vk->op == Op::Add || vk->op == Op::Sub) && vk->b > INT32_MIN &&
        vk->b <= INT32_MAX) {
        b.slot = vk->slot;
        b.k = static_cast<int32_t>(vk->op == Op::Add ? vk->b : -vk->b);
        return ArgBind::Local32K;
    }
    return ArgBind::Int32;
}
} // namespace

bool Compiler::bindArgs(Routine *r, std::vector<Expr *> &args, std::vector<ArgBind> &out, const Token &at,
                        bool dry)
{
    const auto &params = r->sig.params;
    if (args.size() < params.size() && params[args.size()].hasDefault) {
        bool fillable = true;
        for (size_t i = args.size(); i < params.size(); ++i)
            fillable = fillable && params[i].hasDefault;
        if (fillable && dry) {
            std::vector<Expr *> given = args;
            for (size_t i = args.size(); i < params.size(); ++i)
                given.push_back(makeConst(params[i].defaultValue, params[i].defaultType, at));
            return bindArgs(r, given, out, at, true);
        }
        if (fillable)
            for (size_t i = args.size(); i < params.size(); ++i)
                args.push_back(makeConst(params[i].defaultValue, params[i].defaultType, at));
    }
    if (args.size() != params.size()) {
        if (dry)
            return false;
        errorAt(at,
                args.size() < params.size() ? "Not enough actual parameters" : "Too many actual parameters");
    }
    out.clear();
    for (size_t i = 0; i < params.size(); ++i) {
        const Param &pm = params[i];
        Expr *a = args[i];
        ArgBind b;
        b.type = pm.type;
        if (pm.isRef()) {
            bool ok =
                a->isLvalue() &&
                (a->type == pm.type ||
                 (sameType(a->type, pm.type) && a->type->k != TK::Record && a->type->k != TK::StaticArr &&
                  a->type->k != TK::Class) ||
                 (a->type->k == TK::Class && pm.type->k == TK::Class &&
                  a->type->cls->inheritsFrom(pm.type->cls)) ||
                 (a->type->k == TK::Int && pm.type->k == TK::Int && a->type->bits == pm.type->bits) ||
                 (pm.type->k == TK::OpenArr && (a->type->k == TK::DynArr || a->type->k == TK::OpenArr) &&
                  sameType(a->type->elem, pm.type->elem)));
            if (!ok) {
                if (dry)
                    return false;
                errorAt(at, a->isLvalue() ? "Types of actual and formal var parameters must be identical"
                                          : "Variable required");
            }
            b.kind = ArgBind::Ref;
            b.e = a;
        } else {
            if (!assignable(a, pm.type)) {
                if (dry)
                    return false;
                errorAt(at,
                        "Incompatible types: '" + typeName(pm.type) + "' and '" + typeName(a->type) + "'");
            }
            if (dry) {
                out.push_back(b);
                continue;
            }
            b.e = coerce(a, pm.type, at);
            const Type *t = pm.type;
            if (t->inInt()) {
                b.kind = ArgBind::Int;
                if (!(t->k == TK::Int && t->bits < 64))
                    b.type = nullptr;
                else if (t->bits == 32 && t->isSigned && !r->isNative && !r->builtin)
                    b.kind = local32Kind(b);
            } else if (t->k == TK::Float)
                b.kind = ArgBind::Float;
            else if ((t->k == TK::Record || t->k == TK::StaticArr) && pm.mode == ParamMode::Value)
                b.kind = ArgBind::Clone;
            else
                b.kind = ArgBind::Val;
            if (r->isNative && !r->builtin)
                b.type = pm.type; // conversions to host variants follow the declared type
        }
        out.push_back(b);
    }
    return true;
}

// Chooses the call node from the kind of routine. The order of the tests matters: library
// functions first, then host routines, class methods, methods and at last plain script routines.
// Binding is the real run here, so this is where argument errors surface even if a trial came
// before.
Expr *Compiler::buildCall(Routine *r, std::vector<Expr *> &args, const Token &at, Expr *self)
{
    Type *rt = r->sig.result ? r->sig.result : tVoid;
    if (r->builtin) {
        auto *n = mk<BuiltinCall>(at);
        n->fn = r->builtin;
        bindArgs(r, args, n->args, at, false);
        n->type = rt;
        // Pos of the library (a search in a loop is common): a node of its own, without the
        // argument array of a call
        if ((r->key == "pos" || r->key == "ansipos") && n->args.size() == 2 &&
            n->args[0].kind == ArgBind::Val && n->args[1].kind == ArgBind::Val) {
            // The parameter types decide, not the arguments as written, because binding has
            // converted those already. A mixed String and WideString signature keeps the general
            // node.
            TK a = r->sig.params[0].type->k, b = r->sig.params[1].type->k;
            Expr *p = nullptr;
            if (a == TK::Str && b == TK::Str)
                p = mk<StrPos>(at, n->args[0].e, n->args[1].e);
            else if (a == TK::WStr && b == TK::WStr)
                p = mk<WStrPos>(at, n->args[0].e, n->args[1].e);
            if (p) {
                p->type = rt;
                return p;
            }
        }
        return n;
    }
    if (r->isNative || r->isExternal) {
        auto *n = mk<NativeCall>(at);
        n->r = r;
        // The object is handed over just for routines bound to a host method; others ignore self.
        n->obj = r->method ? self : nullptr;
        bindArgs(r, args, n->args, at, false);
        n->type = rt;
        return n;
    }
    if (r->owner && r->isClassMethod && self &&
        (self->type->k == TK::ClassRef || self->type->k == TK::Class)) {
        auto *n = mk<ClassMethodCall>(at);
        n->r = r;
        n->cls = self;
        // Class methods can be called on an object as well as on a class reference, and the node
        // has to know which it was given.
        n->fromObject = self->type->k == TK::Class;
        bindArgs(r, args, n->args, at, false);
        n->type = rt;
        return n;
    }
    if (r->owner && !r->isClassMethod) {
        auto *n = mk<MethodCall>(at);
        n->r = r;
        n->obj = self;
        // An ordinary call is dispatched by the object's actual class, unlike the fixed call made
        // for 'inherited'.
        n->virt = true;
        bindArgs(r, args, n->args, at, false);
        n->type = rt;
        return n;
    }
    auto *n = mk<ScriptCall>(at);
    n->r = r;
    // How many frames to go out to reach the routine that encloses the callee; -1 when it has
    // none. A level 2 routine called from its level 1 parent gives 1 - 2 + 1 = 0, the current
    // frame. Calling itself from level 2 gives 1, the caller's parent.
    n->up = r->level <= 1 ? -1 : curLevel() - r->level + 1;
    bindArgs(r, args, n->args, at, false);
    n->type = rt;
    return n;
}

// Walks up the ancestors, so script classes derived from the host's Exception count. A script
// class that merely has that name doesn't.
bool Compiler::isExceptionClass(const ClassInfo *ci)
{
    for (const ClassInfo *k = ci; k; k = k->parent)
        if (k->native && k->name == "Exception")
            return true;
    return false;
}

Expr *Compiler::callRoutine(std::vector<Routine *> &overloads, const Token &at, Expr *self, bool hasParens)
{
    std::vector<Expr *> args = parseArgs(hasParens);
    Routine *chosen = nullptr;
    std::vector<ArgBind> dry;
    int best = INT32_MAX;
    for (Routine *r : overloads)
        if (bindArgs(r, args, dry, at, true)) {
            // among the overloads that fit, the one needing the fewest String/WideString conversions
            int cost = overloads.size() > 1 ? wideCost(r, args) : 0;
            // Strictly less, so the earlier overload wins a tie: with costs 2, 1, 1 the second is
            // chosen.
            if (cost < best) {
                chosen = r;
                best = cost;
            }
            // No later overload can beat a cost of zero. A routine without overloads is given zero
            // at once.
            if (cost == 0)
                break;
        }
    if (!chosen) {
        if (overloads.size() == 1)
            chosen = overloads.front(); // reports the precise error
        else
            errorAt(at, "There is no overloaded version of '" + overloads.front()->name +
                            "' that can be called with these arguments");
    }
    return buildCall(chosen, args, at, self);
}

// Members every class has, on an object or a class reference: ClassName, ClassType, ClassParent,
// InheritsFrom(C). Null when the name is none of them.
Expr *Compiler::classMember(Expr *obj, const std::string &n, const Token &mt)
{
    Type *t = obj->type;
    bool fromObject = t->k == TK::Class;
    if ((!fromObject && t->k != TK::ClassRef) || !t->cls)
        return nullptr;
    // A constant class reference names its class at compile time. An object or a class variable
    // may hold a descendant of the declared class, so its name has to be asked for at run time.
    auto *known = fromObject ? nullptr : dynamic_cast<ConstValue *>(obj);
    if (n == "classname") {
        // The parentheses are optional after these names; anything inside is parsed and dropped.
        parseArgs(is(Tok::LParen));
        if (known) {
            auto *e = mk<ConstValue>(mt, Value::ofStr(t->cls->name));
            e->type = tStr;
            return e;
        }
        auto *e = mk<ClassNameOf>(mt);
        e->e = obj;
        e->fromObject = fromObject;
        e->type = tStr;
        return e;
    }
    if (n == "classtype" || n == "classparent") {
        parseArgs(is(Tok::LParen));
        // A class reference is its own class type, so no node is needed.
        if (n == "classtype" && !fromObject)
            return obj;
        auto *e = mk<ClassOf>(mt);
        e->e = obj;
        e->fromObject = fromObject;
        e->parent = n == "classparent";
        Type *crt = newType(TK::ClassRef, "TClass");
        // The parent of the declared class does not descend from it, so ClassParent is typed with
        // the widest class, TObject, and not with t.
        crt->cls = n == "classparent" ? tObject->cls : t->cls;
        e->type = crt;
        return e;
    }
    if (n == "inheritsfrom") {
        expect(Tok::LParen);
        Token at = cur();
        Expr *other = expression();
        expect(Tok::RParen);
        if (other->type->k != TK::ClassRef)
            errorAt(at, "Class reference required");
        auto *e = mk<InheritsFromNode>(mt);
        e->e = obj;
        e->other = other;
        e->fromObject = fromObject;
        e->type = tBool;
        return e;
    }
    return nullptr;
}

Expr *Compiler::memberAccess(Expr *obj, const Token &at)
{
    Token mt = cur();
    ident();
    std::string n = lastLower;
    Type *t = obj->type;
    if (t->k == TK::Record) {
        for (size_t i = 0; i < t->fields.size(); ++i)
            if (t->fields[i].name == n) {
                auto *e = mk<RecField>(mt, obj, static_cast<int>(i));
                e->type = t->fields[i].type;
                return e;
            }
        errorAt(mt, "Unknown field '" + mt.orig + "'");
    }
    if (Expr *e = classMember(obj, n, mt))
        return e;
    if (t->k == TK::ClassRef && t->cls) { // class methods through the class
        Routine *m = t->cls->findMethod(n);
        bool ctor = n == "create";
        for (const ClassInfo *k = t->cls; k && m && !ctor; k = k->parent)
            ctor = k->constructorFn == m;
        if (ctor) {
            --p; // createNode reads the name again
            Expr *made = createNode(t->cls->type, mt);
            if (dynamic_cast<ConstValue *>(obj))
                return made;
            auto *d = mk<DynCreate>(mt);
            d->cls = obj;
            d->declared = t->cls;
            d->staticNode = made;
            d->scriptNode = dynamic_cast<ScriptCreate *>(made);
            d->nativeNode = dynamic_cast<NativeCreate *>(made);
            d->ctorKey = n;
            d->type = t->cls->type;
            return d;
        }
        for (const ClassInfo *k = t->cls; k; k = k->parent) {
            auto it = k->methods.find(n);
            if (it != k->methods.end() && !it->second.empty()) {
                if (!it->second.front()->isClassMethod)
                    break;
                std::vector<Routine *> ovl = it->second;
                return callRoutine(ovl, mt, obj, is(Tok::LParen));
            }
        }
        errorAt(mt, "'" + mt.orig + "' is not a class method of " + t->cls->name);
    }
    if (t->k != TK::Class || !t->cls)
        errorAt(mt, "Record, object or class type required");
    ClassInfo *ci = t->cls;
    if (n == "free" || n == "destroy") {
        auto *f = mk<FreeObj>(mt);
        f->obj = obj;
        f->type = tVoid;
        parseArgs(is(Tok::LParen));
        return f;
    }
    for (size_t i = 0; i < ci->fields.size(); ++i)
        if (ci->fields[i].name == n) {
            auto *e = mk<ObjField>(mt, obj, static_cast<int>(i), ci);
            e->type = ci->fields[i].type;
            return e;
        }
    if (PropertyInfo *pi = ci->findProp(n)) {
        auto *pg = mk<PropGet>(mt);
        pg->obj = obj;
        pg->prop = pi;
        pg->type = pi->type;
        if (!pi->index.empty()) {
            expect(Tok::LBracket);
            for (size_t i = 0; i < pi->index.size(); ++i) {
                if (i)
                    expect(Tok::Comma);
                Token it = cur();
                pg->index.push_back(coerce(expression(), pi->index[i].type, it));
            }
            expect(Tok::RBracket);
        }
        return pg;
    }
    for (const ClassInfo *k = ci; k; k = k->parent) {
        auto it = k->methods.find(n);
        if (it != k->methods.end() && !it->second.empty()) {
            std::vector<Routine *> ovl = it->second;
            if (ovl.front() == k->constructorFn && k->native)
                errorAt(mt, "Constructors are called on the class: " + ci->name + ".Create");
            return callRoutine(ovl, mt, obj, is(Tok::LParen));
        }
    }
    errorAt(mt, "Unknown member '" + mt.orig + "' of " + ci->name);
}

// Wraps e in one node per suffix, from left to right, so 'A.B[1]' indexes the result of the member
// access. A '^' is read and ignored, so 'P^' is the same as 'P'. The first token that is no suffix
// ends the loop unread.
Expr *Compiler::selectors(Expr *e)
{
    for (;;) {
        Token at = cur();
        if (accept(Tok::Dot)) {
            e = memberAccess(e, at);
        } else if (is(Tok::LBracket) && e->type->k != TK::Set) {
            next();
            Type *t = e->type;
            if (t->k == TK::Class && t->cls) {
                // Brackets on an object mean its default property, with all declared indexes
                // inside one pair of brackets.
                PropertyInfo *pi = t->cls->findDefault();
                if (!pi)
                    errorAt(at, "Class has no default property");
                auto *pg = mk<PropGet>(at);
                pg->obj = e;
                pg->prop = pi;
                pg->type = pi->type;
                for (size_t i = 0; i < pi->index.size(); ++i) {
                    if (i)
                        expect(Tok::Comma);
                    Token it = cur();
                    pg->index.push_back(coerce(expression(), pi->index[i].type, it));
                }
                expect(Tok::RBracket);
                e = pg;
                continue;
            }
            do {
                Token it = cur();
                Expr *idx = expression();
                // Read again in each round, since e has become the element: 'A[i, j]' is built
                // exactly like 'A[i][j]'.
                t = e->type;
                if (t->k == TK::Str) {
                    auto *n = mk<StrIndex>(at, e, coerce(idx, tInt64, it));
                    n->type = tChar;
                    e = n;
                } else if (t->k == TK::WStr) {
                    auto *n = mk<WStrIndex>(at, e, coerce(idx, tInt64, it));
                    n->type = tWChar;
                    e = n;
                } else if (t->k == TK::StaticArr || t->k == TK::DynArr || t->k == TK::OpenArr ||
                           t->k == TK::ConstArr) {
                    // Any ordinal is accepted and passed on unconverted, which allows arrays
                    // indexed by Char or Boolean.
                    if (!idx->type->isOrdinal())
                        errorAt(it, "Ordinal type required");
                    auto *n = mk<ArrIndex>(at, e, idx);
                    n->type = t->elem;
                    e = n;
                } else if (t->k == TK::Variant) {
                    errorAt(at, "Variants cannot be indexed");
                } else {
                    errorAt(at, "Array type required");
                }
            } while (accept(Tok::Comma));
            expect(Tok::RBracket);
        } else if (is(Tok::LParen) && e->type->k == TK::Proc) {
            // Only parentheses turn a procedural value into a call; without them the value itself
            // is the result.
            std::vector<Expr *> args = parseArgs(true);
            auto *n = mk<ProcVarCall>(at);
            n->fn = e;
            Routine tmp;
            tmp.sig = e->type->sig;
            bindArgs(&tmp, args, n->args, at, false);
            n->type = e->type->sig.result ? e->type->sig.result : tVoid;
            e = n;
        } else if (accept(Tok::Caret)) {
        } else {
            return e;
        }
    }
}

} // namespace kivo::script
