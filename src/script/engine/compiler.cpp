// Compiler: program structure, declarations and types.
#include "script/engine/compiler_impl.h"

#include <algorithm>

namespace kivo::script {

namespace {
// Keys must be lower case, because lookup() compares against lowered identifiers. Two names may
// share one id: getarraylength and length both map to ILength and so reach the same handling.
const std::pair<const char *, int> intrinsicNames[] = {
    {"length", ILength},
    {"setlength", ISetLength},
    {"high", IHigh},
    {"low", ILow},
    {"inc", IInc},
    {"dec", IDec},
    {"ord", IOrd},
    {"chr", IChr},
    {"succ", ISucc},
    {"pred", IPred},
    {"abs", IAbs},
    {"sqr", ISqr},
    {"assigned", IAssigned},
    {"exit", IExit},
    {"break", IBreak},
    {"continue", IContinue},
    {"include", IInclude},
    {"exclude", IExclude},
    {"sizeof", ISizeOf},
    {"freeandnil", IFreeAndNil},
    // the classic names for dynamic arrays
    {"getarraylength", ILength},
    {"setarraylength", ISetLength},
};
} // namespace

// Consumes the token when it matches. On a mismatch it throws through error(), so code after an
// expect() can rely on the token having been there.
void Compiler::expect(Tok k)
{
    if (!accept(k))
        error(std::string(tokName(k)) + " expected but " + tokName(cur().kind) + " found");
}

// Returns the spelling as written and leaves the lower-case form in lastLower. The next ident()
// call overwrites lastLower, including calls made deep inside parseType() or expression(), so a
// caller that needs the lowered name later must copy it first.
std::string Compiler::ident()
{
    if (!is(Tok::Ident))
        error(std::string("Identifier expected but ") + tokName(cur().kind) + " found");
    std::string o = cur().orig;
    lastLower = cur().text;
    next();
    return o;
}

// Does not return: the exception unwinds through the parse methods. Callers therefore have no
// recovery code after it and may use values that only the successful path sets.
void Compiler::error(const std::string &text)
{
    throw CompileError{cur(), text};
}

void Compiler::errorAt(const Token &t, const std::string &text)
{
    throw CompileError{t, text};
}

// Does not throw, so parsing goes on. The message is dropped when the parser is reading a token
// list other than the script's own, or when more than 200 messages are already stored.
void Compiler::warn(const Token &t, const std::string &text, CompilerMessage::Kind k)
{
    if (tv != &in.lexed.tokens || messages.size() > 200)
        return;
    CompilerMessage m;
    m.kind = k;
    // A file index outside the list gives an empty name instead of an out-of-range access.
    m.file = t.file < in.lexed.files.size() ? in.lexed.files[t.file] : std::string();
    m.row = t.row;
    m.col = t.col;
    m.text = text;
    messages.push_back(std::move(m));
}

// ---------------------------------------------------------------- types and symbols

Type *Compiler::newType(TK k, std::string name)
{
    auto t = std::make_unique<Type>();
    t->k = k;
    t->name = std::move(name);
    Type *r = t.get();
    prog.types.push_back(std::move(t));
    return r;
}

// Sets size and sign but not lo and hi. The set branch of parseType() recognises a whole integer
// type by both bounds being zero and then works out the range from bits and isSigned.
Type *Compiler::makeInt(const char *name, int bits, bool sign)
{
    Type *t = newType(TK::Int, name);
    t->bits = bits;
    t->isSigned = sign;
    return t;
}

// Adds to the innermost scope only, so a local may hide an outer name, while a second declaration
// in the same scope is an error. The name must already be lower case.
void Compiler::declare(const std::string &lname, Symbol s, const Token &at)
{
    auto &syms = scopes.back().syms;
    auto it = syms.find(lname);
    if (it != syms.end()) {
        // Only intrinsics can be replaced, and only at the outer scope levels. A script routine
        // called Length takes over the entry, whereas a clash there with a built-in type or
        // constant is still reported as a duplicate.
        if (scopes.size() <= 2 && it->second.kind == Symbol::Intrinsic) {
            it->second = std::move(s); // a script may redefine a library routine
            return;
        }
        errorAt(at, "Duplicate identifier '" + lname + "'");
    }
    syms.emplace(lname, std::move(s));
}

// Searches from the innermost scope outwards, so the nearest declaration wins. Returns null when
// nothing matches and then leaves scopeIndex untouched. The result points into the scope's own
// table, not at a copy.
Symbol *Compiler::lookup(const std::string &lname, int *scopeIndex)
{
    // With libraryOnly set the search starts and ends at scope 0, so the script's names in inner
    // scopes are not seen.
    for (int i = libraryOnly ? 0 : static_cast<int>(scopes.size()) - 1; i >= 0; --i) {
        // Library names enter scope 0 on demand. The call has to come before the find below, or
        // the first use of such a name would miss; a name found in an inner scope never gets this
        // far.
        if (i == 0)
            registerLibraryName(lname);
        auto it = scopes[static_cast<size_t>(i)].syms.find(lname);
        if (it != scopes[static_cast<size_t>(i)].syms.end()) {
            if (scopeIndex)
                *scopeIndex = i;
            return &it->second;
        }
    }
    return nullptr;
}

// Has to run before any parsing: it creates scope 0, which declare() and lookup() need, and the
// shared Type objects that the parse methods hand out. Symbols are written straight into the
// table, without the duplicate check of declare().
void Compiler::setupBuiltins()
{
    scopes.push_back(Scope{});
    tVoid = newType(TK::Void, "void");
    tInt = makeInt("Integer", 32, true);
    tInt64 = makeInt("Int64", 64, true);
    tByte = makeInt("Byte", 8, false);
    tWord = makeInt("Word", 16, false);
    tCardinal = makeInt("Cardinal", 32, false);
    tShortInt = makeInt("ShortInt", 8, true);
    tSmallInt = makeInt("SmallInt", 16, true);
    tBool = newType(TK::Bool, "Boolean");
    tBool->lo = 0;
    tBool->hi = 1;
    // Unlike the integer types, Char and WideChar carry explicit bounds. They serve as array index
    // ranges and decide set size: Char with 0..255 just fits a set, WideChar with 0..65535 is
    // refused.
    tChar = newType(TK::Char, "Char");
    tChar->lo = 0;
    tChar->hi = 255;
    tWChar = newType(TK::Char, "WideChar");
    tWChar->lo = 0;
    tWChar->hi = 65535;
    tWStr = newType(TK::WStr, "WideString");
    tFloat = newType(TK::Float, "Double");
    tStr = newType(TK::Str, "String");
    tVariant = newType(TK::Variant, "Variant");
    tNil = newType(TK::Nil, "nil");
    tConstArr = newType(TK::ConstArr, "array of const");
    tConstArr->elem = tVariant;
    tStrArr = newType(TK::OpenArr, "array of String");
    tStrArr->elem = tStr;
    Token none;
    // Several names may point at one Type, which makes them true synonyms: longint and integer are
    // the same object, so sameType() accepts them by its pointer test.
    auto addType = [&](const char *name, Type *t) {
        Symbol s;
        s.kind = Symbol::TypeName;
        s.type = t;
        scopes[0].syms[name] = s;
    };
    addType("integer", tInt);
    addType("longint", tInt);
    addType("int64", tInt64);
    addType("uint64", tInt64);
    addType("nativeint", tInt64);
    addType("byte", tByte);
    addType("word", tWord);
    addType("cardinal", tCardinal);
    addType("longword", tCardinal);
    addType("dword", tCardinal);
    addType("thandle", tCardinal);
    addType("shortint", tShortInt);
    addType("smallint", tSmallInt);
    addType("boolean", tBool);
    addType("bytebool", tBool);
    addType("wordbool", tBool);
    addType("longbool", tBool);
    addType("char", tChar);
    addType("ansichar", tChar);
    addType("widechar", tWChar);
    addType("double", tFloat);
    Type *tSingle = newType(TK::Float, "Single"); // a Double in scripts; 32 bits in external calls
    tSingle->bits = 32;
    addType("single", tSingle);
    addType("extended", tFloat);
    addType("real", tFloat);
    addType("currency", tFloat);
    addType("tdatetime", tFloat);
    addType("string", tStr);
    addType("ansistring", tStr);
    addType("widestring", tWStr);
    addType("unicodestring", tWStr);
    addType("shortstring", tStr);
    addType("pchar", tStr);
    addType("variant", tVariant);
    addType("olevariant", tVariant);
    // Pointers are plain 64-bit integers to the type system, which matches what parseType()
    // returns for a ^Type.
    addType("pointer", tInt64);
    // TObject: the root of every class
    auto *root = new ClassInfo;
    // prog.classes takes over the object here, while root stays usable as a plain pointer below.
    // The class record and its Type refer to each other, so both links must be set.
    prog.classes.emplace_back(root);
    root->name = "TObject";
    tObject = newType(TK::Class, "TObject");
    tObject->cls = root;
    root->type = tObject;
    prog.classByName["tobject"] = root;
    addType("tobject", tObject);
    Type *tClass = newType(TK::ClassRef, "TClass");
    tClass->cls = root;
    addType("tclass", tClass);
    for (auto &[name, id] : intrinsicNames) {
        Symbol s;
        s.kind = Symbol::Intrinsic;
        s.intrinsic = id;
        scopes[0].syms[name] = s;
    }
    auto addConst = [&](const char *name, Value v, Type *t) {
        Symbol s;
        s.kind = Symbol::Const;
        s.value = std::move(v);
        s.type = t;
        scopes[0].syms[name] = s;
    };
    // Booleans are stored as integers 1 and 0; only the symbol's type sets them apart from Integer
    // constants.
    addConst("true", Value::ofInt(1), tBool);
    addConst("false", Value::ofInt(0), tBool);
    addConst("maxint", Value::ofInt(2147483647), tInt);
    addConst("maxlongint", Value::ofInt(2147483647), tInt);
    addConst("pi", Value::ofFloat(3.14159265358979323846), tFloat);
    addConst("crlf", Value::ofStr("\r\n"), tStr);
    (void)none;
}

// Returns null both for an unknown name and for one that is not a type, such as a variable. A
// caller that must tell these apart uses lookup() itself, as parseType() does.
Type *Compiler::typeByName(const std::string &lname)
{
    Symbol *s = lookup(lname);
    if (s && s->kind == Symbol::TypeName)
        return s->type;
    return nullptr;
}

// Makes a fresh Type on each call. Two separately written "array of Integer" are therefore
// different objects, and match only because sameType() compares their elements.
Type *Compiler::arrayOf(Type *elem, TK k)
{
    Type *t = newType(k, "array of " + elem->name);
    t->elem = elem;
    return t;
}

// Compares structure for simple types and arrays, identity for the rest. Both pointers must be
// non-null unless they are equal.
bool Compiler::sameType(const Type *a, const Type *b) const
{
    if (a == b)
        return true;
    if (a->k != b->k)
        return false;
    // For these kinds the kind alone decides: size, sign and subrange bounds are ignored, so Byte
    // and Integer count as the same type, as do Integer and 1..10. Code that cares about width
    // must check bits itself.
    switch (a->k) {
    case TK::Int:
    case TK::Bool:
    case TK::Char:
    case TK::Float:
    case TK::Str:
    case TK::WStr:
    case TK::Variant:
        return true;
    // Both sides have the same kind by now, so a dynamic array never equals an open array, even
    // with equal elements.
    case TK::DynArr:
    case TK::OpenArr:
        return sameType(a->elem, b->elem);
    // Sets need equal storage size as well as equal element types. A set without an element type
    // matches only itself, through the pointer test at the top.
    case TK::Set:
        return a->elem && b->elem && a->bits == b->bits && sameType(a->elem, b->elem);
    // Records, enums, classes, static arrays and procedure types reach this point only as
    // different objects, so two records with identical fields are still different types.
    default:
        return false;
    }
}

std::string Compiler::typeName(const Type *t) const
{
    return t ? t->name : std::string("?");
}

// type -> ident | ARRAY [ '[' range {, range} ']' ] OF type | RECORD fields END | '(' enum ')' |
//         SET OF type | const '..' const | PROCEDURE/FUNCTION signature [OF OBJECT] | CLASS ... END
Type *Compiler::parseType(const std::string &name)
{
    // Nested types such as an array of records come back through this method, so the guard is
    // taken once per nesting level.
    DepthGuard g(*this);
    Token at = cur();
    if (accept(Tok::KPacked)) {
        return parseType(name);
    }
    // The target type is parsed for its syntax and then dropped, so ^Foo and ^Bar both become
    // Int64.
    if (accept(Tok::Caret)) {
        parseType();
        return tInt64;
    }
    if (accept(Tok::KArray)) {
        if (accept(Tok::LBracket)) {
            std::vector<std::pair<int64_t, int64_t>> dims;
            do {
                // index type name or range
                Type *it = nullptr;
                // The look-ahead separates an index type, as in array[Byte], from a range that
                // begins with a named constant, as in array[First..Last]. If the name is not a
                // suitable type, no token is consumed and the range branch takes over.
                if (is(Tok::Ident) && peekTok().kind != Tok::DotDot) {
                    Type *named = typeByName(cur().text);
                    // Integer index types are limited to 16 bits; a wider one would ask for
                    // billions of elements.
                    if (named && (named->k == TK::Enum || named->k == TK::Char || named->k == TK::Bool ||
                                  (named->k == TK::Int && named->bits <= 16))) {
                        next();
                        it = named;
                    }
                }
                if (it) {
                    // The range of an integer type follows from its width: ShortInt has 8 bits and
                    // sign, giving -128..127, and Byte gives 0..255. Other kinds use their stored
                    // bounds, so Boolean gives 0..1.
                    int64_t lo =
                        it->k == TK::Int ? (it->isSigned ? -(int64_t(1) << (it->bits - 1)) : 0) : it->lo;
                    int64_t hi = it->k == TK::Int ? (it->isSigned ? (int64_t(1) << (it->bits - 1)) - 1
                                                                  : (int64_t(1) << it->bits) - 1)
                                                  : it->hi;
                    dims.push_back({lo, hi});
                } else {
                    Type *t1 = nullptr;
                    Value lo = constExpr(&t1);
                    expect(Tok::DotDot);
                    Type *t2 = nullptr;
                    Value hi = constExpr(&t2);
                    if (!t1->isOrdinal() || !t2->isOrdinal())
                        errorAt(at, "Ordinal type required");
                    dims.push_back({lo.i, hi.i});
                }
            } while (accept(Tok::Comma));
            expect(Tok::RBracket);
            expect(Tok::KOf);
            Type *elem = parseType();
            // Builds from the last dimension to the first, so that the first index ends up
            // outermost. For array[1..2, 0..3] of Byte the loop makes 0..3 of Byte, then 1..2 of
            // that, and elem finally holds the outer array.
            for (auto it = dims.rbegin(); it != dims.rend(); ++it) {
                // The difference is one less than the element count, so 0..999999 with its million
                // elements is the largest range let through. The limit applies to each dimension
                // by itself.
                if (it->second < it->first || it->second - it->first >= 1000000)
                    errorAt(at, "Invalid array bounds");
                Type *t = newType(TK::StaticArr, name.empty() ? "array" : name);
                t->lo = it->first;
                t->hi = it->second;
                t->elem = elem;
                elem = t;
            }
            return elem;
        }
        expect(Tok::KOf);
        if (accept(Tok::KConst))
            return tConstArr;
        Type *elem = parseType();
        Type *t = arrayOf(elem, TK::DynArr);
        // Renaming is harmless here because arrayOf() has just made this Type and nobody else
        // holds it.
        if (!name.empty())
            t->name = name;
        return t;
    }
    if (accept(Tok::KRecord)) {
        Type *t = newType(TK::Record, name.empty() ? "record" : name);
        while (!is(Tok::KEnd)) {
            if (is(Tok::KCase))
                error("Variant records are not supported");
            // Names are gathered first because their shared type follows them: X, Y: Integer gives
            // two fields with one Type pointer. Each name keeps its token so that an error can
            // point at it.
            std::vector<std::pair<std::string, Token>> names;
            do {
                Token ft = cur();
                ident();
                names.push_back({lastLower, ft});
            } while (accept(Tok::Comma));
            expect(Tok::Colon);
            Type *ft = parseType();
            for (auto &[n, tok] : names) {
                // Fields are added inside the same loop, so this catches a repeat within one list,
                // as in X, X: Integer, as well as one from an earlier line.
                for (auto &f : t->fields)
                    if (f.name == n)
                        errorAt(tok, "Duplicate identifier '" + n + "'");
                t->fields.push_back({n, ft});
            }
            // A field list without a closing semicolon must be the last one, which makes the
            // semicolon before END optional.
            if (!accept(Tok::Semi))
                break;
        }
        expect(Tok::KEnd);
        return t;
    }
    if (accept(Tok::LParen)) {
        Type *t = newType(TK::Enum, name.empty() ? "enum" : name);
        int64_t v = 0;
        // Members become constants of the scope being compiled, not names inside the type, so they
        // can clash with other declarations there. Values count up from 0 and continue after an
        // explicit one: (A, B = 5, C) gives 0, 5 and 6.
        do {
            Token et = cur();
            std::string orig = ident();
            if (accept(Tok::Eq)) {
                Type *ct = nullptr;
                v = constExpr(&ct).i;
            }
            Symbol s;
            s.kind = Symbol::Const;
            s.type = t;
            s.value = Value::ofInt(v);
            declare(lastLower, s, et);
            t->enumNames.push_back(orig);
            t->hi = v;
            ++v;
        } while (accept(Tok::Comma));
        expect(Tok::RParen);
        t->lo = 0;
        return t;
    }
    if (accept(Tok::KSet)) {
        expect(Tok::KOf);
        Type *base = parseType();
        if (!base->isOrdinal())
            errorAt(at, "Ordinal type required");
        int64_t lo = base->lo, hi = base->hi;
        // Only a type without bounds of its own gets a computed range. Byte becomes 0..255 and
        // passes the check below; Integer starts at a negative value and is refused.
        if (base->k == TK::Int && lo == 0 && hi == 0) { // a whole integer type
            lo = base->isSigned ? -(int64_t(1) << (base->bits - 1)) : 0;
            // The 64-bit case is split off because shifting an int64_t by 64 is undefined in C++.
            hi = base->bits >= 64 ? INT64_MAX
                 : base->isSigned ? (int64_t(1) << (base->bits - 1)) - 1
                                  : (int64_t(1) << base->bits) - 1;
        }
        if (lo < 0 || hi > 255)
            errorAt(at, "Sets may only have 256 elements (ordinal values 0..255)");
        Type *t = newType(TK::Set, name.empty() ? "set" : name);
        t->elem = base;
        // The highest ordinal picks one of two sizes: an enum ending at 2 gets 64 bits, a set of
        // Char ending at 255 gets 256. sameType() compares this size too.
        t->bits = hi < 64 ? 64 : 256;
        return t;
    }
    if (is(Tok::KProcedure) || is(Tok::KFunction)) {
        bool fn = is(Tok::KFunction);
        next();
        Type *t = newType(TK::Proc, name.empty() ? "procedure" : name);
        t->sig = parseSignature(fn);
        if (accept(Tok::KOf)) {
            expect(Tok::KObject);
            t->sig.ofObject = true;
        }
        return t;
    }
    if (is(Tok::KClass)) {
        next();
        if (accept(Tok::KOf)) {
            // The class must already be declared, though a forward declaration is enough, since
            // parseTypeSection() gives it a ClassInfo straight away.
            Type *target = parseType();
            if (target->k != TK::Class)
                errorAt(at, "Class type required");
            Type *t = newType(TK::ClassRef, name.empty() ? "class of " + target->name : name);
            t->cls = target->cls;
            return t;
        }
        Type *t = newType(TK::Class, name);
        parseClassType(name, t);
        return t;
    }
    if (is(Tok::Ident)) {
        std::string n = cur().text;
        // The length in string[20] must be a constant expression, but its value is not kept: the
        // type is the ordinary String without a limit.
        if (n == "string" && peekTok().kind == Tok::LBracket) {
            next();
            next();
            Type *ct = nullptr;
            constExpr(&ct);
            expect(Tok::RBracket);
            return tStr;
        }
        // A name that is known but is not a type falls through, because it may be a constant
        // opening a subrange such as First..Last. Only an unknown name is an error at this point.
        Symbol *s = lookup(n);
        if (s && s->kind == Symbol::TypeName) {
            next();
            return s->type;
        }
        if (!s)
            error("Unknown type '" + cur().orig + "'");
    }
    // subrange: const .. const
    Type *t1 = nullptr;
    Value lo = constExpr(&t1);
    if (!accept(Tok::DotDot))
        errorAt(at, "Type expected");
    Type *t2 = nullptr;
    Value hi = constExpr(&t2);
    if (!t1->isOrdinal())
        errorAt(at, "Ordinal type required");
    // newType() is called for its ownership; the copy after it overwrites kind and name. Size,
    // sign and enum names thus come from the type of the first bound, and only lo, hi and a given
    // name are set afterwards. For 1..10 with Integer bounds the result is a 32-bit integer type
    // with lo 1 and hi 10.
    Type *t = newType(t1->k == TK::Int ? TK::Int : t1->k, name.empty() ? t1->name : name);
    *t = *t1;
    t->lo = lo.i;
    t->hi = hi.i;
    if (!name.empty())
        t->name = name;
    return t;
}

namespace {
// The value of an expression the compiler folded to a constant node (an integer constant converted
// to a floating one included).
bool foldedConstant(Expr *e, Value &out)
{
    if (auto *ci = dynamic_cast<ConstInt *>(e))
        out = Value::ofInt(ci->v);
    else if (auto *cf = dynamic_cast<ConstFloat *>(e))
        out = Value::ofFloat(cf->v);
    else if (auto *cv = dynamic_cast<ConstValue *>(e))
        out = cv->v;
    else if (auto *itf = dynamic_cast<IntToFloat *>(e); itf && dynamic_cast<ConstInt *>(itf->e))
        out = Value::ofFloat(static_cast<double>(static_cast<ConstInt *>(itf->e)->v));
    else
        return false;
    return true;
}
} // namespace

// The value of a typed constant: '(' v, v ... ')' for static arrays, '(' Field: v; ... ')' for
// records, a constant expression for the rest.
Value Compiler::typedConst(Type *t)
{
    DepthGuard g(*this);
    Token at = cur();
    if (t->k == TK::StaticArr) {
        expect(Tok::LParen);
        Value v;
        // initSlot() creates the array object with its elements in place, so its size tells how
        // many values must follow. The pointer a is only borrowed; v keeps the object.
        initSlot(v, t);
        auto *a = static_cast<ArrObj *>(v.p);
        std::string count =
            "Number of elements differs from declaration (" + std::to_string(a->items.size()) + ")";
        // Too few values fail at the missing comma, too many at the missing closing bracket, both
        // with the same message. For array[1..3] the text (1, 2) stops at i = 2. Elements recurse,
        // so nested arrays need nested brackets.
        for (size_t i = 0; i < a->items.size(); ++i) {
            if (i && !accept(Tok::Comma))
                error(count);
            a->items[i] = typedConst(t->elem);
        }
        if (!accept(Tok::RParen))
            error(count);
        return v;
    }
    if (t->k == TK::Record) {
        expect(Tok::LParen);
        Value v;
        initSlot(v, t);
        auto *r = static_cast<RecObj *>(v.p);
        // Fields may come in any order and may be left out; an omitted one keeps the value
        // initSlot() gave it. This vector only serves to reject a field named twice.
        std::vector<bool> seen(t->fields.size());
        while (!is(Tok::RParen)) {
            Token ft = cur();
            ident();
            size_t k = 0;
            while (k < t->fields.size() && t->fields[k].name != lastLower)
                ++k;
            if (k == t->fields.size())
                errorAt(ft, "Unknown field '" + ft.orig + "'");
            if (seen[k])
                errorAt(ft, "Duplicate identifier '" + ft.orig + "'");
            seen[k] = true;
            expect(Tok::Colon);
            r->fields[k] = typedConst(t->fields[k].type);
            if (!accept(Tok::Semi))
                break;
        }
        expect(Tok::RParen);
        return v;
    }
    Value v;
    // Conversion to the target type comes before the constant test, so an integer written for a
    // Double is stored as a floating value rather than an integer one.
    if (!foldedConstant(coerce(expression(), t, at), v))
        errorAt(at, "Constant expression expected");
    return v;
}

// Constant expressions are compiled as expressions and must fold to a constant node.
Value Compiler::constExpr(Type **type)
{
    Token at = cur();
    Expr *e = expression();
    if (dynamic_cast<SetBuild *>(e)) // a set constant: its type follows from its elements
        e = coerce(e, inferSetType(e, at), at);
    *type = e->type;
    Value v;
    if (!foldedConstant(e, v))
        errorAt(at, "Constant expression expected");
    return v;
}

// ---------------------------------------------------------------- declarations

int Compiler::allocVar(Type *t, bool global)
{
    if (global) {
        prog.globalTypes.push_back(t);
        // The empty entry keeps globalNames in step with globalTypes; parseVarSection() fills in
        // the name for the index returned here.
        prog.globalNames.emplace_back();
        return static_cast<int>(prog.globalTypes.size() - 1);
    }
    Routine *r = curRoutine();
    r->slotTypes.push_back(t);
    return static_cast<int>(r->slotTypes.size() - 1);
}

// program -> [PROGRAM ident ';'] [USES ident {',' ident} ';'] declarations [BEGIN statements] END '.'
void Compiler::parseProgram()
{
    if (accept(Tok::KProgram)) {
        ident();
        expect(Tok::Semi);
    }
    if (accept(Tok::KUses)) {
        do {
            Token ut = cur();
            std::string u = ident();
            // Unit names are otherwise accepted without loading anything, so only these units stop
            // the compile.
            if (lastLower == "comobj" || lastLower == "activex" || lastLower == "comobj2")
                errorAt(ut, "COM objects are not available on this platform (unit '" + u + "')");
        } while (accept(Tok::Comma));
        expect(Tok::Semi);
    }
    parseDeclarations(true);
    // Stays null for a script that has only declarations, with a bare END. or with nothing after
    // them, and prog.main then has no block to run.
    Block *main = nullptr;
    if (is(Tok::KBegin)) {
        next();
        main = statementList(Tok::KEnd);
        expect(Tok::KEnd);
        if (!accept(Tok::Dot))
            error("'.' expected but " + std::string(tokName(cur().kind)) + " found");
    } else if (accept(Tok::KEnd)) {
        expect(Tok::Dot);
    } else if (!is(Tok::End)) {
        error(std::string("'BEGIN' expected but ") + tokName(cur().kind) + " found");
    }
    prog.main = main;
    // Checked only after the whole program is parsed, because the body of a forward routine may
    // follow anywhere later among the declarations. Native, built-in and external routines have no
    // script body and are exempt.
    for (auto &r : prog.routines)
        if (!r->isNative && !r->defined && !r->builtin && !r->isExternal) {
            CompilerMessage m;
            errorAt(cur(), "Unsatisfied forward or external declaration: '" + r->name + "'");
        }
}

// declarations -> { CONST ... | TYPE ... | VAR ... | PROCEDURE ... | FUNCTION ... }
void Compiler::parseDeclarations(bool global)
{
    for (;;) {
        if (accept(Tok::KConst))
            parseConstSection();
        else if (accept(Tok::KType))
            parseTypeSection();
        else if (accept(Tok::KVar))
            parseVarSection(global);
        else if (is(Tok::KProcedure) || is(Tok::KFunction) || is(Tok::KConstructor) || is(Tok::KDestructor)) {
            // Constructors and destructors take the same path as procedures, with fn false, so no
            // result type is expected for them.
            bool fn = is(Tok::KFunction);
            next();
            parseRoutine(fn, global);
        } else if (is(Tok::KClass) &&
                   (peekTok().kind == Tok::KProcedure || peekTok().kind == Tok::KFunction)) {
            next(); // class procedure TFoo.Bar: the method's declaration says it is a class method
            bool fn = is(Tok::KFunction);
            next();
            parseRoutine(fn, global);
        } else if (accept(Tok::KLabel)) {
            error("Labels and goto are not supported");
        } else
            break;
    }
}

// constSection -> ident [':' type] '=' constExpr ';' { ... }
void Compiler::parseConstSection()
{
    while (is(Tok::Ident)) {
        Token at = cur();
        ident();
        // Copied at once, since parsing the type and the value overwrites lastLower.
        std::string name = lastLower;
        Type *declared = nullptr;
        if (accept(Tok::Colon))
            declared = parseType();
        expect(Tok::Eq);
        Type *t = nullptr;
        Value v;
        if (declared && (declared->k == TK::StaticArr || declared->k == TK::Record)) {
            // a structured constant: read-only, like every constant
            v = typedConst(declared);
            t = declared;
        } else if (declared && declared->k == TK::Set) {
            Token vt = cur();
            Expr *e = coerce(expression(), declared, vt);
            if (auto *ci = dynamic_cast<ConstInt *>(e))
                v = Value::ofInt(ci->v);
            else if (auto *cv = dynamic_cast<ConstValue *>(e))
                v = cv->v;
            else
                errorAt(vt, "Constant expression expected");
            t = declared;
        } else {
            v = constExpr(&t);
        }
        if (declared && declared->k != TK::Set) {
            // Fits the folded value to the declared type. For X: Double = 2 the conversion yields
            // an IntToFloat over a ConstInt, stored as 2.0; a Char constant given to a String
            // becomes a one-character string.
            Expr *e = coerce(makeConst(v, t, at), declared, at);
            Type *dummy = nullptr;
            (void)dummy;
            if (auto *ci = dynamic_cast<ConstInt *>(e))
                v = Value::ofInt(ci->v);
            else if (auto *cf = dynamic_cast<ConstFloat *>(e))
                v = Value::ofFloat(cf->v);
            else if (auto *cv = dynamic_cast<ConstValue *>(e))
                v = cv->v;
            else if (auto *itf = dynamic_cast<IntToFloat *>(e))
                v = Value::ofFloat(static_cast<double>(static_cast<ConstInt *>(itf->e)->v));
            else if (auto *cts = dynamic_cast<CharToStr *>(e))
                v = Value::ofStr(std::string(1, static_cast<char>(static_cast<ConstInt *>(cts->e)->v)));
            t = declared;
        }
        Symbol s;
        s.kind = Symbol::Const;
        s.type = t;
        s.value = v;
        // Declared only after its value has been parsed, so a constant cannot refer to itself.
        declare(name, s, at);
        expect(Tok::Semi);
    }
}

// typeSection -> ident '=' type ';' { ... }
void Compiler::parseTypeSection()
{
    while (is(Tok::Ident)) {
        Token at = cur();
        std::string orig = ident();
        std::string name = lastLower;
        expect(Tok::Eq);
        if (accept(Tok::KType)) {
        }
        // classes may refer to themselves: declare before parsing the body
        if (is(Tok::KClass) && peekTok().kind != Tok::KOf) {
            if (peekTok().kind == Tok::Semi) { // forward class declaration
                next();
                next();
                // A repeated forward declaration, or one for a type already known, adds nothing.
                if (!typeByName(name)) {
                    Type *t = newType(TK::Class, orig);
                    // The forward class already has its ClassInfo linked both ways, so variables
                    // and class references can use it before the body appears.
                    auto *ci = new ClassInfo;
                    prog.classes.emplace_back(ci);
                    ci->name = orig;
                    ci->native = false;
                    ci->type = t;
                    t->cls = ci;
                    Symbol s;
                    s.kind = Symbol::TypeName;
                    s.type = t;
                    declare(name, s, at);
                }
                continue;
            }
            next();
            Type *t = typeByName(name);
            // Finds the Type from a forward declaration and reuses it, so that pointers taken
            // since then refer to the completed class. Otherwise a new Type is declared, which
            // also reports a clash with a name in the same scope.
            if (!t || t->k != TK::Class || !t->cls || t->cls->native) {
                t = newType(TK::Class, orig);
                Symbol s;
                s.kind = Symbol::TypeName;
                s.type = t;
                declare(name, s, at);
            }
            parseClassType(orig, t);
            expect(Tok::Semi);
            continue;
        }
        // Other types are declared after parsing, so unlike a class, a record cannot mention its
        // own name inside its body.
        Type *t = parseType(orig);
        // An alias such as TCount = Integer receives the shared Integer type itself, which must
        // keep its name or messages about ordinary integers would start saying TCount.
        if (t->name.empty() || t->k == TK::Record || t->k == TK::Enum || t->k == TK::Proc)
            t->name = orig;
        Symbol s;
        s.kind = Symbol::TypeName;
        s.type = t;
        declare(name, s, at);
        expect(Tok::Semi);
    }
}

// varSection -> ident {',' ident} ':' type ['=' constExpr] ';' { ... }
void Compiler::parseVarSection(bool global)
{
    while (is(Tok::Ident)) {
        std::vector<std::pair<std::string, Token>> names;
        do {
            Token at = cur();
            std::string orig = ident();
            names.push_back({lastLower, at});
        } while (accept(Tok::Comma));
        expect(Tok::Colon);
        Type *t = parseType();
        Expr *init = nullptr;
        bool initConst = false;
        Token initAt = cur();
        if (accept(Tok::Eq)) {
            if (names.size() != 1)
                error("Only one variable can be initialised");
            Expr *value = expression();
            init = coerce(value, t, initAt);
            // Both forms are tested because conversion can hide a constant: in X: Double = 1 the
            // raw value is a ConstInt while the converted node is an IntToFloat.
            for (Expr *x : {value, init}) // a constant, or a set constructor of constants
                initConst = initConst || dynamic_cast<ConstInt *>(x) || dynamic_cast<ConstFloat *>(x) ||
                            dynamic_cast<ConstValue *>(x);
        }
        for (auto &[n, at] : names) {
            Symbol s;
            s.kind = Symbol::Var;
            s.type = t;
            // Level 0 marks a global, whose slot is an index into the program's tables; a local
            // records the level of its routine along with its frame slot.
            s.level = global ? 0 : curLevel();
            s.slot = allocVar(t, global);
            if (global)
                prog.globalNames[static_cast<size_t>(s.slot)] = n;
            declare(n, s, at);
            if (init && !global) { // a local: assigned on entry, before the routine's statements
                localInits.push_back(assignTo(varNode(s, at), init, initAt, initAt));
                continue;
            }
            if (init) {
                // initialised globals get their value before the main block; the value must be constant
                if (!initConst)
                    errorAt(initAt, "Constant expression expected");
                // The value is computed now, with an empty context, and stored in globalInit. The
                // evaluation method must suit the type's representation, hence the three cases. An
                // exception during evaluation turns into a compile error at the initialiser.
                Value v;
                Ctx c;
                try {
                    if (t->inInt())
                        v = Value::ofInt(init->evalInt(c));
                    else if (t->k == TK::Float)
                        v = Value::ofFloat(init->evalFloat(c));
                    else
                        v = init->eval(c);
                } catch (...) {
                    errorAt(initAt, "Constant expression expected");
                }
                prog.globalInit.push_back({s.slot, v});
            }
        }
        expect(Tok::Semi);
    }
}

// Registers the routine straight away, before its body is known, so calls can refer to it. The key
// is the lowered name, and index equals the position in prog.routines, so that list must not be
// reordered.
Routine *Compiler::newRoutine(const std::string &name)
{
    auto r = std::make_unique<Routine>();
    r->name = name;
    r->key = name;
    for (char &ch : r->key)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    r->index = static_cast<int>(prog.routines.size());
    // Slots 0 and 1 are reserved with no type yet, so the next slot appended is number 2.
    r->slotTypes = {nullptr, nullptr};
    Routine *x = r.get();
    prog.routines.push_back(std::move(r));
    return x;
}

void Compiler::finishRoutineLayout(Routine *r)
{
    r->frameSize = static_cast<int>(r->slotTypes.size());
    r->initKinds.assign(r->slotTypes.size(), 0);
    for (size_t i = 0; i < r->slotTypes.size(); ++i) {
        const Type *t = r->slotTypes[i];
        if (!t)
            continue;
        if (t->inInt())
            r->initKinds[i] = 1;
        else if (t->k == TK::Float)
            r->initKinds[i] = 2;
        else if (t->k == TK::Str)
            r->initKinds[i] = 3;
        else
            r->initKinds[i] = 4;
    }
    r->scalarFrame = true;
    r->slotTags.assign(r->slotTypes.size(), Tag::Empty);
    for (size_t i = 1; i < r->slotTypes.size(); ++i) {
        const Type *t = r->slotTypes[i];
        if (!t) {
            if (i != 1) // a var parameter: its owner slot keeps an object alive
                r->scalarFrame = false;
            continue;
        }
        if (t->isManaged())
            r->scalarFrame = false;
        r->slotTags[i] = t->k == TK::Float ? Tag::Float : Tag::Int;
    }
    r->scalarLocals.clear();
    for (int i = 1; i < r->frameSize; ++i)
        if (std::find(r->paramSlot.begin(), r->paramSlot.end(), i) == r->paramSlot.end())
            r->scalarLocals.push_back(i);
}

// params -> '(' [param {';' param}] ')'; param -> [VAR|CONST|OUT] ident {',' ident} [':' type] ['=' const]
void Compiler::parseParams(Signature &sig)
{
    if (!accept(Tok::LParen))
        return;
    if (accept(Tok::RParen))
        return;
    do {
        ParamMode mode = ParamMode::Value;
        if (accept(Tok::KVar))
            mode = ParamMode::Var;
        else if (accept(Tok::KConst))
            mode = ParamMode::Const;
        else if (isIdent("out") && peekTok().kind == Tok::Ident) {
            next();
            mode = ParamMode::Out;
        }
        std::vector<std::string> names;
        do {
            ident();
            names.push_back(lastLower);
        } while (accept(Tok::Comma));
        // A parameter without a type is a Variant.
        Type *t = tVariant;
        if (accept(Tok::Colon)) {
            // Handled here instead of in parseType(), because "array of X" means an open array in
            // a parameter list but a dynamic array elsewhere. OF must follow directly, so an array
            // with bounds has to be passed through a named type.
            if (accept(Tok::KArray)) {
                expect(Tok::KOf);
                if (accept(Tok::KConst))
                    t = tConstArr;
                else
                    t = arrayOf(parseType(), TK::OpenArr);
            } else {
                t = parseType();
            }
        }
        // One prototype serves the whole name list: in A, B: Integer = 1 both parameters get the
        // same type, mode and default.
        Param proto{std::string(), t, mode};
        if (accept(Tok::Eq)) {
            // The default keeps its own type in defaultType and is not converted to the
            // parameter's type at this point.
            proto.defaultValue = constExpr(&proto.defaultType);
            proto.hasDefault = true;
        }
        for (auto &n : names) {
            proto.name = n;
            sig.params.push_back(proto);
        }
    } while (accept(Tok::Semi));
    expect(Tok::RParen);
}

// Used for procedural types as well, so it stops right after the result type and leaves a
// following "of object" to the caller.
Signature Compiler::parseSignature(bool isFunction, bool)
{
    Signature sig;
    parseParams(sig);
    if (isFunction) {
        expect(Tok::Colon);
        sig.result = parseType();
    } else if (is(Tok::Colon)) {
        error("Procedure cannot have a result type");
    }
    return sig;
}

} // namespace kivo::script
