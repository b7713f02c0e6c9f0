// The engine's public interface: configuration, compilation, runs and calls from the host.
#include "script/engine/compiler.h"
#include "script/engine/library.h"
#include "script/engine/scriptengine.h"
#include "script/engine/statements.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <pthread.h>
#include <thread>

namespace kivo::script {

// ---------------------------------------------------------------- Variant

bool Variant::toBool() const
{
    switch (kind_) {
    case Kind::Bool:
    case Kind::Int:
        return i_ != 0;
    case Kind::Float:
        return d_ != 0;
    case Kind::String:
        // Only these spellings count as true, so "yes", "2" and "tRUE" are false.
        return s_ == "1" || s_ == "-1" || s_ == "true" || s_ == "True" || s_ == "TRUE";
    case Kind::Object:
        return obj_ != nullptr;
    default:
        return false;
    }
}

int64_t Variant::toInt() const
{
    switch (kind_) {
    case Kind::Bool:
    case Kind::Int:
        return i_;
    case Kind::Float:
        // A cast of a double outside the int64 range is undefined, so such values give 0, as does
        // NaN, which fails both comparisons. Halves go to the even neighbour in the default
        // rounding mode: 2.5 gives 2 and 3.5 gives 4.
        return (d_ > -9.2e18 && d_ < 9.2e18) ? static_cast<int64_t>(std::nearbyint(d_)) : 0;
    case Kind::String: {
        int64_t v = 0;
        // Text that does not convert gives 0, so callers cannot tell it from "0".
        return strToInt64(s_, v) ? v : 0;
    }
    default:
        return 0;
    }
}

double Variant::toFloat() const
{
    switch (kind_) {
    case Kind::Bool:
    case Kind::Int:
        return static_cast<double>(i_);
    case Kind::Float:
        return d_;
    case Kind::String:
        // strtod reads the longest numeric prefix: "1.5abc" gives 1.5 and "abc" gives 0.
        return std::strtod(s_.c_str(), nullptr);
    default:
        return 0;
    }
}

std::string Variant::toString() const
{
    switch (kind_) {
    case Kind::Bool:
        return i_ ? "True" : "False";
    case Kind::Int:
        return std::to_string(i_);
    case Kind::Float:
        return floatToStr(d_);
    case Kind::String:
        return s_;
    default:
        return {};
    }
}

bool Variant::operator==(const Variant &o) const
{
    // No conversion takes place between kinds, so the integer 1 equals neither the float 1.0 nor
    // True.
    if (kind_ != o.kind_)
        return false;
    switch (kind_) {
    case Kind::Empty:
        return true;
    case Kind::Bool:
    case Kind::Int:
        return i_ == o.i_;
    case Kind::Float:
        return d_ == o.d_;
    case Kind::String:
        return s_ == o.s_;
    case Kind::Object:
        return obj_ == o.obj_;
    // The same method bound to two different objects compares as different.
    case Kind::Callable:
        return callable_.routine == o.callable_.routine && callable_.self == o.callable_.self;
    }
    return false;
}

std::string CompilerMessage::toString() const
{
    const char *k = kind == Kind::Hint ? "Hint" : kind == Kind::Warning ? "Warning" : "Error";
    // Gives text of the form `[Error] main(3:7): message`, with the row before the column.
    return std::string("[") + k + "] " + file + "(" + std::to_string(row) + ":" + std::to_string(col) +
           "): " + text;
}

NativeClass &NativeClass::method(std::string declaration, NativeMethod fn)
{
    // A method entry fills the second field and leaves the factory null; constructor() does the
    // reverse, and that tells the two apart in the shared list. Returning the class allows calls
    // to be chained.
    methods_.push_back({std::move(declaration), std::move(fn), nullptr});
    return *this;
}

NativeClass &NativeClass::constructor(std::string declaration, NativeFactory fn)
{
    methods_.push_back({std::move(declaration), nullptr, std::move(fn)});
    return *this;
}

NativeClass &NativeClass::property(std::string declaration, NativeGetter get, NativeSetter set)
{
    properties_.push_back({std::move(declaration), std::move(get), std::move(set)});
    return *this;
}

// ---------------------------------------------------------------- engine state

struct EngineState
{
    // The members down to the call hooks are the host's configuration. unload() does not touch
    // them, so the same setup can be compiled again.
    std::string text;
    std::string mainFile = "main";
    std::function<std::optional<std::string>(const std::string &)> include;
    std::set<std::string> defines;
    std::vector<CompileInput::NativeFn> natives;
    std::vector<std::pair<std::string, int64_t>> constants;
    std::vector<std::unique_ptr<NativeClass>> classes;
    std::vector<std::pair<std::string, std::string>> types;
    // Zero means no limit; enter() translates it.
    uint64_t stepLimit = 0;
    bool externalCalls = true;
    std::function<std::optional<std::string>(const std::string &)> libraryResolver;
    bool wholeLibrary = false;
    std::function<void(const std::string &)> before;
    std::function<void(const std::string &, bool)> after;

    // From here on the members are the outcome of compiling and running.
    std::vector<CompilerMessage> messages;
    std::unique_ptr<Program> prog;
    std::vector<Value> globals;
    // The value stack: zeroed memory is a run of empty values, so it is taken from calloc and only the
    // pages a script reaches are ever touched.
    std::unique_ptr<Value[], void (*)(Value *)> stack{nullptr, [](Value *p) { std::free(p); }};
    // Counted in values, not bytes: 262144 slots.
    size_t stackSize = 1 << 18;
    std::vector<ObjObj *> objects;
    std::string lastError, lastErrorMessage;
    Ctx ctx;
    // The depth of nested runs, zero when idle. compile() refuses to work while it is above zero.
    int running = 0;
    std::thread::id ctxThread; // the thread ctx.nativeLimit belongs to

    ~EngineState() { unload(); }

    // Drops the compiled program and all its data. The program goes last, after the objects,
    // globals and host classes that depend on it.
    void unload()
    {
        // break reference cycles between script objects, then drop everything
        while (!objects.empty()) {
            // Works on a copy because the list is emptied before the objects are. If dropping
            // fields registers new objects, the outer loop takes another round.
            std::vector<ObjObj *> snapshot = objects;
            for (ObjObj *o : snapshot) {
                // Detaches the object from the list, which is cleared next.
                o->registry = nullptr;
            }
            objects.clear();
            for (ObjObj *o : snapshot) // all are kept alive until every one has dropped its fields
                ++o->refs;
            for (ObjObj *o : snapshot) {
                // The fields are moved out before they are released, so a release that leads back
                // to this object finds its field list already empty.
                std::vector<Value> f = std::move(o->fields);
                o->fields.clear();
                f.clear();
                o->native.reset();
            }
            // Two objects that refer to each other start with one reference each and get a second
            // above; clearing the fields takes each back to one, and this step frees both. An
            // object still held elsewhere survives, without fields, until that holder lets go.
            for (ObjObj *o : snapshot)
                if (--o->refs == 0)
                    delete o;
        }
        globals.clear();
        ctx.hostClasses.clear(); // its classes belong to the program
        prog.reset();
    }

    void fail(const ScriptError &e)
    {
        lastErrorMessage = e.message;
        // The position is added only if the error has a row and its file index is valid for the
        // loaded program. Otherwise lastError equals the bare message, which lastErrorMessage
        // holds in either case.
        if (e.row > 0 && prog && e.file >= 0 && static_cast<size_t>(e.file) < prog->files.size())
            lastError = prog->files[static_cast<size_t>(e.file)] + "(" + std::to_string(e.row) + ":" +
                        std::to_string(e.col) + "): " + e.message;
        else
            lastError = e.message;
    }

    // Prepares the context for an outermost run or call. A run nested into another one (host code
    // calling back into the script) shares its context; when the host runs that code on another
    // thread (a dispatcher), the nested run checks the native stack of its own thread.
    void enter()
    {
        // The old value is tested, so only the outermost run goes on to reset the context.
        if (running++ > 0) {
            if (std::this_thread::get_id() != ctxThread) {
                ctxThread = std::this_thread::get_id();
                ctx.nativeLimit = nativeLimitHere();
            }
            return;
        }
        // Allocated at the first run and kept for later ones, even across a new compile.
        if (!stack) {
            stack.reset(static_cast<Value *>(std::calloc(stackSize, sizeof(Value))));
            if (!stack)
                throw std::bad_alloc();
        }
        ctx.stack = stack.get();
        ctx.stackEnd = stack.get() + stackSize;
        ctx.sp = ctx.stack;
        ctx.fp = nullptr;
        // A raw pointer into the vector, so globals must not be resized during a run.
        ctx.globals = globals.data();
        ctx.globalCount = globals.size();
        ctx.steps = 0;
        ctx.stepLimit = stepLimit ? stepLimit : UINT64_MAX;
        ctx.stepCheck = 0; // the first step looks at the limit and at an interrupt already made
        ctx.prog = prog.get();
        ctx.objects = &objects;
        ctx.excStack.clear();
        // An error kept from a callback in an earlier run must not show up in this one.
        ctx.hostCallError.reset();
        ctxThread = std::this_thread::get_id();
        ctx.nativeLimit = nativeLimitHere();
    }
    void leave() { --running; }

    // The lowest native stack address a run on this thread may reach: a margin above the thread's
    // stack limit.
    static const char *nativeLimitHere()
    {
        // The address of a local variable marks how deep the native stack is now; the stack grows
        // towards lower addresses.
        char probe;
        const char *here = &probe;
        // By default a run may use 4 MiB below this point. The sum is done on integers because the
        // result points outside any object.
        const char *low = reinterpret_cast<const char *>(reinterpret_cast<uintptr_t>(here) - (4u << 20));
        // the thread's stack bounds are looked up once per thread (reading them can be slow)
        thread_local bool stackLowKnown = false;
        thread_local const char *stackLow = nullptr;
        if (!stackLowKnown) {
            // Set before the lookup, so a failed one is not repeated and the thread keeps the 4
            // MiB default.
            stackLowKnown = true;
            pthread_attr_t attr;
            if (pthread_getattr_np(pthread_self(), &attr) == 0) {
                void *addr = nullptr;
                size_t size = 0;
                // The address returned is the low end of the stack, and 256 KiB above it are held
                // back as the margin.
                if (pthread_attr_getstack(&attr, &addr, &size) == 0 && addr)
                    stackLow = static_cast<const char *>(addr) + (256 << 10);
                pthread_attr_destroy(&attr);
            }
        }
        // The higher limit wins: a thread with a 1 MiB stack stops at its own margin, while near
        // the top of an 8 MiB stack the 4 MiB default applies. If the thread is already inside the
        // margin, it gets another 64 KiB instead of a limit above its current position.
        if (stackLow && stackLow > low && stackLow < here)
            low = stackLow;
        else if (stackLow && stackLow >= here)
            low = reinterpret_cast<const char *>(reinterpret_cast<uintptr_t>(here) - (64u << 10));
        return low;
    }
};

namespace {
// Brackets one run and restores the interpreter's state on every way out, including exceptions.
// This lets a nested call return to the calling script with its frame and stack position intact.
struct RunGuard
{
    EngineState &d;
    Value *savedFp;
    Value *savedSp;
    std::thread::id savedThread;
    const char *savedLimit;
    // Thread and limit are read before enter(), which may replace them. The frame and stack
    // pointers are read after it, because an outermost enter() resets them first.
    explicit RunGuard(EngineState &s) : d(s), savedThread(s.ctxThread), savedLimit(s.ctx.nativeLimit)
    {
        d.enter();
        savedFp = d.ctx.fp;
        savedSp = d.ctx.sp;
    }
    // An error can leave the stack at any depth, so both pointers are put back here. The calling
    // thread's own limit returns as well, for callbacks that ran on another thread.
    ~RunGuard()
    {
        d.ctx.fp = savedFp;
        d.ctx.sp = savedSp;
        d.ctxThread = savedThread;
        d.ctx.nativeLimit = savedLimit;
        d.leave();
    }
};
} // namespace

Engine::Engine() : d(std::make_unique<EngineState>())
{
    d->ctx.engine = d.get();
    // Only the library's classes are registered at this moment, so the loop marks exactly those;
    // classes the host adds later are not marked.
    registerLibraryClasses(*this);
    for (auto &c : d->classes)
        c->library_ = true;
}

// Defined here because EngineState is complete only in this source, and destroying the unique_ptr
// needs the full type.
Engine::~Engine() = default;

void Engine::setScript(std::string text, std::string mainFileName)
{
    // Only stores the source; a program compiled earlier stays in use until compile() is called.
    d->text = std::move(text);
    d->mainFile = std::move(mainFileName);
}

void Engine::setIncludeHandler(std::function<std::optional<std::string>(const std::string &)> handler)
{
    d->include = std::move(handler);
}

void Engine::define(const std::string &symbol)
{
    std::string u = symbol;
    // Symbols are kept in upper case. The cast matters because toupper is undefined for negative
    // char values.
    for (char &c : u)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    d->defines.insert(u);
}

bool Engine::registerFunction(const std::string &declaration, NativeFunction fn, std::string *error)
{
    // A bad declaration is refused at registration, before it can reach the compiler. An accepted
    // one takes effect at the next compile().
    if (!checkDeclaration(declaration, error))
        return false;
    d->natives.push_back({declaration, std::move(fn)});
    return true;
}

void Engine::registerConstant(const std::string &name, int64_t value)
{
    d->constants.emplace_back(name, value);
}

NativeClass &Engine::registerClass(const std::string &name, const std::string &parent)
{
    // Each class is allocated separately, so the returned reference stays valid while the vector
    // grows with further registrations.
    auto c = std::make_unique<NativeClass>();
    c->name_ = name;
    c->parent_ = parent;
    d->classes.push_back(std::move(c));
    return *d->classes.back();
}

void Engine::registerType(const std::string &name, const std::string &definition)
{
    d->types.emplace_back(name, definition);
}

void Engine::setFileAccess(bool allowed)
{
    // Written directly to the run context, so unlike the compile settings it needs no new
    // compile().
    d->ctx.fileAccess = allowed;
}

bool Engine::fileAccess() const
{
    return d->ctx.fileAccess;
}

void Engine::setWholeLibrary(bool on)
{
    d->wholeLibrary = on;
}

void Engine::setExternalCalls(bool allowed)
{
    d->externalCalls = allowed;
}

void Engine::setLibraryResolver(std::function<std::optional<std::string>(const std::string &)> resolver)
{
    d->libraryResolver = std::move(resolver);
}

bool Engine::unregisterFunction(const std::string &declaration)
{
    // Searched from the end, so of several identical declarations the latest is removed. The text
    // must match exactly.
    for (auto it = d->natives.rbegin(); it != d->natives.rend(); ++it) {
        if (it->declaration == declaration) {
            // erase() needs a forward iterator, and the base() of a reverse iterator points one
            // element past it; advancing by one first makes it point at the match.
            d->natives.erase(std::next(it).base());
            return true;
        }
    }
    return false;
}

void Engine::setStepLimit(uint64_t steps)
{
    // Read when an outermost run starts, so a run in progress keeps its old limit.
    d->stepLimit = steps;
}

void Engine::setNativeDispatcher(NativeDispatcher *dispatcher)
{
    d->ctx.dispatcher = dispatcher;
}

void Engine::interrupt()
{
    // The flag is not reset when a run starts, so it also stops later runs until clearInterrupt()
    // is called.
    d->ctx.interrupted.store(true);
}

void Engine::clearInterrupt()
{
    d->ctx.interrupted.store(false);
}

void Engine::setCallHooks(std::function<void(const std::string &)> before,
                          std::function<void(const std::string &, bool)> after)
{
    // Only the call() methods reach these hooks; runMain() does not use them.
    d->before = std::move(before);
    d->after = std::move(after);
}

bool Engine::compile()
{
    // A running script still uses the program and globals that would be dropped below.
    if (d->running)
        return false;
    // The old program goes first, so after a failed compile nothing is loaded and isCompiled()
    // returns false.
    d->unload();
    d->messages.clear();
    LexInput li;
    li.text = d->text;
    li.mainFile = d->mainFile;
    li.include = d->include;
    li.defines = d->defines;
    // Added to the copy, so the host's own set of symbols is unchanged.
    li.defines.insert("KIVO");
    li.defines.insert("PS");
    CompileInput in;
    in.lexed = lex(li);
    in.natives = d->natives;
    in.constants = d->constants;
    // The compiler gets plain pointers; the engine keeps ownership of the classes.
    for (auto &c : d->classes)
        in.classes.push_back(c.get());
    in.types = d->types;
    in.externalCalls = d->externalCalls;
    in.libraryResolver = d->libraryResolver;
    in.wholeLibrary = d->wholeLibrary;
    CompileOutput out = compileProgram(in);
    // Taken before the result is checked, so the errors of a failed compile can be read, as can
    // the warnings of a successful one.
    d->messages = std::move(out.messages);
    if (!out.program)
        return false;
    d->prog = std::move(out.program);
    // One slot per global, with the same index in globals and globalTypes. Each slot first gets
    // its type's default, and then the declared initial values overwrite some of them, so the two
    // loops must keep this order.
    d->globals.resize(d->prog->globalTypes.size());
    for (size_t i = 0; i < d->globals.size(); ++i)
        initSlot(d->globals[i], d->prog->globalTypes[i]);
    for (auto &[slot, v] : d->prog->globalInit)
        d->globals[static_cast<size_t>(slot)] = v;
    return true;
}

const std::vector<CompilerMessage> &Engine::messages() const
{
    return d->messages;
}

bool Engine::isCompiled() const
{
    return d->prog != nullptr;
}

bool Engine::runMain()
{
    d->lastError.clear();
    d->lastErrorMessage.clear();
    if (!d->prog) {
        d->lastError = d->lastErrorMessage = "Script is not compiled";
        return false;
    }
    // Placed outside the try block, so errors are recorded before the context is restored.
    RunGuard g(*d);
    try {
        // A program without a main part counts as a successful run.
        if (d->prog->main)
            d->prog->main->exec(d->ctx);
    } catch (ScriptError &e) {
        d->fail(e);
        return false;
    } catch (std::bad_alloc &) {
        d->lastError = d->lastErrorMessage = "Out of memory";
        return false;
    }
    return true;
}

const std::string &Engine::lastError() const
{
    return d->lastError;
}

const std::string &Engine::lastErrorMessage() const
{
    return d->lastErrorMessage;
}

namespace {
// Common part of both call() forms: it converts the arguments, runs the routine and turns script
// errors into a false result. The callers have already cleared the old error and checked that the
// routine has a body.
bool callRoutine(EngineState &d, Routine *r, const std::vector<Variant> &args, Variant *result, Value *self)
{
    if (d.before)
        d.before(r->name);
    bool ok = true;
    {
        // The inner scope ends the run before the `after` hook is called, so the hook sees the
        // state from before the call.
        RunGuard g(d);
        try {
            const auto &params = r->sig.params;
            // Too many arguments are an error, but missing ones are allowed and get the default of
            // their type. The error carries no position, so only its text is reported.
            if (args.size() > params.size())
                rtError("Invalid number of parameters", -1, 0, 0);
            std::vector<Value> values(params.size());
            // Holds the targets of by-reference parameters. It has its full size from the start,
            // so the addresses taken below stay valid. What the routine writes there is not passed
            // back to the caller's arguments.
            std::vector<Value> storage(params.size());
            for (size_t i = 0; i < params.size(); ++i) {
                Value v;
                if (i < args.size())
                    v = fromVariant(args[i], params[i].type);
                else
                    initSlot(v, params[i].type);
                if (params[i].isRef()) {
                    storage[i] = std::move(v);
                    values[i].tag = Tag::Ref;
                    values[i].ref = &storage[i];
                } else {
                    values[i] = std::move(v);
                }
            }
            Value res = invokeRoutine(d.ctx, r, values, self);
            // A procedure has no result type, so the host gets an empty Variant.
            if (result)
                *result = r->sig.result ? toVariant(res, r->sig.result) : Variant();
        } catch (ScriptError &e) {
            d.fail(e);
            // The guard is still active here, so a count above one means another run is waiting
            // below this one.
            if (d.running > 1) // called from host code inside a run: kept for the calling script
                d.ctx.hostCallError = e;
            ok = false;
        } catch (std::bad_alloc &) {
            d.lastError = d.lastErrorMessage = "Out of memory";
            ok = false;
        }
    }
    if (d.after)
        d.after(r->name, ok);
    return ok;
}
} // namespace

bool Engine::call(const std::string &name, const std::vector<Variant> &args, Variant *result)
{
    d->lastError.clear();
    d->lastErrorMessage.clear();
    // Cleared up front, so a failed call cannot leave an old value in the result.
    if (result)
        *result = Variant();
    Routine *r = nullptr;
    if (d->prog) {
        auto it = d->prog->callable.find(lowerStr(name));
        // A name that was declared without a body is treated as unknown.
        if (it != d->prog->callable.end() && it->second->body)
            r = it->second;
    }
    if (!r) {
        d->lastError = d->lastErrorMessage = "Unknown procedure";
        return false;
    }
    return callRoutine(*d, r, args, result, nullptr);
}

bool Engine::call(const ScriptCallable &fn, const std::vector<Variant> &args, Variant *result)
{
    d->lastError.clear();
    d->lastErrorMessage.clear();
    if (result)
        *result = Variant();
    // The callable stores only an index into the routines, so it is checked against the program
    // now loaded.
    if (!d->prog || fn.routine < 0 || static_cast<size_t>(fn.routine) >= d->prog->routines.size() ||
        !d->prog->routines[static_cast<size_t>(fn.routine)]->body) {
        d->lastError = d->lastErrorMessage = "Unknown procedure";
        return false;
    }
    Value self;
    // The added reference belongs to `self` and keeps the object alive for the length of the call,
    // even if the script drops its own.
    if (fn.self) {
        auto *h = static_cast<Heap *>(fn.self.get());
        ++h->refs;
        self = Value::ofHeap(Tag::Obj, h);
    }
    return callRoutine(*d, d->prog->routines[static_cast<size_t>(fn.routine)].get(), args, result,
                       fn.self ? &self : nullptr);
}

bool Engine::hasRoutine(const std::string &name) const
{
    return d->prog && d->prog->callable.count(lowerStr(name)) > 0;
}

GlobalRef Engine::argumentGlobal(size_t index) const
{
    GlobalRef r;
    // Arguments have associated globals only during a run; otherwise, or past the last argument,
    // the default reference is returned.
    if (d->running && index < d->ctx.argGlobals.size())
        r.index = d->ctx.argGlobals[index];
    return r;
}

GlobalRef Engine::global(const std::string &name) const
{
    GlobalRef r;
    if (!d->prog)
        return r;
    std::string l = lowerStr(name);
    // A linear search over lower-cased names. It does not stop at a match, so the last global of
    // that name wins.
    for (size_t i = 0; i < d->prog->globalNames.size(); ++i)
        if (d->prog->globalNames[i] == l)
            r.index = static_cast<int>(i);
    return r;
}

Variant Engine::read(GlobalRef ref) const
{
    // A reference is just an index, so it should be looked up again after each compile. An index
    // out of range gives an empty Variant.
    if (!d->prog || ref.index < 0 || static_cast<size_t>(ref.index) >= d->globals.size())
        return Variant();
    return toVariant(d->globals[static_cast<size_t>(ref.index)],
                     d->prog->globalTypes[static_cast<size_t>(ref.index)]);
}

} // namespace kivo::script
