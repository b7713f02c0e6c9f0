// The compiler's private state, shared by its declaration, expression and statement parts.
#pragma once

#include "script/engine/compiler.h"
#include "script/engine/library.h"
#include "script/engine/sets.h"
#include "script/engine/statements.h"
#include "script/engine/wide.h"

#include <unordered_map>
#include <unordered_set>

namespace kivo::script {

struct CompileError
{
    Token at;
    std::string text;
};

struct Symbol
{
    enum Kind { Var, Const, TypeName, Routines, Intrinsic } kind = Var;
    Type *type = nullptr;
    // Var
    int level = 0; // 0: global
    int slot = 0;
    bool isRef = false;
    // Const
    Value value;
    // Routines (overloads)
    std::vector<Routine *> routines;
    int intrinsic = 0;
};

enum Intr {
    INone,
    ILength,
    ISetLength,
    IHigh,
    ILow,
    IInc,
    IDec,
    IOrd,
    IChr,
    ISucc,
    IPred,
    IAbs,
    ISqr,
    IAssigned,
    IExit,
    IBreak,
    IContinue,
    IInclude,
    IExclude,
    ISizeOf,
    IRandom,
    ICopy,
    IFreeAndNil,
    IStr
};

struct Scope
{
    std::unordered_map<std::string, Symbol> syms;
    Routine *routine = nullptr; // null: global scope
    int level = 0;
    ClassInfo *selfClass = nullptr;
    int selfSlot = -1;
};

class Compiler
{
public:
    Compiler(CompileInput &in, Program &p) : in(in), prog(p), tv(&in.lexed.tokens) {}
    void compileAll();
    std::vector<CompilerMessage> messages;
    void parseDeclarationOnly(const std::string &decl); // registration check

    CompileInput &in;
    Program &prog;
    std::vector<Token> *tv;
    size_t p = 0;
    std::vector<Scope> scopes;
    int depth = 0; // nesting guard
    int hiddenCounter = 0;

    // builtin types
    Type *tInt = nullptr, *tInt64 = nullptr, *tByte = nullptr, *tWord = nullptr, *tCardinal = nullptr,
         *tShortInt = nullptr, *tSmallInt = nullptr, *tBool = nullptr, *tChar = nullptr, *tFloat = nullptr,
         *tStr = nullptr, *tVariant = nullptr, *tVoid = nullptr, *tNil = nullptr, *tObject = nullptr,
         *tConstArr = nullptr, *tStrArr = nullptr, *tWStr = nullptr, *tWChar = nullptr;

    // ---- tokens
    const Token &cur() const { return (*tv)[p]; }
    const Token &peekTok(size_t k = 1) const { return (*tv)[std::min(p + k, tv->size() - 1)]; }
    bool is(Tok k) const { return (*tv)[p].kind == k; }
    bool isIdent(const char *word) const { return (*tv)[p].kind == Tok::Ident && (*tv)[p].text == word; }
    bool accept(Tok k)
    {
        if (is(k)) {
            next();
            return true;
        }
        return false;
    }
    void next()
    {
        if (p + 1 < tv->size())
            ++p;
    }
    void expect(Tok k);
    std::string ident(); // returns original spelling; lower-case in lastIdent
    std::string lastLower;
    [[noreturn]] void error(const std::string &text);
    [[noreturn]] void errorAt(const Token &t, const std::string &text);
    void warn(const Token &t, const std::string &text,
              CompilerMessage::Kind k = CompilerMessage::Kind::Warning);
    Pos posOf(const Token &t) const { return Pos{t.file, t.row, t.col}; }
    struct DepthGuard
    {
        Compiler &c;
        explicit DepthGuard(Compiler &x) : c(x)
        {
            if (++c.depth > 200)
                c.error("Program nested too deeply");
        }
        ~DepthGuard() { --c.depth; }
    };

    // ---- types and symbols
    Type *newType(TK k, std::string name = {});
    Type *makeInt(const char *name, int bits, bool sign);
    void setupBuiltins();
    Symbol *lookup(const std::string &lname, int *scopeIndex = nullptr);
    // Library routines are registered when a name is first looked up in the global scope: a
    // script pays only for the routines it uses.
    void registerLibraryName(const std::string &lname);
    void registrationError(const CompileError &e, const std::string &what); // a message for a registered text
    std::unordered_set<std::string> libraryNamesDone;
    bool libraryOnly = false; // registering a library declaration: only the global scope is seen
    void declare(const std::string &lname, Symbol s, const Token &at);
    Type *parseType(const std::string &name = {});
    Type *typeByName(const std::string &lname);
    Type *arrayOf(Type *elem, TK k);
    bool sameType(const Type *a, const Type *b) const;
    Type *inferSetType(Expr *sb, const Token &at);           // the type of a set constructor with no context
    bool elemMatches(const Type *e, const Type *elem) const; // x in s: x fits the set's base
    int wideCost(Routine *r, const std::vector<Expr *> &args) const; // String/WideString conversions
    std::string typeName(const Type *t) const;

    // ---- declarations
    void parseProgram();
    void parseDeclarations(bool global);
    void parseConstSection();
    void parseTypeSection();
    void parseVarSection(bool global);
    int allocVar(Type *t, bool global);
    void parseRoutine(bool isFunction, bool global, ClassInfo *methodOf = nullptr);
    Signature parseSignature(bool isFunction, bool allowNoParens = true);
    void parseParams(Signature &sig);
    ClassInfo *parseClassType(const std::string &name, Type *t);
    void declareNativeClass(const NativeClass &nc);
    void registerNativeClass(const NativeClass &nc);
    void registerNativeFunction(const std::string &decl, const NativeFunction &fn, Builtin builtin);
    Routine *newRoutine(const std::string &name);
    void finishRoutineLayout(Routine *r);
    Value constExpr(Type **type);
    Value typedConst(Type *t);

    // ---- expressions
    Expr *expression();
    Expr *simpleExpression();
    Expr *term();
    Expr *factor();
    Expr *designator();
    Expr *identifierExpr(const Token &at, bool allowAssignTarget);
    Expr *selectors(Expr *e);
    Expr *binary(Op op, Expr *l, Expr *r, const Token &at);
    Expr *coerce(Expr *e, Type *t, const Token &at);
    bool assignable(Expr *e, Type *t);
    Expr *varNode(const Symbol &s, const Token &at);
    Expr *callRoutine(std::vector<Routine *> &overloads, const Token &at, Expr *self, bool hasParens);
    static bool isExceptionClass(const ClassInfo *ci);
    std::vector<Expr *> parseArgs(bool hasParens);
    Expr *buildCall(Routine *r, std::vector<Expr *> &args, const Token &at, Expr *self);
    bool bindArgs(Routine *r, std::vector<Expr *> &args, std::vector<ArgBind> &out, const Token &at,
                  bool dry);
    Expr *intrinsic(int id, const Token &at);
    Expr *setOrArray(const Token &at, Type *want);
    Expr *routineRef(const Token &at); // the routine named at the current token as a procedural value
    bool isRoutineName();              // the current token names a routine and nothing follows it
    Expr *memberAccess(Expr *obj, const Token &at);
    Expr *classMember(Expr *obj, const std::string &n, const Token &mt);
    Expr *createNode(Type *t, const Token &at);
    Expr *makeConst(const Value &v, Type *t, const Token &at);
    Expr *withLookup(const std::string &lname, const Token &at);
    template<class T, class... A> T *mk(const Token &at, A &&...a)
    {
        T *n = prog.make<T>(std::forward<A>(a)...);
        n->pos = posOf(at);
        return n;
    }

    // ---- statements
    Stmt *statement();
    Block *statementList(Tok end1, Tok end2 = Tok::End, Tok end3 = Tok::End);
    Stmt *compound();
    Stmt *assignment(Expr *lhs, const Token &at);
    Stmt *assignTo(Expr *lhs, Expr *rhs, const Token &at, const Token &vt);
    Stmt *ifStatement();
    Stmt *whileStatement();
    Stmt *repeatStatement();
    Stmt *forStatement();
    Stmt *forInStatement(Expr *var, const Token &at);
    Stmt *caseStatement();
    Stmt *tryStatement();
    Stmt *raiseStatement();
    Stmt *withStatement();

    // current routine context
    Routine *curRoutine() const { return scopes.back().routine; }
    int curLevel() const { return scopes.back().level; }
    int loopDepth = 0;
    std::vector<Stmt *> localInits; // initialised local variables of the routine being compiled
    struct WithEntry
    {
        Expr *subject; // reads the hidden slot
        Type *type;
    };
    std::vector<WithEntry> withs;
};

// Replaces an expression of constant operands by its constant value.
Expr *fold(Compiler &c, Expr *e, Expr *l, Expr *r, const Token &at);

} // namespace kivo::script
