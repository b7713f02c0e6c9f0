// The compiled form of a script: types, routines, class descriptions and the execution context.
#pragma once

#include "script/engine/scriptengine.h"
#include "script/engine/value.h"

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace kivo::script {

struct Ctx;
struct Stmt;
struct Expr;
struct Routine;

enum class TK : uint8_t {
    Void,
    Int,
    Bool,
    Char,
    Enum,
    Float,
    Str,
    Variant,
    StaticArr,
    DynArr,
    OpenArr,
    ConstArr,
    Record,
    Class,
    Set,
    Proc,
    Nil,
    ClassRef,
    WStr
};

struct Type;

struct Field
{
    std::string name; // lower case
    Type *type;
};

enum class ParamMode : uint8_t { Value, Const, Var, Out };

struct Param
{
    std::string name;
    Type *type;
    ParamMode mode = ParamMode::Value;
    bool hasDefault = false; // default value for a missing argument
    Value defaultValue;
    Type *defaultType = nullptr;
    bool isRef() const { return mode == ParamMode::Var || mode == ParamMode::Out; }
};

struct Signature
{
    std::vector<Param> params;
    Type *result = nullptr; // null: procedure
    bool ofObject = false;
};

struct Type
{
    TK k = TK::Void;
    std::string name;
    int bits = 64; // integers: 8, 16, 32, 64
    bool isSigned = true;
    int64_t lo = 0, hi = 0; // enumerations, static array bounds, subranges
    Type *elem = nullptr;   // arrays, sets
    std::vector<Field> fields;
    std::vector<std::string> enumNames;
    ClassInfo *cls = nullptr; // classes, class references
    Signature sig;            // procedural types
    bool isOrdinal() const { return k == TK::Int || k == TK::Bool || k == TK::Char || k == TK::Enum; }
    bool isNumeric() const { return k == TK::Int || k == TK::Float; }
    // Sets of ordinals within 0..63 are Int bit masks; larger ones (up to 0..255) are SetObj values.
    bool isBigSet() const { return k == TK::Set && bits > 64; }
    bool inInt() const { return isOrdinal() || (k == TK::Set && bits <= 64); } // held in Value::i
    bool isWideChar() const { return k == TK::Char && hi > 255; }
    bool isManaged() const { return !inInt() && k != TK::Float; }
};

// A routine of the script or a native one.
using Builtin = Value (*)(Ctx &c, Value *args, int n);

struct Routine
{
    std::string name; // as declared
    std::string key;  // lower case
    Signature sig;
    int level = 1;     // 1: global routine
    int frameSize = 2; // slot 0: static link, slot 1: result
    std::vector<int> paramSlot;
    int selfSlot = -1;
    std::vector<Type *> slotTypes;  // for initialising the frame
    std::vector<uint8_t> initKinds; // 0 empty, 1 integer, 2 float, 3 string, 4 by type
    // Every slot holds a plain number (no strings, objects, variants or var parameters): the
    // frame is set up from slotTags and needs no clean-up when the routine returns.
    bool scalarFrame = false;
    std::vector<Tag> slotTags;
    std::vector<int> scalarLocals; // the slots of such a frame that no parameter fills
    Stmt *body = nullptr;
    bool defined = false; // body seen (false for forward declarations)
    bool isNative = false;
    bool anyThread = false;     // native code of the engine's own library: runs on any thread
    bool isClassMethod = false; // class procedure/function: no instance, Self is the class
    NativeFunction native;
    Builtin builtin = nullptr;
    NativeMethod method; // native class method
    ClassInfo *owner = nullptr;
    int index = -1;
    int row = 0, col = 0, file = 0;
    // external 'name@library' calls
    std::string extName, extLib;
    bool isExternal = false;
};

struct PropertyInfo
{
    std::string name;
    Type *type = nullptr;
    std::vector<Param> index;
    NativeGetter get;
    NativeSetter set;
    bool anyThread = false; // a property of the engine's own library classes
    // script class properties: field or routine
    int readField = -1, writeField = -1;
    Routine *readFn = nullptr, *writeFn = nullptr;
};

struct ClassInfo
{
    std::string name;
    ClassInfo *parent = nullptr;
    Type *type = nullptr;
    bool native = true;
    bool library = false;      // one of the engine's own classes: its native code runs on any thread
    std::vector<Field> fields; // script classes (including inherited)
    std::unordered_map<std::string, std::vector<Routine *>> methods;
    std::unordered_map<std::string, PropertyInfo *> props;
    PropertyInfo *defaultProp = nullptr;
    Routine *constructorFn = nullptr; // native factory or script constructor
    NativeFactory factory;
    bool inheritsFrom(const ClassInfo *o) const
    {
        for (const ClassInfo *c = this; c; c = c->parent)
            if (c == o)
                return true;
        return false;
    }
    Routine *findMethod(const std::string &n) const
    {
        for (const ClassInfo *c = this; c; c = c->parent) {
            auto it = c->methods.find(n);
            if (it != c->methods.end() && !it->second.empty())
                return it->second.front();
        }
        return nullptr;
    }
    PropertyInfo *findProp(const std::string &n) const
    {
        for (const ClassInfo *c = this; c; c = c->parent) {
            auto it = c->props.find(n);
            if (it != c->props.end())
                return it->second;
        }
        return nullptr;
    }
    PropertyInfo *findDefault() const
    {
        for (const ClassInfo *c = this; c; c = c->parent)
            if (c->defaultProp)
                return c->defaultProp;
        return nullptr;
    }
};

struct Node
{
    virtual ~Node() = default;
};

struct Program
{
    std::vector<std::unique_ptr<Node>> nodes;
    std::vector<std::unique_ptr<Type>> types;
    std::vector<std::unique_ptr<Routine>> routines;
    std::vector<std::unique_ptr<ClassInfo>> classes;
    std::vector<std::unique_ptr<PropertyInfo>> props;
    std::vector<Type *> globalTypes;
    std::vector<std::string> globalNames;                // lower case
    std::unordered_map<std::string, Routine *> callable; // global script routines by lower-case name
    std::vector<std::string> files;
    std::unordered_map<std::string, ClassInfo *> classByName; // lower case
    std::vector<std::pair<int, Value>> globalInit;            // initialised global variables
    ClassInfo *exceptionClass = nullptr;
    Stmt *main = nullptr;
    template<class T, class... A> T *make(A &&...a)
    {
        auto p = std::make_unique<T>(std::forward<A>(a)...);
        T *r = p.get();
        nodes.push_back(std::move(p));
        return r;
    }
};

enum class Flow : uint8_t { Normal, Break, Continue, Exit };

struct Ctx
{
    Value *stack = nullptr;
    Value *stackEnd = nullptr;
    Value *fp = nullptr;
    Value *sp = nullptr;
    Value *globals = nullptr;
    uint64_t steps = 0;
    uint64_t stepLimit = UINT64_MAX;
    // The next step count at which the run looks at the limit and at `interrupted`: the limit,
    // or sooner, so an interrupt from another thread is seen within InterruptPollSteps steps while
    // the hot path compares two plain counters.
    uint64_t stepCheck = UINT64_MAX;
    static constexpr uint64_t InterruptPollSteps = 1u << 16;
    std::atomic<bool> interrupted{false};
    NativeDispatcher *dispatcher = nullptr; // where host code runs (null: in place)
    const char *nativeLimit = nullptr;      // lowest native stack address allowed
    Program *prog = nullptr;
    EngineState *engine = nullptr;
    std::vector<ScriptError> excStack;        // exceptions being handled (innermost last)
    std::vector<ObjObj *> *objects = nullptr; // script objects alive
    size_t globalCount = 0;
    std::vector<int> argGlobals; // during a native call: global slot of each var argument, or -1
    uint64_t randomState = 0x853c49e6748fea9bULL;
    bool fileAccess = true; // the host lets scripts use files
    // The exception of a script routine called from host code during a native call: raised again
    // when that native call fails, so that the script's handlers see its class and object.
    std::optional<ScriptError> hostCallError;
    // The class each host object was made as, so that one handed back by the host (a list's
    // Objects[], a host function typed TObject) reports its own class again. Expired entries are
    // dropped as the table grows; cleared when the program is unloaded.
    struct HostClass
    {
        std::weak_ptr<NativeObject> object;
        const ClassInfo *cls = nullptr;
    };
    std::unordered_map<const NativeObject *, HostClass> hostClasses;
    size_t hostClassesPruned = 64;
};

// Host objects: remembers the class an object was made as, and gives it back to a handle whose
// declared class is wider.
void rememberHostClass(Ctx &c, const std::shared_ptr<NativeObject> &obj, const ClassInfo *cls);
void restoreHostClass(Ctx &c, Value &v);

[[noreturn]] void rtError(const std::string &msg, int file, int row, int col, const char *cls = "Exception");
[[noreturn]] void fatalError(const std::string &msg);
// Called when the step count reaches Ctx::stepCheck: ends the run when it was interrupted or
// went over its limit, else sets the next check.
void stepCheckpoint(Ctx &c);

// Value helpers shared by the compiler, the nodes and the library.
void initSlot(Value &v, const Type *t);
Value cloneValue(const Value &v, const Type *t);
inline int64_t truncInt(int64_t v, const Type *t)
{
    switch (t->bits) {
    case 8:
        return t->isSigned ? static_cast<int64_t>(static_cast<int8_t>(v))
                           : static_cast<int64_t>(static_cast<uint8_t>(v));
    case 16:
        return t->isSigned ? static_cast<int64_t>(static_cast<int16_t>(v))
                           : static_cast<int64_t>(static_cast<uint16_t>(v));
    case 32:
        return t->isSigned ? static_cast<int64_t>(static_cast<int32_t>(v))
                           : static_cast<int64_t>(static_cast<uint32_t>(v));
    default:
        return v;
    }
}
std::string valueToString(const Value &v);
// UTF-8 <-> UTF-16: invalid bytes and lone surrogates become U+FFFD.
std::u16string utf8ToUtf16(const std::string &s);
// UTF8Decode's reading, the one the client's text display uses: well-formed 2-, 3- and 4-byte
// forms decode to their bits (overlong forms and encoded surrogates included); every other byte
// of 0x80 or more stands for its Windows-1252 character, so Latin text keeps its letters.
std::u16string utf8ToUtf16Lenient(const std::string &s);
std::string utf16ToUtf8(const std::u16string &s);
std::string unitToUtf8(int64_t unit); // one WideChar as UTF-8
Variant toVariant(const Value &v, const Type *t);
// Whether two host values hold the same object (script objects included); nil equals empty.
bool sameObject(const Variant &a, const Variant &b);
Value fromVariant(const Variant &v, const Type *t);
Value variantToType(const Value &v, const Type *t, int file, int row, int col);
std::string floatToStr(double d);
bool strToInt64(const std::string &s, int64_t &out);
// Runs a script routine with arguments already converted to its parameter types.
Value invokeRoutine(Ctx &c, Routine *rt, const std::vector<Value> &args, Value *self);

} // namespace kivo::script
