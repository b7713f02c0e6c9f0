// Compiler: routines, classes, host registrations and the compile entry point.
#include "script/engine/compiler_impl.h"

#include <algorithm>
#include <cctype>

namespace kivo::script {

// routine -> ident ['.' ident] params [':' type] ';' {directive ';'} [declarations compound ';']
void Compiler::parseRoutine(bool isFunction, bool global, ClassInfo *)
{
    // The caller has already consumed PROCEDURE or FUNCTION, so the current token is the name.
    // `at` keeps its position for later errors, and lastLower must be copied at once because the
    // next ident() overwrites it.
    Token at = cur();
    std::string name = ident();
    std::string lname = lastLower;
    ClassInfo *cls = nullptr;
    Routine *declared = nullptr;
    if (accept(Tok::Dot)) {
        Type *ct = typeByName(lname);
        // Only script classes take bodies here; a host class gets its methods from
        // registerNativeClass. The next line dereferences ct, so this relies on errorAt leaving by
        // exception.
        if (!ct || ct->k != TK::Class || !ct->cls || ct->cls->native)
            errorAt(at, "Unknown class '" + name + "'");
        cls = ct->cls;
        Token mt = cur();
        name = ident();
        lname = lastLower;
        auto it = cls->methods.find(lname);
        if (it == cls->methods.end() || it->second.empty())
            errorAt(mt, "Method '" + name + "' is not declared in " + cls->name);
        // Overloads are filled in declaration order: the first one without a body gets this one,
        // whatever its parameters. Setting `defined` further down is what moves the next body on
        // to the next overload.
        for (Routine *r : it->second)
            if (!r->defined) {
                declared = r;
                break;
            }
        if (!declared)
            errorAt(mt, "Method '" + name + "' is already defined");
    }
    Signature sig = parseSignature(isFunction);
    expect(Tok::Semi);
    bool isForward = false;
    std::string external;
    // Only forward and external change anything. The other directives are accepted and dropped,
    // and the first token that is no directive ends the loop.
    for (;;) {
        if (isIdent("forward")) {
            isForward = true;
        } else if (isIdent("external")) {
            next();
            if (!is(Tok::String))
                error("External name expected");
            external = cur().text;
        } else if (isIdent("overload") || isIdent("stdcall") || isIdent("cdecl") || isIdent("register") ||
                   isIdent("pascal") || isIdent("safecall") || isIdent("inline") || isIdent("virtual") ||
                   isIdent("override")) {
        } else
            break;
        // One step serves all branches: it passes the directive word, or for external the name
        // string, as that branch has already moved past its own word.
        next();
        expect(Tok::Semi);
    }
    Routine *r = declared;
    if (!r) {
        // Only the innermost scope is searched, so a script routine named like a library routine
        // gets its own symbol there and hides the outer one instead of joining its overloads.
        Symbol *existing = scopes.back().syms.count(lname) ? &scopes.back().syms[lname] : nullptr;
        if (existing && existing->kind == Symbol::Routines) {
            // A header completes an earlier forward when the parameter counts are equal; types are
            // not compared. With F(a) and F(a, b) both forward, a body with two parameters
            // completes the second. Without a match it becomes a new overload.
            for (Routine *x : existing->routines)
                if (!x->defined && !x->isNative && !x->isExternal &&
                    x->sig.params.size() == sig.params.size())
                    r = x;
            if (!r) {
                r = newRoutine(name);
                existing->routines.push_back(r); // overload
            }
        } else {
            r = newRoutine(name);
            Symbol s;
            s.kind = Symbol::Routines;
            s.routines.push_back(r);
            declare(lname, s, at);
        }
        // This also runs when a forward is completed, so the signature and position of the later
        // header replace those of the forward.
        r->sig = sig;
        r->level = curLevel() + 1;
        r->file = at.file;
        r->row = at.row;
        r->col = at.col;
        // The first routine of a name keeps the entry; later overloads are not entered here.
        if (global && !prog.callable.count(lname))
            prog.callable[lname] = r;
    } else {
        // A method body may leave out the parameter list and then takes over the whole declared
        // signature, result type included. For a method declared with two parameters, a body
        // header with none or two passes and one with a single parameter is an error.
        if (declared->sig.params.size() != sig.params.size() && !sig.params.empty())
            errorAt(at, "Declaration of '" + name + "' differs from previous declaration");
        if (sig.params.empty())
            sig = declared->sig;
        r->sig = sig;
    }
    // `defined` stays false here, which is how the later header with the body finds this routine
    // again.
    if (isForward)
        return;
    if (!external.empty()) {
        auto atSign = external.find('@');
        r->isExternal = true;
        r->extName = external.substr(0, atSign);
        r->extLib = atSign == std::string::npos ? std::string() : external.substr(atSign + 1);
        if (r->extLib.empty())
            errorAt(at, "External routines are written 'name@library'");
        if (!in.externalCalls)
            errorAt(at, "External routines are disabled in this host");
        // extLib keeps the library as the script wrote it, while the path from the resolver is
        // used only for loading. Without a resolver the written name is loaded as it is.
        std::string library = r->extLib;
        if (in.libraryResolver && !library.empty()) {
            std::optional<std::string> allowed = in.libraryResolver(library);
            if (!allowed)
                errorAt(at, "Library '" + library + "' is not in a place external routines may load from");
            library = allowed.value_or(std::string());
        }
        std::string why;
        // The routine is bound during compilation, so one that cannot be bound is a compile error
        // with the reason from `why` and not a failure at the first call.
        r->native = externalFunction(library, r->extName, r->sig, &why);
        if (!r->native)
            errorAt(at, why);
        r->defined = true;
        return;
    }
    // body
    Scope sc;
    sc.routine = r;
    sc.level = r->level;
    sc.selfClass = cls ? cls : r->owner;
    scopes.push_back(std::move(sc));
    // Slot 1 belongs to the result and stays reserved, with a null type, in a procedure as well.
    // The symbol "result" exists only when there is a result type.
    r->slotTypes = {nullptr, r->sig.result};
    if (r->sig.result) {
        Symbol s;
        s.kind = Symbol::Var;
        s.type = r->sig.result;
        s.level = r->level;
        s.slot = 1;
        scopes.back().syms["result"] = s;
    }
    if (scopes.back().selfClass) {
        Type *selfType = scopes.back().selfClass->type;
        if (r->isClassMethod) { // Self is the class itself
            selfType = newType(TK::ClassRef, "class of " + selfType->name);
            selfType->cls = scopes.back().selfClass;
        }
        // Self gets its slot before the parameters. Its symbol and both selfSlot fields must name
        // the same slot.
        r->selfSlot = allocVar(selfType, false);
        scopes.back().selfSlot = r->selfSlot;
        Symbol s;
        s.kind = Symbol::Var;
        s.type = selfType;
        s.level = r->level;
        s.slot = r->selfSlot;
        scopes.back().syms["self"] = s;
    }
    r->paramSlot.clear();
    for (const Param &pm : r->sig.params) {
        Symbol s;
        s.kind = Symbol::Var;
        s.type = pm.type;
        s.level = r->level;
        // A by-reference parameter takes two untyped slots where a value takes one. The symbol and
        // paramSlot name the first of them, so later parameters cannot be located by counting from
        // their position in the list.
        if (pm.isRef()) {
            s.slot = allocVar(nullptr, false);
            allocVar(nullptr, false);
            s.isRef = true;
        } else {
            s.slot = allocVar(pm.type, false);
        }
        r->paramSlot.push_back(s.slot);
        // "result" and "self" are already in this scope when they apply, so a parameter with one
        // of those names is refused here too, besides two parameters with the same name.
        if (scopes.back().syms.count(pm.name))
            errorAt(at, "Duplicate identifier '" + pm.name + "'");
        scopes.back().syms[pm.name] = s;
    }
    r->defined = true; // recursion and nested calls may refer to it now
    // Declarations may contain nested routines, which come back through this method. The enclosing
    // routine's pending initialisers are set aside so that they do not end up in the nested body;
    // clear() is needed because a moved-from vector has no guaranteed content.
    std::vector<Stmt *> outerInits = std::move(localInits);
    localInits.clear();
    parseDeclarations(false);
    std::vector<Stmt *> inits = std::move(localInits);
    localInits = std::move(outerInits);
    if (!is(Tok::KBegin))
        error(std::string("'BEGIN' expected but ") + tokName(cur().kind) + " found");
    r->body = compound();
    // The initialisers must run before the first statement, so the body becomes the last entry of
    // a new block. Two initialisers give a list of three statements: both of them, then the
    // original body.
    if (!inits.empty()) {
        auto *b = prog.make<Block>();
        b->pos = r->body->pos;
        b->list = std::move(inits);
        b->list.push_back(r->body);
        r->body = b;
    }
    expect(Tok::Semi);
    finishRoutineLayout(r);
    scopes.pop_back();
}

// class -> CLASS ['(' parent ')'] { visibility | fields ';' | method ';' | property ';' } END
ClassInfo *Compiler::parseClassType(const std::string &name, Type *t)
{
    // A type that already carries a ClassInfo is filled in place, so pointers taken to it earlier
    // stay valid.
    ClassInfo *ci = t->cls;
    if (!ci) {
        ci = new ClassInfo;
        prog.classes.emplace_back(ci);
        t->cls = ci;
    }
    ci->name = name;
    ci->native = false;
    ci->type = t;
    ci->parent = tObject->cls;
    t->name = name;
    prog.classByName[lowerStr(name)] = ci;
    if (accept(Tok::LParen)) {
        Token pt = cur();
        ident();
        Type *pty = typeByName(lastLower);
        if (!pty || pty->k != TK::Class)
            errorAt(pt, "Class type required");
        ci->parent = pty->cls;
        // Inherited fields come first and keep their indexes: with x and y in the parent, a new
        // field z gets index 2. Properties store field indexes, so inherited ones still fit. The
        // copy is made now, so the parent's fields have to be complete by this point.
        ci->fields = pty->cls->fields;
        expect(Tok::RParen);
    }
    if (is(Tok::Semi))
        return ci; // class(TParent); with no body
    while (!is(Tok::KEnd)) {
        if (is(Tok::End))
            error("'END' expected");
        // Visibility words are read and forgotten; nothing about them is stored with the members
        // that follow.
        if (accept(Tok::KPrivate) || accept(Tok::KProtected) || accept(Tok::KPublic) ||
            accept(Tok::KPublished))
            continue;
        bool classMethod = false;
        // The peek makes sure that CLASS starts a class method before it is consumed.
        if (is(Tok::KClass) && (peekTok().kind == Tok::KProcedure || peekTok().kind == Tok::KFunction)) {
            next();
            classMethod = true;
        }
        if (is(Tok::KProcedure) || is(Tok::KFunction) || is(Tok::KConstructor) || is(Tok::KDestructor)) {
            bool fn = is(Tok::KFunction);
            bool ctor = is(Tok::KConstructor);
            next();
            Token at = cur();
            std::string mname = ident();
            std::string ml = lastLower;
            Signature sig = parseSignature(fn);
            expect(Tok::Semi);
            // These directives are accepted for their syntax only; none of them is recorded in the
            // Routine.
            while (isIdent("virtual") || isIdent("override") || isIdent("abstract") || isIdent("overload") ||
                   isIdent("dynamic") || isIdent("reintroduce")) {
                next();
                expect(Tok::Semi);
            }
            // The routine has no body yet and `defined` is not set, so parseRoutine can pick it up
            // by name. Level and position are set here because parseRoutine sets them only for
            // routines that are not methods.
            Routine *r = newRoutine(mname);
            r->sig = sig;
            r->owner = ci;
            r->isClassMethod = classMethod;
            r->level = 1;
            r->file = at.file;
            r->row = at.row;
            r->col = at.col;
            ci->methods[ml].push_back(r);
            // With several constructors, the one declared last becomes constructorFn; all of them
            // remain in `methods`.
            if (ctor)
                ci->constructorFn = r;
            continue;
        }
        if (accept(Tok::KProperty)) {
            Token at = cur();
            std::string pname = ident();
            auto *pi = new PropertyInfo;
            prog.props.emplace_back(pi);
            pi->name = pname;
            // Index parameters come in groups that share a type: [a, b: Integer; c: string] gives
            // three entries, with a and b both Integer. CONST is accepted but each entry is still
            // passed by value.
            if (accept(Tok::LBracket)) {
                do {
                    accept(Tok::KConst);
                    std::vector<std::string> names;
                    do {
                        ident();
                        names.push_back(lastLower);
                    } while (accept(Tok::Comma));
                    expect(Tok::Colon);
                    Type *it = parseType();
                    for (auto &n : names)
                        pi->index.push_back({n, it, ParamMode::Value});
                } while (accept(Tok::Semi));
                expect(Tok::RBracket);
            }
            expect(Tok::Colon);
            pi->type = parseType();
            // Resolves the name after read or write. Fields are tried before methods, and both
            // must be declared above the property, since the class is read in a single pass.
            auto member = [&](bool write) {
                Token mt = cur();
                ident();
                for (size_t i = 0; i < ci->fields.size(); ++i)
                    if (ci->fields[i].name == lastLower) {
                        (write ? pi->writeField : pi->readField) = static_cast<int>(i);
                        return;
                    }
                Routine *m = ci->findMethod(lastLower);
                if (!m)
                    errorAt(mt, "Unknown field or method '" + mt.orig + "'");
                (write ? pi->writeFn : pi->readFn) = m;
            };
            if (isIdent("read")) {
                next();
                member(false);
            }
            if (isIdent("write")) {
                next();
                member(true);
            }
            expect(Tok::Semi);
            if (isIdent("default")) {
                next();
                expect(Tok::Semi);
                ci->defaultProp = pi;
            }
            ci->props[lowerStr(pname)] = pi;
            (void)at;
            continue;
        }
        std::vector<std::pair<std::string, Token>> names;
        do {
            Token ft = cur();
            ident();
            names.push_back({lastLower, ft});
        } while (accept(Tok::Comma));
        expect(Tok::Colon);
        Type *ft = parseType();
        for (auto &[n, tok] : names) {
            // The list holds inherited fields as well, so a field cannot reuse a parent's name.
            // Each name is added before the next is checked, so "x, x: Integer" fails at the
            // second x.
            for (auto &f : ci->fields)
                if (f.name == n)
                    errorAt(tok, "Duplicate identifier '" + n + "'");
            ci->fields.push_back({n, ft});
        }
        expect(Tok::Semi);
    }
    expect(Tok::KEnd);
    return ci;
}

// ---------------------------------------------------------------- host registrations

namespace {
// Points the compiler at the tokens of a registered declaration, so the ordinary parsing methods
// can read it, and puts the old token list and position back on leaving the scope, also when an
// error is thrown. The compiler holds a pointer to the `tokens` member meanwhile, so an object of
// this type must not be copied or moved.
struct TokenSwap
{
    Compiler &c;
    std::vector<Token> *savedTv;
    size_t savedP;
    std::vector<Token> tokens;
    TokenSwap(Compiler &x, const std::string &text) : c(x), savedTv(x.tv), savedP(x.p)
    {
        LexInput li;
        li.text = text;
        li.mainFile = "(registered)";
        LexResult lr = lex(li);
        // Throwing here skips the destructor, which does no harm because the compiler's token
        // pointer and position have not been changed yet. Only the first lexer error is passed on.
        if (!lr.errors.empty()) {
            Token t;
            t.row = lr.errors[0].row;
            t.col = lr.errors[0].col;
            throw CompileError{t, lr.errors[0].text};
        }
        tokens = std::move(lr.tokens);
        c.tv = &tokens;
        c.p = 0;
    }
    ~TokenSwap()
    {
        c.tv = savedTv;
        c.p = savedP;
    }
};
} // namespace

// Parses "function Name(params): Type;" of a registered routine.
void Compiler::registerNativeFunction(const std::string &decl, const NativeFunction &fn, Builtin builtin)
{
    TokenSwap swap(*this, decl);
    bool isFn = is(Tok::KFunction);
    if (!isFn && !is(Tok::KProcedure))
        error("'PROCEDURE' or 'FUNCTION' expected");
    next();
    Token at = cur();
    std::string name = ident();
    std::string lname = lastLower;
    Signature sig = parseSignature(isFn);
    // The closing semicolon is optional, but nothing may follow it.
    accept(Tok::Semi);
    if (!is(Tok::End))
        error("Unexpected text after the declaration");
    Routine *r = newRoutine(name);
    r->sig = sig;
    r->isNative = true;
    r->defined = true;
    r->native = fn;
    // Callers pass either a host function or a builtin, with the other one null. The overload
    // rules below tell library routines from host routines by this field.
    r->builtin = builtin;
    auto &syms = scopes[0].syms;
    auto it = syms.find(lname);
    if (it != syms.end() && it->second.kind == Symbol::Routines && builtin) {
        it->second.routines.push_back(r); // library overload
        return;
    }
    if (it != syms.end() && it->second.kind == Symbol::Routines && !builtin) {
        // host routines of one name and different parameter counts overload each other (writeln with
        // any number of arguments); a host routine replaces library routines and a host routine of the
        // same parameter count
        auto &rs = it->second.routines;
        // For example, host routines with one and then two parameters are both kept, and a second
        // one with one parameter replaces the first. As soon as the list holds a library routine,
        // the whole list is replaced at the end of this method.
        bool hostOnly =
            std::all_of(rs.begin(), rs.end(), [](Routine *x) { return x->isNative && !x->builtin; });
        if (hostOnly) {
            rs.erase(std::remove_if(rs.begin(), rs.end(),
                                    [&](Routine *x) { return x->sig.params.size() == sig.params.size(); }),
                     rs.end());
            rs.push_back(r);
            return;
        }
    }
    Symbol s;
    s.kind = Symbol::Routines;
    s.routines.push_back(r);
    syms[lname] = s; // later registrations replace earlier ones
}

void Compiler::declareNativeClass(const NativeClass &nc)
{
    std::string lname = lowerStr(nc.name_);
    auto *ci = new ClassInfo;
    prog.classes.emplace_back(ci);
    ci->name = nc.name_;
    ci->native = true;
    ci->library = nc.library_;
    Type *t = newType(TK::Class, nc.name_);
    t->cls = ci;
    ci->type = t;
    // A parent that is not declared yet, or is no class, falls back to TObject, so a host class
    // has to be declared after its parent.
    Type *parent = typeByName(lowerStr(nc.parent_.empty() ? "TObject" : nc.parent_));
    ci->parent = parent && parent->k == TK::Class ? parent->cls : tObject->cls;
    Symbol s;
    s.kind = Symbol::TypeName;
    s.type = t;
    scopes[0].syms[lname] = s;
    prog.classByName[lname] = ci;
}

void Compiler::registerNativeClass(const NativeClass &nc)
{
    // Needs declareNativeClass to have run for this class: for an unknown name the lookup would
    // insert a null entry, which the next line dereferences.
    ClassInfo *ci = prog.classByName[lowerStr(nc.name_)];
    Type *t = ci->type;
    for (const auto &m : nc.methods_) {
        TokenSwap swap(*this, m.declaration);
        bool isCtor = is(Tok::KConstructor);
        bool isFn = is(Tok::KFunction);
        if (!isFn && !isCtor && !is(Tok::KProcedure))
            error("'PROCEDURE', 'FUNCTION' or 'CONSTRUCTOR' expected");
        next();
        std::string name = ident();
        std::string ml = lastLower;
        Signature sig = parseSignature(isFn);
        accept(Tok::Semi);
        Routine *r = newRoutine(name);
        r->sig = sig;
        r->isNative = true;
        r->anyThread = ci->library;
        r->defined = true;
        r->owner = ci;
        // A host constructor is stored as a method that ignores its object argument and returns
        // what the factory makes, typed as this class. The factory is copied into the lambda, so
        // it does not depend on `m` staying alive. Without a factory the result is a null pointer
        // in a Variant.
        if (isCtor) {
            NativeFactory f = m.factory;
            r->method = [f](NativeObject *, NativeArgs &a) { return Variant(f ? f(a) : nullptr); };
            r->sig.result = t;
            ci->constructorFn = r;
        } else {
            r->method = m.fn;
        }
        ci->methods[ml].push_back(r);
    }
    for (const auto &pr : nc.properties_) {
        TokenSwap swap(*this, pr.declaration);
        expect(Tok::KProperty);
        std::string pname = ident();
        auto *pi = new PropertyInfo;
        prog.props.emplace_back(pi);
        pi->name = pname;
        if (accept(Tok::LBracket)) {
            do {
                accept(Tok::KConst);
                std::vector<std::string> names;
                do {
                    ident();
                    names.push_back(lastLower);
                } while (accept(Tok::Comma));
                expect(Tok::Colon);
                Type *it = parseType();
                for (auto &n : names)
                    pi->index.push_back({n, it, ParamMode::Value});
            } while (accept(Tok::Semi));
            expect(Tok::RBracket);
        }
        expect(Tok::Colon);
        pi->type = parseType();
        // The words read and write and the names after them are skipped: access goes through the
        // host's get and set callbacks assigned below, not through named members.
        while (isIdent("read") || isIdent("write")) {
            next();
            if (is(Tok::Ident))
                next();
        }
        accept(Tok::Semi);
        if (isIdent("default")) {
            next();
            ci->defaultProp = pi;
            accept(Tok::Semi);
        }
        pi->get = pr.get;
        pi->set = pr.set;
        pi->anyThread = ci->library;
        ci->props[lowerStr(pname)] = pi;
    }
}

namespace {
// The name in a routine declaration: the word after PROCEDURE or FUNCTION.
std::string routineName(const std::string &decl)
{
    // Scans the text without the lexer: "function Copy(s: string): string;" skips "function" and
    // the space and returns "Copy". Text with no second word gives an empty string.
    size_t i = 0;
    auto isWordChar = [&](size_t k) {
        // The bounds test ends every scan at the end of the text. The cast is needed because
        // isalnum is undefined for negative char values.
        return k < decl.size() && (std::isalnum(static_cast<unsigned char>(decl[k])) || decl[k] == '_');
    };
    while (i < decl.size() && !isWordChar(i))
        ++i;
    while (isWordChar(i)) // the keyword
        ++i;
    while (i < decl.size() && !isWordChar(i))
        ++i;
    size_t start = i;
    while (isWordChar(i))
        ++i;
    return decl.substr(start, i - start);
}

// Library routines by lower-case name, overloads in registration order; built once.
const std::unordered_map<std::string, std::vector<const LibraryRoutine *>> &libraryIndex()
{
    // The index stores pointers into the two tables, so their entries must stay in place once it
    // is built. For a name found in both, the overloads from libraryRoutines come first.
    static const auto index = [] {
        std::unordered_map<std::string, std::vector<const LibraryRoutine *>> m;
        for (const auto *table : {&libraryRoutines(), &wideLibraryRoutines()})
            for (const LibraryRoutine &lr : *table)
                m[lowerStr(routineName(lr.declaration))].push_back(&lr);
        return m;
    }();
    return index;
}
} // namespace

void Compiler::registrationError(const CompileError &e, const std::string &what)
{
    // The row and column count within the declaration text, not the script, which is why the text
    // of `what` is added to the message.
    CompilerMessage m;
    m.kind = CompilerMessage::Kind::Error;
    m.file = "(registered)";
    m.row = e.at.row;
    m.col = e.at.col;
    m.text = e.text + " in " + what;
    messages.push_back(std::move(m));
}

void Compiler::registerLibraryName(const std::string &name)
{
    const auto &index = libraryIndex();
    auto it = index.find(name);
    // `name` must be lower case, like the keys of the index. It is marked as done before the
    // overloads are registered, so a repeated call cannot add them twice; names that are not in
    // the library are not marked.
    if (it == index.end() || !libraryNamesDone.insert(name).second)
        return;
    // Registration parses declaration text: keep the parser's state of the script around it.
    std::string savedLower = lastLower;
    bool savedOnly = libraryOnly;
    libraryOnly = true;
    for (const LibraryRoutine *lr : it->second) {
        // Each overload has its own try, so a faulty declaration is reported and the others are
        // still registered.
        try {
            registerNativeFunction(lr->declaration, nullptr, lr->fn);
        } catch (CompileError &e) {
            registrationError(e, lr->declaration);
        }
    }
    // Restored to its earlier value and not simply cleared, so that a call made while the flag is
    // already set leaves it set.
    libraryOnly = savedOnly;
    lastLower = std::move(savedLower);
}

void Compiler::compileAll()
{
    setupBuiltins();
    // Turns an error in one registration into a message and lets the next ones run, so several
    // faulty declarations are reported together.
    auto guarded = [&](auto &&f, const std::string &what) {
        try {
            f();
        } catch (CompileError &e) {
            registrationError(e, what);
        }
    };
    // Host class names are all declared before any member is parsed, so members may mention
    // classes that come later in the list. Types are entered in between for the same reason.
    for (const NativeClass *nc : in.classes)
        declareNativeClass(*nc);
    // find() is used because operator[] would leave a null entry when no such class is registered.
    if (auto it = prog.classByName.find("exception"); it != prog.classByName.end())
        prog.exceptionClass = it->second;
    for (const auto &lt : libraryTypes())
        guarded(
            [&] {
                std::string name = lt.first;
                TokenSwap swap(*this, lt.second);
                Type *t = parseType(name);
                t->name = name;
                Symbol s;
                s.kind = Symbol::TypeName;
                s.type = t;
                scopes[0].syms[lowerStr(name)] = s;
            },
            std::string("type ") + lt.first);
    for (const auto &ht : in.types)
        guarded(
            [&] {
                const std::string &name = ht.first;
                TokenSwap swap(*this, ht.second);
                Type *t = parseType(name);
                Symbol s;
                s.kind = Symbol::TypeName;
                s.type = t;
                scopes[0].syms[lowerStr(name)] = s;
            },
            "type " + ht.first);
    for (const NativeClass *nc : in.classes)
        guarded([&] { registerNativeClass(*nc); }, "class " + nc->name_);
    if (in.wholeLibrary)
        for (const auto &entry : libraryIndex())
            registerLibraryName(entry.first);
    for (auto &n : in.natives) {
        // The library overloads are loaded first so that the name counts as done; loaded later,
        // they would be added to the host routine's overloads. The first host routine of a name
        // then replaces them, and for the second one this call does nothing, so the two can
        // overload each other.
        registerLibraryName(lowerStr(routineName(n.declaration))); // a host routine replaces them
        guarded([&] { registerNativeFunction(n.declaration, n.fn, nullptr); }, n.declaration);
    }
    for (auto &[name, v] : in.constants) {
        Symbol s;
        s.kind = Symbol::Const;
        s.type = tInt;
        // 2147483647 is still tInt, while 2147483648 becomes tInt64.
        if (v > INT32_MAX || v < INT32_MIN)
            s.type = tInt64;
        s.value = Value::ofInt(v);
        scopes[0].syms[lowerStr(name)] = s;
    }
    // Copied in the same order, so that a file index stored in a routine also fits the program's
    // own list.
    for (const std::string &f : in.lexed.files)
        prog.files.push_back(f);
    for (const LexMessage &e : in.lexed.errors) {
        CompilerMessage m;
        m.kind = CompilerMessage::Kind::Error;
        m.file = e.file < static_cast<int>(in.lexed.files.size())
                     ? in.lexed.files[static_cast<size_t>(e.file)]
                     : "";
        m.row = e.row;
        m.col = e.col;
        m.text = e.text;
        messages.push_back(std::move(m));
    }
    // Registration and lexer errors are all collected before this check. With any of them present
    // the script is not parsed, since its names or tokens may be incomplete.
    for (const CompilerMessage &m : messages)
        if (m.kind == CompilerMessage::Kind::Error)
            return;
    scopes.push_back(Scope{}); // the program's own scope may shadow library and host names
    // The first error in the script ends parsing, so at most one message is added here. Scopes
    // opened by the failing routine are not closed, which is harmless only because nothing parses
    // after this.
    try {
        parseProgram();
    } catch (CompileError &e) {
        CompilerMessage m;
        m.kind = CompilerMessage::Kind::Error;
        m.file = e.at.file < in.lexed.files.size() ? in.lexed.files[e.at.file] : "";
        m.row = e.at.row;
        m.col = e.at.col;
        m.text = e.text;
        messages.push_back(std::move(m));
    }
}

CompileOutput compileProgram(CompileInput &in)
{
    CompileOutput out;
    // The compiler fills this object through a reference. Moving the unique_ptr later changes only
    // the owner, so pointers into the program stay valid; on an error it is destroyed on return.
    auto prog = std::make_unique<Program>();
    Compiler c(in, *prog);
    c.compileAll();
    out.messages = std::move(c.messages);
    bool ok = true;
    for (const CompilerMessage &m : out.messages)
        if (m.kind == CompilerMessage::Kind::Error)
            ok = false;
    if (ok)
        out.program = std::move(prog);
    return out;
}

// Looks only at the first two tokens, the keyword and the name. Parameters and types are checked
// when registerNativeFunction parses the text, so a declaration accepted here can still fail then.
// `error` may be null.
bool checkDeclaration(const std::string &declaration, std::string *error)
{
    LexInput li;
    li.text = declaration;
    LexResult lr = lex(li);
    if (!lr.errors.empty()) {
        if (error)
            *error = lr.errors[0].text;
        return false;
    }
    const auto &t = lr.tokens;
    if (t.empty() || (t[0].kind != Tok::KFunction && t[0].kind != Tok::KProcedure)) {
        if (error)
            *error = "'PROCEDURE' or 'FUNCTION' expected";
        return false;
    }
    if (t.size() < 2 || t[1].kind != Tok::Ident) {
        if (error)
            *error = "Identifier expected";
        return false;
    }
    return true;
}

} // namespace kivo::script
