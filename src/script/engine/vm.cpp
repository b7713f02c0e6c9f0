// The run time: calls, exceptions and value conversions used by the executable nodes.
#include "script/engine/exceptionobject.h"
#include "script/engine/statements.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kivo::script {

namespace {
const std::string emptyString;
}

// A value that is not a string, or a Str with a null p, reads as the shared empty string. The
// reference points into the StrObj, so it must not be kept once the value may change or release
// it.
const std::string &Value::str() const
{
    if (tag == Tag::Str && p)
        return static_cast<StrObj *>(p)->s;
    return emptyString;
}

// Copy on write: after this call the value's StrObj is its own, so writing through the reference
// cannot alter another value. A non-string value is released and becomes an empty string.
std::string &Value::mutableStr()
{
    if (tag != Tag::Str || !p) {
        release();
        tag = Tag::Str;
        p = new StrObj;
    } else if (p->refs > 1) {
        // With two values on one StrObj, the writer takes a copy of the text and the old count
        // drops from 2 to 1. The old object must not be released here, because the other value
        // still uses it.
        auto *n = new StrObj;
        n->s = static_cast<StrObj *>(p)->s;
        --p->refs;
        p = n;
    }
    return static_cast<StrObj *>(p)->s;
}

// Raises an error that a script can catch. A row of 0 counts as "no position yet" and is filled in
// by rethrowAt or withPosition further out; cls is the name exceptionObject later looks up to
// choose the script class.
void rtError(const std::string &msg, int file, int row, int col, const char *cls)
{
    ScriptError e;
    e.message = msg;
    e.file = file;
    e.row = row;
    e.col = col;
    e.className = cls;
    throw e;
}

// TryExcept passes a fatal error on without running a handler, so a script cannot swallow a stop
// request, a step limit or a stack overflow.
void fatalError(const std::string &msg)
{
    ScriptError e;
    e.message = msg;
    e.fatal = true;
    throw e;
}

// Polls for a stop request and the step limit, then sets the step count for the next look. With a
// limit of 1000, 950 steps done and a poll interval of 100, the next check falls at 1000 and not
// at 1050, so the limit is not overshot by a poll interval.
void stepCheckpoint(Ctx &c)
{
    if (c.interrupted.load(std::memory_order_relaxed))
        fatalError("Script stopped");
    if (c.steps > c.stepLimit)
        fatalError("Step limit exceeded");
    c.stepCheck = std::min(c.stepLimit, c.steps + Ctx::InterruptPollSteps);
}

// ---------------------------------------------------------------- calls

namespace {

// Undoes a general frame on normal return and on an exception alike. It clears all fs slots, so it
// must be created after enterFrame has initialised them, and while c.fp still belongs to the
// caller.
struct FrameGuard
{
    Ctx &c;
    Value *nf;
    int fs;
    Value *savedFp;
    ~FrameGuard()
    {
        for (int i = 0; i < fs; ++i)
            nf[i].clear();
        c.sp = nf;
        c.fp = savedFp;
    }
};

inline void checkStack(Ctx &c, Value *nf, int fs)
{
    // A frame that ends exactly at stackEnd still fits.
    if (nf + fs > c.stackEnd)
        fatalError("Stack overflow");
    // The address of a local shows how deep the native stack is, on platforms where that stack
    // grows downwards. Script recursion also recurses through exec and eval, so the native stack
    // can run out before the script stack does.
    char probe;
    if (&probe < c.nativeLimit)
        fatalError("Stack overflow");
}

// Prepares the slots by their precomputed kind but leaves c.sp and c.fp to the caller. The stack
// check comes first, since the loop would otherwise write past the end.
inline void enterFrame(Ctx &c, Routine *rt, Value *nf)
{
    int fs = rt->frameSize;
    checkStack(c, nf, fs);
    const uint8_t *kinds = rt->initKinds.data();
    for (int i = 0; i < fs; ++i) {
        Value &v = nf[i];
        switch (kinds[i]) {
        case 0:
            break;
        case 1:
            v.tag = Tag::Int;
            v.i = 0;
            break;
        case 2:
            v.tag = Tag::Float;
            v.d = 0;
            break;
        case 3:
            v.tag = Tag::Str;
            // A null p already reads as an empty string, so no StrObj is allocated until something
            // writes to the slot.
            v.p = nullptr;
            break;
        default:
            initSlot(v, rt->slotTypes[static_cast<size_t>(i)]);
            break;
        }
    }
}

inline void bindArg(Ctx &c, Value *nf, const ArgBind &a, int slot)
{
    switch (a.kind) {
    case ArgBind::Int:
        nf[slot].i = a.type ? truncInt(a.e->evalInt(c), a.type) : a.e->evalInt(c);
        break;
    case ArgBind::Int32:
        nf[slot].i = static_cast<int32_t>(a.e->evalInt(c));
        break;
    case ArgBind::Local32:
        nf[slot].i = static_cast<int32_t>(c.fp[a.slot].i);
        break;
    case ArgBind::Local32K:
        nf[slot].i = static_cast<int32_t>(wrapAdd(c.fp[a.slot].i, a.k));
        break;
    case ArgBind::Const32:
        nf[slot].i = a.k;
        break;
    case ArgBind::Float:
        nf[slot].d = a.e->evalFloat(c);
        break;
    case ArgBind::Val:
        nf[slot] = a.e->eval(c);
        break;
    case ArgBind::Clone:
        nf[slot] = cloneValue(a.e->eval(c), a.type);
        break;
    case ArgBind::Ref: {
        Value owner;
        Value *p = a.e->ref(c, &owner);
        if (!p)
            a.e->fail("Variable required");
        nf[slot].clear();
        nf[slot].tag = Tag::Ref;
        nf[slot].ref = p;
        nf[slot + 1] = std::move(owner);
        break;
    }
    }
}

// Restores the caller's frame after a routine whose frame needs no clean-up.
struct ScalarFrameGuard
{
    Ctx &c;
    Value *nf;
    Value *savedFp;
    ~ScalarFrameGuard()
    {
        c.sp = nf;
        c.fp = savedFp;
    }
};

// A frame of numbers only: set the tags, bind, run; nothing to release on the way out.
template<class Get>
inline auto invokeScalar(Ctx &c, Routine *rt, std::vector<ArgBind> &args, Value *link, Get get)
{
    Value *nf = c.sp;
    int fs = rt->frameSize;
    checkStack(c, nf, fs);
    const Tag *tags = rt->slotTags.data();
    for (int i : rt->scalarLocals) {
        nf[i].i = 0;
        nf[i].tag = tags[i];
    }
    ScalarFrameGuard g{c, nf, c.fp};
    c.sp = nf + fs;
    nf[0].tag = Tag::Empty;
    nf[0].ref = link;
    // Parameters: each slot gets its tag with its value (an argument's evaluation may call other
    // routines, whose frames start above this one).
    const int *slots = rt->paramSlot.data();
    const Value *caller = c.fp;
    const ArgBind *a = args.data();
    const ArgBind *end = a + args.size();
    for (; a != end; ++a, ++slots) {
        Value &d = nf[*slots];
        switch (a->kind) {
        case ArgBind::Local32:
            d.tag = Tag::Int;
            d.i = static_cast<int32_t>(caller[a->slot].i);
            break;
        case ArgBind::Local32K:
            d.tag = Tag::Int;
            d.i = static_cast<int32_t>(wrapAdd(caller[a->slot].i, a->k));
            break;
        case ArgBind::Const32:
            d.tag = Tag::Int;
            d.i = a->k;
            break;
        case ArgBind::Int32:
            d.tag = Tag::Int;
            d.i = static_cast<int32_t>(a->e->evalInt(c));
            break;
        case ArgBind::Float:
            d.tag = Tag::Float;
            d.d = a->e->evalFloat(c);
            break;
        default:
            d.tag = tags[*slots];
            d.i = 0;
            bindArg(c, nf, *a, *slots);
            break;
        }
    }
    c.fp = nf;
    countStep(c);
    rt->body->exec(c);
    return get(nf[1]);
}

// Any other frame: slots are initialised by type and released when the routine returns.
[[gnu::noinline]] Value invokeGeneral(Ctx &c, Routine *rt, std::vector<ArgBind> &args, Value *link,
                                      Value *self)
{
    if (!rt->body)
        fatalError("Routine " + rt->name + " has no body");
    Value *nf = c.sp;
    enterFrame(c, rt, nf);
    FrameGuard g{c, nf, rt->frameSize, c.fp};
    c.sp = nf + rt->frameSize;
    nf[0].ref = link;
    const int *slots = rt->paramSlot.data();
    for (size_t i = 0; i < args.size(); ++i)
        bindArg(c, nf, args[i], slots[i]);
    // Self is stored after the arguments are bound; a negative selfSlot means the routine has no
    // place for it.
    if (self && rt->selfSlot >= 0)
        nf[rt->selfSlot] = *self;
    c.fp = nf;
    countStep(c);
    rt->body->exec(c);
    // The result is moved into the return value before FrameGuard runs and clears the slot.
    return std::move(nf[1]);
}

// Chooses the frame style. Self is not handed to the scalar path, and a routine without a body
// takes the general path, which reports it. The get callback picks what to take from the result
// slot, so a numeric call need not move a whole Value.
template<class Get>
inline auto invokeWith(Ctx &c, Routine *rt, std::vector<ArgBind> &args, Value *link, Value *self, Get get)
{
    if (rt->scalarFrame && rt->body)
        return invokeScalar(c, rt, args, link, get);
    Value v = invokeGeneral(c, rt, args, link, self);
    return get(v);
}

Value invoke(Ctx &c, Routine *rt, std::vector<ArgBind> &args, Value *link, Value *self)
{
    return invokeWith(c, rt, args, link, self, [](Value &v) { return std::move(v); });
}

} // namespace

namespace {
// Call this only from inside a catch block, as the bare throw needs a current exception. The error
// is changed through a reference, so the second throw carries the position. The innermost position
// wins: an error already marked with row 12 passes through outer calls unchanged.
[[noreturn]] void rethrowAt(const Expr *at)
{
    try {
        throw;
    } catch (ScriptError &e) {
        if (e.row == 0) {
            e.file = at->pos.file;
            e.row = at->pos.row;
            e.col = at->pos.col;
        }
        throw;
    }
}
} // namespace

namespace {
// A call node's routine with its static link (the frame of the enclosing routine); errors without
// a position take the call's.
template<class Get> inline auto callFrom(CallBase &n, Ctx &c, Value *self, Get get)
{
    // A negative up means no static link. Otherwise the walk starts at the current frame and
    // follows slot 0 up times: 0 passes the caller's own frame, 2 passes the frame two levels
    // further out.
    Value *link = nullptr;
    if (n.up >= 0) {
        link = c.fp;
        for (int i = 0; i < n.up; ++i)
            link = link[0].ref;
    }
    try {
        return invokeWith(c, n.r, n.args, link, self, get);
    } catch (ScriptError &) {
        rethrowAt(&n);
    }
}
} // namespace

Value CallBase::call(Ctx &c, Value *self)
{
    return callFrom(*this, c, self, [](Value &v) { return std::move(v); });
}

// Reads the integer payload without looking at the tag, so the node must stand for a routine whose
// result is held as an integer. evalFloat depends on a float result in the same way.
int64_t CallBase::evalInt(Ctx &c)
{
    return callFrom(*this, c, nullptr, [](Value &v) { return v.i; });
}

double CallBase::evalFloat(Ctx &c)
{
    return callFrom(*this, c, nullptr, [](Value &v) { return v.d; });
}

Value MethodCall::eval(Ctx &c)
{
    Value self = obj->eval(c);
    ObjObj *o = liveObject(self, this);
    Routine *target = r;
    if (virt && o->cls) {
        // An override found through the object's own class replaces r only if its parameter count
        // matches, because the arguments were bound for r. If r takes 2 parameters and the method
        // found takes 3, r runs.
        Routine *over = o->cls->findMethod(r->key);
        if (over && over->sig.params.size() == r->sig.params.size())
            target = over;
    }
    return invoke(c, target, args, nullptr, &self);
}

// Notes under which class a host object was created, keyed by its address, so that
// restoreHostClass can give the class back when the host later returns the same object. The entry
// holds the object weakly and does not keep it alive.
void rememberHostClass(Ctx &c, const std::shared_ptr<NativeObject> &obj, const ClassInfo *cls)
{
    if (!obj || !cls || !cls->native)
        return;
    // Expired entries are swept only when the map reaches the threshold, which then becomes twice
    // the survivors but at least 64: 100 survivors give 200, 10 give 64. This keeps the sweep from
    // running on each insertion.
    if (c.hostClasses.size() >= c.hostClassesPruned) {
        for (auto it = c.hostClasses.begin(); it != c.hostClasses.end();)
            it = it->second.object.expired() ? c.hostClasses.erase(it) : std::next(it);
        c.hostClassesPruned = std::max<size_t>(64, c.hostClasses.size() * 2);
    }
    c.hostClasses[obj.get()] = Ctx::HostClass{obj, cls};
}

// Gives a fresh handle the more specific class its host object was created with. Handles of script
// classes and handles already shared keep the class they have.
void restoreHostClass(Ctx &c, Value &v)
{
    if (v.tag != Tag::Obj || !v.p)
        return;
    auto *o = static_cast<ObjObj *>(v.p);
    if (!o->native || (o->cls && !o->cls->native) || o->refs != 1)
        return; // only a handle made just now for a host object
    auto it = c.hostClasses.find(o->native.get());
    // An address can be reused after an object dies, so finding the key is not enough: the entry
    // must still lock to this very object.
    if (it == c.hostClasses.end() || it->second.object.lock() != o->native)
        return;
    // The class only ever narrows. A handle typed as a base class takes the remembered descendant,
    // while an unrelated remembered class is ignored.
    if (!o->cls || (it->second.cls != o->cls && it->second.cls->inheritsFrom(o->cls)))
        o->cls = it->second.cls;
}

Value ClassMethodCall::eval(Ctx &c)
{
    const ClassInfo *k = runtimeClass(cls->eval(c), fromObject, this);
    Routine *target = r;
    if (virt && k) {
        Routine *over = k->findMethod(r->key);
        // The override must be a script class method with as many parameters as r, since the bound
        // arguments and the class reference passed as self have to fit it.
        if (over && over->isClassMethod && !over->isNative && over->sig.params.size() == r->sig.params.size())
            target = over;
    }
    Value self = classRefValue(k);
    try {
        return invoke(c, target, args, nullptr, &self);
    } catch (ScriptError &) {
        rethrowAt(this);
    }
}

// Calls a routine with values already computed, as property accessors and destructors need.
// Surplus values are ignored, and parameters without a value keep their initial one. There is no
// static link, and without a body the initial result is returned.
Value invokeRoutine(Ctx &c, Routine *rt, const std::vector<Value> &args, Value *self)
{
    Value *nf = c.sp;
    enterFrame(c, rt, nf);
    FrameGuard g{c, nf, rt->frameSize, c.fp};
    c.sp = nf + rt->frameSize;
    nf[0].ref = nullptr;
    for (size_t i = 0; i < args.size() && i < rt->paramSlot.size(); ++i)
        nf[rt->paramSlot[i]] = args[i];
    if (self && rt->selfSlot >= 0)
        nf[rt->selfSlot] = *self;
    c.fp = nf;
    countStep(c);
    if (rt->body)
        rt->body->exec(c);
    return std::move(nf[1]);
}

namespace {
// An exception a script routine raised inside a call from host code (an event handler, a sort
// comparison) is the one the script sees, whatever the host then reports.
[[noreturn]] void throwHostCallError(Ctx &c)
{
    // Moved out and reset before the throw, so that a later host call does not find this error
    // again.
    ScriptError e = std::move(*c.hostCallError);
    c.hostCallError.reset();
    throw e;
}

// Runs f and turns what escapes into a script error at the node's position. A stored hostCallError
// takes precedence over a ScriptError or a general exception from the host, and is dropped when f
// succeeds. Fatal errors get no position here.
template<class F> Value withPosition(Ctx &c, const Expr *at, F &&f)
{
    try {
        Value v = f();
        if (c.hostCallError) // the host handled the failure itself
            c.hostCallError.reset();
        return v;
    } catch (ScriptError &e) {
        if (c.hostCallError)
            throwHostCallError(c);
        if (e.row == 0 && !e.fatal) {
            e.file = at->pos.file;
            e.row = at->pos.row;
            e.col = at->pos.col;
        }
        throw;
    } catch (std::bad_alloc &) {
        // This handler has to stand before the one for std::exception, which is a base of
        // std::bad_alloc and would catch it first.
        at->fail("Out of memory", "EOutOfMemory");
    } catch (std::exception &e) {
        if (c.hostCallError)
            throwHostCallError(c);
        at->fail(e.what());
    }
}

// Runs host code (a native routine, constructor or property) where the host wants it: in place,
// unless a dispatcher is set and the code is not the engine's own.
template<class F> void onHostSide(Ctx &c, bool anyThread, F &&f)
{
    if (!c.dispatcher || anyThread) {
        f();
        return;
    }
    // The callbacks capture locals by reference and std::ref does not copy f, so run must not
    // return before the code has finished.
    c.dispatcher->run(std::function<void()>(std::ref(f)));
}

// Adds exactly one entry to refs per argument, so refs[i] belongs to args[i]. By-value arguments
// get a null pointer; for a var argument the entry also holds the owner until the caller is done
// with it.
Variant argVariant(Ctx &c, const ArgBind &a, std::vector<std::pair<Value *, Value>> &refs)
{
    if (a.kind == ArgBind::Ref) {
        Value owner;
        Value *p = a.e->ref(c, &owner);
        if (!p)
            a.e->fail("Variable required");
        refs.emplace_back(p, std::move(owner));
        return toVariant(*p, a.type);
    }
    refs.emplace_back(nullptr, Value());
    if (a.type &&
        (a.type->k == TK::Int || a.type->k == TK::Bool || a.type->k == TK::Char || a.type->k == TK::Enum))
        return toVariant(Value::ofInt(a.e->evalInt(c)), a.type);
    if (a.type && a.type->k == TK::Float)
        return Variant(a.e->evalFloat(c));
    return toVariant(a.e->eval(c), a.type);
}
} // namespace

Value NativeCall::eval(Ctx &c)
{
    return withPosition(c, this, [&]() -> Value {
        NativeArgs va;
        va.reserve(args.size());
        std::vector<std::pair<Value *, Value>> refs;
        refs.reserve(args.size());
        Value self;
        if (obj)
            self = obj->eval(c);
        for (const ArgBind &a : args)
            va.push_back(argVariant(c, a, refs));
        // which global variable each var argument is (for hosts that keep references, like a tracer)
        std::vector<int> saved = std::move(c.argGlobals);
        // A var argument at c.globals + 3 gets 3; by-value arguments and variables outside the
        // globals keep -1.
        c.argGlobals.assign(refs.size(), -1);
        for (size_t i = 0; i < refs.size(); ++i)
            if (refs[i].first && c.globals && refs[i].first >= c.globals &&
                refs[i].first < c.globals + c.globalCount)
                c.argGlobals[i] = static_cast<int>(refs[i].first - c.globals);
        // Puts the outer call's list back even when the host code throws, since native calls can
        // nest.
        struct Restore
        {
            Ctx &c;
            std::vector<int> &saved;
            ~Restore() { c.argGlobals = std::move(saved); }
        } restore{c, saved};
        Variant res;
        if (obj) {
            // The object is checked after the arguments were evaluated, because script code in
            // them may have freed it.
            ObjObj *o = liveObject(self, this);
            onHostSide(c, r->anyThread, [&] { res = r->method(o->native.get(), va); });
        } else {
            onHostSide(c, r->anyThread, [&] { res = r->native(va); });
        }
        // Var arguments are copied back from the variants after the call, converted to their
        // declared type. If the call throws, this is skipped and the variables keep their values.
        // The size test covers a host that shortened va.
        for (size_t i = 0; i < args.size(); ++i)
            if (refs[i].first && i < va.size())
                *refs[i].first = fromVariant(va[i], args[i].type);
        if (!r->sig.result)
            return Value();
        Value out = fromVariant(res, r->sig.result);
        restoreHostClass(c, out);
        return out;
    });
}

Value BuiltinCall::eval(Ctx &c)
{
    return withPosition(c, this, [&]() -> Value {
        Value a[8];
        // Keeps the owners of by-reference arguments until fn has returned, as a[i] holds just a
        // bare pointer.
        Value owners[8];
        size_t n = args.size() < 8 ? args.size() : 8;
        for (size_t i = 0; i < n; ++i) {
            const ArgBind &b = args[i];
            switch (b.kind) {
            case ArgBind::Int:
            case ArgBind::Int32:
                a[i].tag = Tag::Int;
                a[i].i = b.e->evalInt(c);
                break;
            case ArgBind::Float:
                a[i].tag = Tag::Float;
                a[i].d = b.e->evalFloat(c);
                break;
            case ArgBind::Ref: {
                Value *p = b.e->ref(c, &owners[i]);
                if (!p)
                    b.e->fail("Variable required");
                a[i].tag = Tag::Ref;
                a[i].ref = p;
                break;
            }
            default:
                a[i] = b.e->eval(c);
                break;
            }
        }
        return fn(c, a, static_cast<int>(n));
    });
}

Value ProcVarCall::eval(Ctx &c)
{
    Value f = fn->eval(c);
    // A procedure value is an index into the program's routines; the range is tested before the
    // index is used.
    if (f.tag != Tag::Proc || f.i < 0 || f.i >= static_cast<int64_t>(c.prog->routines.size()))
        fail("Procedure variable is not assigned", "EAccessViolation");
    Routine *rt = c.prog->routines[static_cast<size_t>(f.i)].get();
    if (rt->isNative || rt->paramSlot.size() != args.size())
        fail("Invalid procedure call");
    Value self;
    if (f.aux) {
        // Self becomes one more holder of the object that f already holds, so the count goes up
        // first.
        ++f.aux->refs;
        self = Value::ofHeap(Tag::Obj, f.aux);
    }
    return invoke(c, rt, args, nullptr, f.aux ? &self : nullptr);
}

Value NativeCreate::eval(Ctx &c)
{
    return withPosition(c, this, [&]() -> Value {
        NativeArgs va;
        std::vector<std::pair<Value *, Value>> refs;
        for (const ArgBind &a : args)
            va.push_back(argVariant(c, a, refs));
        const NativeFactory *factory = nullptr;
        // Walks from the class upwards and stops at the nearest factory. It is used only if the
        // constructor has no method of its own.
        for (const ClassInfo *k = cls; k && !factory; k = k->parent)
            if (k->factory)
                factory = &k->factory;
        std::shared_ptr<NativeObject> obj;
        onHostSide(c, cls->library, [&] {
            if (ctor && ctor->method) {
                Variant v = ctor->method(nullptr, va);
                obj = v.toObject();
            } else if (factory) {
                obj = (*factory)(va);
            }
        });
        // Must come before obj is moved into the handle below; a null obj is ignored.
        rememberHostClass(c, obj, cls);
        auto *o = new ObjObj;
        o->cls = cls;
        o->native = std::move(obj);
        return Value::ofHeap(Tag::Obj, o);
    });
}

// Builds the object in a fixed order: registration, typed fields, host part, script constructor.
// The constructor can therefore rely on the fields and the host part being there.
Value ScriptCreate::eval(Ctx &c)
{
    auto *o = new ObjObj;
    o->cls = cls;
    if (c.objects) {
        o->registry = c.objects;
        // Taken before push_back, so it is the object's own position: with 5 objects registered,
        // the new one gets 5.
        o->registryIndex = c.objects->size();
        c.objects->push_back(o);
    }
    o->fields.resize(cls->fields.size());
    for (size_t i = 0; i < cls->fields.size(); ++i)
        initSlot(o->fields[i], cls->fields[i].type);
    Value self = Value::ofHeap(Tag::Obj, o);
    if (nativeCtor) {
        withPosition(c, this, [&]() -> Value {
            NativeArgs va;
            std::vector<std::pair<Value *, Value>> refs;
            for (const ArgBind &a : nativeArgs)
                va.push_back(argVariant(c, a, refs));
            // Makes the list as long as the constructor's parameter list; missing arguments become
            // empty variants.
            va.resize(nativeCtor->sig.params.size());
            onHostSide(c, nativeCtor->anyThread,
                       [&] { o->native = nativeCtor->method(nullptr, va).toObject(); });
            return Value();
        });
    }
    if (ctor)
        ctor->call(c, &self);
    return self;
}

// Creates an object whose class is known only at run time. The declared class itself, or one not
// derived from it, goes to the node prepared at compile time; a descendant reuses that node's
// argument bindings with its own constructor.
Value DynCreate::eval(Ctx &c)
{
    const ClassInfo *k = runtimeClass(cls->eval(c), false, this);
    if (k == declared || !k->inheritsFrom(declared))
        return staticNode->eval(c);
    // the arguments as bound for the declared class's constructor
    std::vector<ArgBind> none;
    std::vector<ArgBind> &scriptArgs = scriptNode && scriptNode->ctor ? scriptNode->ctor->args : none;
    std::vector<ArgBind> &nativeArgs = scriptNode   ? (scriptNode->ctor ? none : scriptNode->nativeArgs)
                                       : nativeNode ? nativeNode->args
                                                    : none;
    auto hostArgs = [&](const Routine *ctor) {
        NativeArgs va;
        std::vector<std::pair<Value *, Value>> refs;
        for (const ArgBind &a : nativeArgs)
            va.push_back(argVariant(c, a, refs));
        // Without a constructor the arguments are still evaluated, for their side effects, but the
        // list passed on is empty.
        va.resize(ctor ? ctor->sig.params.size() : 0);
        return va;
    };
    if (k->native) { // a host class derived from the declared one
        return withPosition(c, this, [&]() -> Value {
            Routine *ctor = k->findMethod(ctorKey);
            NativeArgs va = hostArgs(ctor && ctor->method ? ctor : nullptr);
            std::shared_ptr<NativeObject> obj;
            onHostSide(c, k->library, [&] {
                if (ctor && ctor->method) {
                    obj = ctor->method(nullptr, va).toObject();
                } else {
                    for (const ClassInfo *f = k; f; f = f->parent)
                        if (f->factory) {
                            obj = f->factory(va);
                            break;
                        }
                }
            });
            rememberHostClass(c, obj, k);
            auto *o = new ObjObj;
            o->cls = k;
            o->native = std::move(obj);
            return Value::ofHeap(Tag::Obj, o);
        });
    }
    auto *o = new ObjObj;
    o->cls = k;
    if (c.objects) {
        o->registry = c.objects;
        o->registryIndex = c.objects->size();
        c.objects->push_back(o);
    }
    o->fields.resize(k->fields.size());
    for (size_t i = 0; i < k->fields.size(); ++i)
        initSlot(o->fields[i], k->fields[i].type);
    Value self = Value::ofHeap(Tag::Obj, o);
    Routine *ctor = k->findMethod(ctorKey);
    // The descendant's constructor runs only if it is a script routine with a body and takes as
    // many parameters as were bound for the declared class.
    bool scriptCtor = ctor && !ctor->isNative && ctor->body && ctor->paramSlot.size() == scriptArgs.size();
    Routine *nativeCtor = nullptr;
    // The nearest host ancestor with a constructor makes the host part, before the script
    // constructor runs.
    for (const ClassInfo *f = k->parent; f; f = f->parent)
        if (f->native && f->constructorFn) {
            nativeCtor = f->constructorFn;
            break;
        }
    if (nativeCtor && nativeCtor->method) {
        withPosition(c, this, [&]() -> Value {
            NativeArgs va = hostArgs(nativeCtor);
            if (scriptCtor) // the script constructor's inherited Create makes the host part again
                for (Variant &v : va)
                    v = Variant();
            onHostSide(c, nativeCtor->anyThread,
                       [&] { o->native = nativeCtor->method(nullptr, va).toObject(); });
            return Value();
        });
    }
    if (scriptCtor) {
        try {
            invoke(c, ctor, scriptArgs, nullptr, &self);
        } catch (ScriptError &) {
            rethrowAt(this);
        }
    }
    return self;
}

// Replaces the host part inside the existing object, so references to the script object stay
// valid. It yields no value because the caller already has the object.
Value InheritedNativeCreate::eval(Ctx &c)
{
    Value s = self->eval(c);
    ObjObj *o = liveObject(s, this);
    return withPosition(c, this, [&]() -> Value {
        NativeArgs va;
        std::vector<std::pair<Value *, Value>> refs;
        for (const ArgBind &a : args)
            va.push_back(argVariant(c, a, refs));
        va.resize(ctor->sig.params.size());
        onHostSide(c, ctor->anyThread, [&] { o->native = ctor->method(nullptr, va).toObject(); });
        return Value();
    });
}

Value PropGet::eval(Ctx &c)
{
    return withPosition(c, this, [&]() -> Value {
        Value self = obj->eval(c);
        ObjObj *o = liveObject(self, this);
        if (prop->readField >= 0) {
            if (static_cast<size_t>(prop->readField) >= o->fields.size())
                fail("Invalid class typecast", "EInvalidCast");
            return o->fields[static_cast<size_t>(prop->readField)];
        }
        if (prop->readFn) {
            std::vector<Value> args;
            for (Expr *e : index)
                args.push_back(e->eval(c));
            return invokeRoutine(c, prop->readFn, args, &self);
        }
        if (!prop->get)
            fail("Property " + prop->name + " cannot be read");
        NativeArgs idx;
        for (size_t i = 0; i < index.size(); ++i)
            idx.push_back(
                toVariant(index[i]->eval(c), i < prop->index.size() ? prop->index[i].type : nullptr));
        Variant got;
        onHostSide(c, prop->anyThread, [&] { got = prop->get(o->native.get(), idx); });
        Value out = fromVariant(got, prop->type);
        restoreHostClass(c, out);
        return out;
    });
}

Flow PropSet::exec(Ctx &c)
{
    Value v = value->eval(c);
    Value self = obj->eval(c);
    ObjObj *o = liveObject(self, obj);
    if (prop->writeField >= 0) {
        if (static_cast<size_t>(prop->writeField) >= o->fields.size())
            obj->fail("Invalid class typecast", "EInvalidCast");
        o->fields[static_cast<size_t>(prop->writeField)] = std::move(v);
        return Flow::Normal;
    }
    if (prop->writeFn) {
        std::vector<Value> args;
        for (Expr *e : index)
            args.push_back(e->eval(c));
        args.push_back(std::move(v));
        invokeRoutine(c, prop->writeFn, args, &self);
        return Flow::Normal;
    }
    if (!prop->set)
        rtError("Property " + prop->name + " cannot be written", pos.file, pos.row, pos.col);
    try {
        NativeArgs idx;
        for (size_t i = 0; i < index.size(); ++i)
            idx.push_back(
                toVariant(index[i]->eval(c), i < prop->index.size() ? prop->index[i].type : nullptr));
        const Variant value = toVariant(v, prop->type);
        onHostSide(c, prop->anyThread, [&] { prop->set(o->native.get(), idx, value); });
        if (c.hostCallError)
            c.hostCallError.reset();
    } catch (ScriptError &e) {
        if (c.hostCallError)
            throwHostCallError(c);
        if (e.row == 0 && !e.fatal) {
            e.file = pos.file;
            e.row = pos.row;
            e.col = pos.col;
        }
        throw;
    } catch (std::exception &e) {
        if (c.hostCallError)
            throwHostCallError(c);
        rtError(e.what(), pos.file, pos.row, pos.col);
    }
    return Flow::Normal;
}

// ---------------------------------------------------------------- exceptions

namespace {
// Returns the object the script raised, if there is one. Otherwise it wraps the message in a new
// object, looking the class up in lower case: "EOutOfMemory" is sought as "eoutofmemory". An
// unknown name falls back to the program's general exception class.
Value exceptionObject(Ctx &c, const ScriptError &e, const ClassInfo *fallback)
{
    if (e.object.tag == Tag::Obj && e.object.p)
        return e.object;
    ClassInfo *cls = nullptr;
    std::string lname = e.className;
    for (char &ch : lname)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    auto it = c.prog->classByName.find(lname);
    if (it != c.prog->classByName.end())
        cls = it->second;
    if (!cls)
        cls = c.prog->exceptionClass;
    (void)fallback;
    auto *o = new ObjObj;
    o->cls = cls;
    auto ex = std::make_shared<ExceptionObject>();
    ex->message = e.message;
    o->native = ex;
    return Value::ofHeap(Tag::Obj, o);
}

// Removes the current exception when the handler ends, also when it raises another. The entry must
// be pushed before the guard is made.
struct ExcGuard
{
    Ctx &c;
    ~ExcGuard() { c.excStack.pop_back(); }
};
} // namespace

Flow TryExcept::exec(Ctx &c)
{
    ScriptError err;
    try {
        return body ? body->exec(c) : Flow::Normal;
    } catch (ScriptError &e) {
        if (e.fatal)
            throw;
        // The error is moved out so that the handlers run after the catch block has ended.
        err = std::move(e);
    }
    // one object for the whole handling: ExceptObject, `on E:` and raise; all see it
    if (err.object.tag != Tag::Obj || !err.object.p)
        err.object = exceptionObject(c, err, nullptr);
    c.excStack.push_back(err);
    ExcGuard g{c};
    if (!hasOn)
        return otherwise ? otherwise->exec(c) : Flow::Normal;
    Value obj = err.object;
    auto *o = static_cast<ObjObj *>(obj.p);
    for (Handler &h : handlers) {
        // Handlers are tried in source order and the first match wins; one without a class matches
        // any object.
        if (h.cls && !(o->cls && o->cls->inheritsFrom(h.cls)))
            continue;
        // The frame guards have restored c.fp during unwinding, so a local slot is found in this
        // routine's own frame.
        if (h.slot >= 0)
            (h.global ? c.globals : c.fp)[h.slot] = obj;
        return h.body ? h.body->exec(c) : Flow::Normal;
    }
    if (otherwise)
        return otherwise->exec(c);
    // No handler matched, so the same error goes on outwards with its object and position.
    throw err;
}

Flow RaiseStmt::exec(Ctx &c)
{
    if (!e) {
        if (c.excStack.empty())
            rtError("Re-raising an exception only allowed in exception handler", pos.file, pos.row, pos.col);
        // A copy is needed because ExcGuard pops the stack entry while the throw unwinds. The copy
        // keeps the position of the first raise.
        ScriptError again = c.excStack.back();
        if (again.object.tag == Tag::Obj && again.object.p) // the message as the handler left it
            if (auto *ex =
                    dynamic_cast<ExceptionObject *>(static_cast<ObjObj *>(again.object.p)->native.get()))
                again.message = ex->message;
        throw again;
    }
    Value v = e->eval(c);
    ScriptError err;
    err.file = pos.file;
    err.row = pos.row;
    err.col = pos.col;
    // Any object can be raised. The message comes from its host part if that is an
    // ExceptionObject, and the object travels with the error so that handlers receive the same
    // one.
    if (v.tag == Tag::Obj && v.p) {
        auto *o = static_cast<ObjObj *>(v.p);
        if (auto *ex = dynamic_cast<ExceptionObject *>(o->native.get()))
            err.message = ex->message;
        if (o->cls)
            err.className = o->cls->name;
        err.object = v;
    } else if (v.tag == Tag::Str) {
        err.message = v.str();
    } else {
        err.message = "Exception raised";
    }
    throw err;
}

} // namespace kivo::script

namespace kivo::script {

// Freeing nil does nothing. The ObjObj itself stays while values refer to it; the freed flag lets
// a second free be reported.
Value FreeObj::eval(Ctx &c)
{
    Value v = obj->eval(c);
    if (v.tag != Tag::Obj || !v.p)
        return Value();
    auto *o = static_cast<ObjObj *>(v.p);
    if (o->freed)
        fail("Invalid pointer operation: object was already freed", "EInvalidPointer");
    // The script destructor runs first, while the fields and the host part are still in place for
    // it to use.
    if (o->cls && !o->cls->native) {
        Routine *d = o->cls->findMethod("destroy");
        if (d && !d->isNative) {
            std::vector<Value> none;
            invokeRoutine(c, d, none, &v);
        }
    }
    o->freed = true;
    o->native.reset();
    // The fields are moved to a local and released on return, so a field whose release leads back
    // to this object finds it already emptied.
    std::vector<Value> fields = std::move(o->fields);
    o->fields.clear();
    return Value();
}

} // namespace kivo::script
