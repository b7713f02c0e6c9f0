// The Pascal script engine: compile a script text, run its main block, call its routines by name.
// This is the only header a host includes. The engine keeps no global state: every engine object
// is independent, and one engine may be driven from any thread as long as one call runs at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kivo::script {

class Engine;
struct EngineState;
class Compiler;

// A host object handed to scripts (a form, a control, a string list ...). The host derives from it;
// the engine keeps objects alive through shared pointers.
class NativeObject
{
public:
    virtual ~NativeObject() = default;
};

// A reference to a script routine bound to an object (an event handler assigned by the script).
struct ScriptCallable
{
    int routine = -1;
    std::shared_ptr<void> self; // engine-private object the method belongs to (may be empty)
    bool valid() const { return routine >= 0; }
};

// Where host code runs. A host that drives the engine from a thread other than the one its objects
// live on sets a dispatcher for that run or call: every host routine, host constructor and host
// property access of the script then goes through run(), which returns once fn has run wherever the
// host chose and passes on whatever fn threw. The engine's own library classes run in place.
class NativeDispatcher
{
public:
    virtual ~NativeDispatcher() = default;
    virtual void run(const std::function<void()> &fn) = 0;
};

// A value crossing the host boundary.
class Variant
{
public:
    enum class Kind { Empty, Bool, Int, Float, String, Object, Callable };

    Variant() = default;
    Variant(bool b) : kind_(Kind::Bool), i_(b ? 1 : 0) {}
    Variant(int v) : kind_(Kind::Int), i_(v) {}
    Variant(int64_t v) : kind_(Kind::Int), i_(v) {}
    Variant(double v) : kind_(Kind::Float), d_(v) {}
    Variant(std::string s) : kind_(Kind::String), s_(std::move(s)) {}
    Variant(const char *s) : kind_(Kind::String), s_(s) {}
    Variant(std::shared_ptr<NativeObject> o) : kind_(Kind::Object), obj_(std::move(o)) {}
    Variant(ScriptCallable c) : kind_(Kind::Callable), callable_(std::move(c)) {}

    Kind kind() const { return kind_; }
    bool isEmpty() const { return kind_ == Kind::Empty; }
    bool toBool() const;
    int64_t toInt() const;
    double toFloat() const;
    std::string toString() const;
    const std::shared_ptr<NativeObject> &toObject() const { return obj_; }
    const ScriptCallable &toCallable() const { return callable_; }

    bool operator==(const Variant &o) const;

private:
    Kind kind_ = Kind::Empty;
    int64_t i_ = 0;
    double d_ = 0;
    std::string s_;
    std::shared_ptr<NativeObject> obj_;
    ScriptCallable callable_;
};

struct CompilerMessage
{
    enum class Kind { Hint, Warning, Error };
    Kind kind = Kind::Error;
    std::string file;
    int row = 0;
    int col = 0;
    std::string text;
    // "[Error] file(row:col): text"
    std::string toString() const;
};

// Arguments of a native call; var and out parameters are written back from it after the call.
using NativeArgs = std::vector<Variant>;
using NativeFunction = std::function<Variant(NativeArgs &args)>;
using NativeMethod = std::function<Variant(NativeObject *self, NativeArgs &args)>;
using NativeGetter = std::function<Variant(NativeObject *self, NativeArgs &index)>;
using NativeSetter = std::function<void(NativeObject *self, NativeArgs &index, const Variant &value)>;
using NativeFactory = std::function<std::shared_ptr<NativeObject>(NativeArgs &args)>;

// Describes a host class to the compiler. Declarations are Pascal text, e.g.
//   cls.method("function IndexOf(const S: string): Integer;", fn);
//   cls.property("property Strings[Index: Integer]: string; default;", get, set);
//   cls.constructor("constructor Create(AOwner: TObject);", factory);
class NativeClass
{
public:
    NativeClass &method(std::string declaration, NativeMethod fn);
    NativeClass &constructor(std::string declaration, NativeFactory fn);
    NativeClass &property(std::string declaration, NativeGetter get, NativeSetter set = nullptr);

private:
    friend class Engine;
    friend struct EngineState;
    friend class Compiler;
    struct Method
    {
        std::string declaration;
        NativeMethod fn;
        NativeFactory factory;
    };
    struct Property
    {
        std::string declaration;
        NativeGetter get;
        NativeSetter set;
    };
    std::string name_;
    std::string parent_;
    bool library_ = false; // one of the engine's own classes: runs on any thread
    std::vector<Method> methods_;
    std::vector<Property> properties_;
};

// A stable handle on a script global variable (for the variable tracer).
struct GlobalRef
{
    int index = -1;
    bool valid() const { return index >= 0; }
};

class Engine
{
public:
    Engine();
    ~Engine();
    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;

    // --- Configuration (kept across compilations) ---
    void setScript(std::string text, std::string mainFileName = "main");
    // Include callback: name -> text; nullopt when the file does not exist (an error message).
    void setIncludeHandler(std::function<std::optional<std::string>(const std::string &name)> handler);
    void define(const std::string &symbol);
    // Register a native routine by its Pascal declaration. Returns false (with the reason) when the
    // declaration does not parse; type names are resolved when the script is compiled.
    bool registerFunction(const std::string &declaration, NativeFunction fn, std::string *error = nullptr);
    void registerConstant(const std::string &name, int64_t value);
    // Register a host class; parent is the name of a registered class or "TObject".
    NativeClass &registerClass(const std::string &name, const std::string &parent = "TObject");
    // Register a procedural type for events, e.g. "TNotifyEvent", "procedure(Sender: TObject) of object".
    void registerType(const std::string &name, const std::string &definition);
    // Whether scripts may read, create, delete and rename files (on by default). A host running scripts
    // it does not trust turns it off: the file routines and classes then fail with EFOpenError.
    void setFileAccess(bool allowed);
    bool fileAccess() const;
    // Whether scripts may declare `external 'name@library'` routines (on by default; takes effect at
    // the next compile). Off, such a declaration is a compile error.
    void setExternalCalls(bool allowed);
    // Where `external` declarations may load their libraries from. When set, every library name a
    // script gives is passed to it at compile time: it returns the path to load, or nullopt to
    // refuse the declaration (a compile error naming the library). Unset: the name is loaded as given.
    void setLibraryResolver(std::function<std::optional<std::string>(const std::string &library)> resolver);
    // Removes the native routine registered last under exactly this declaration (a plug-in module
    // that is unloaded); false when there is none. Programs compiled before keep their copy.
    bool unregisterFunction(const std::string &declaration);
    // Library routines are normally registered when a script first names them. With this on, a
    // compile registers all of them (slower; reports any library declaration that fails to parse).
    void setWholeLibrary(bool on);
    // Limit on executed loop iterations and calls per run or call (0: none).
    void setStepLimit(uint64_t steps);
    // Host code of the runs and calls that follow goes through dispatcher (null: runs in place).
    // Set it only while no run or call is in progress.
    void setNativeDispatcher(NativeDispatcher *dispatcher);
    // From any thread: the run or call in progress, and every later one until clearInterrupt(),
    // stops at its next step with "Script stopped" (a fatal error, like the step limit).
    void interrupt();
    void clearInterrupt();
    // Called before and after every routine the host calls (profiling).
    void setCallHooks(std::function<void(const std::string &)> before,
                      std::function<void(const std::string &, bool ok)> after);

    // --- Compile and run ---
    bool compile();
    const std::vector<CompilerMessage> &messages() const;
    bool isCompiled() const;
    bool runMain();
    // Error of the last failed run or call: "file(row:col): message" (or the bare message when the
    // error has no position, such as "Unknown procedure").
    const std::string &lastError() const;
    const std::string &lastErrorMessage() const;
    // Call a script routine by name (any letter case). Fails with "Unknown procedure".
    bool call(const std::string &name, const std::vector<Variant> &args, Variant *result = nullptr);
    bool call(const ScriptCallable &fn, const std::vector<Variant> &args, Variant *result = nullptr);
    bool hasRoutine(const std::string &name) const;

    // --- Globals (for the variable tracer) ---
    GlobalRef global(const std::string &name) const;
    // During a native call: the global variable passed as var argument number index (invalid when
    // the argument is a local, a field or an element). Lets `var_debug(name, var v)` keep a reference.
    GlobalRef argumentGlobal(size_t index) const;
    Variant read(GlobalRef ref) const;

private:
    std::unique_ptr<EngineState> d;
};

} // namespace kivo::script
