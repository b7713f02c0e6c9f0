// Run-time values of the script engine: a 16-byte tagged slot with reference-counted heap parts.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace kivo::script {

class NativeObject;
struct NativeClassInfo;
struct ClassInfo;

// Tags from Str on own a reference-counted heap part in p.
// Bool appears only in variants (typed booleans are stored as Int).
// Set: a set of up to 256 elements (SetObj; typed sets of up to 64 elements are Int bit masks).
enum class Tag : uint8_t { Empty, Int, Float, Ref, Proc, Nil, Bool, Str, Arr, Rec, Obj, Set, WStr };

struct Heap
{
    int32_t refs = 1;
    virtual ~Heap() = default;
};

struct Value;

struct StrObj : Heap
{
    std::string s;
};

// WideString: UTF-16 code units.
struct WStrObj : Heap
{
    std::u16string s;
};

// A set of ordinals 0..255 (null pointer: the empty set). Shared copies are never modified.
struct SetObj : Heap
{
    uint64_t w[4] = {0, 0, 0, 0};
};

struct Value
{
    union {
        int64_t i;
        double d;
        Heap *p;
        Value *ref;
    };
    Tag tag = Tag::Empty;
    // Procedure values: index of the routine in i, bound object in aux (tag Proc).
    Heap *aux = nullptr;

    Value() : i(0) {}
    static Value ofInt(int64_t v)
    {
        Value r;
        r.tag = Tag::Int;
        r.i = v;
        return r;
    }
    static Value ofFloat(double v)
    {
        Value r;
        r.tag = Tag::Float;
        r.d = v;
        return r;
    }
    static Value ofStr(std::string s)
    {
        Value r;
        r.tag = Tag::Str;
        if (s.empty()) {
            r.p = nullptr;
        } else {
            auto *o = new StrObj;
            o->s = std::move(s);
            r.p = o;
        }
        return r;
    }
    static Value ofWStr(std::u16string s)
    {
        Value r;
        r.tag = Tag::WStr;
        if (s.empty()) {
            r.p = nullptr;
        } else {
            auto *o = new WStrObj;
            o->s = std::move(s);
            r.p = o;
        }
        return r;
    }
    static Value ofHeap(Tag t, Heap *h) // takes over one reference
    {
        Value r;
        r.tag = t;
        r.p = h;
        return r;
    }
    Value(const Value &o) : i(o.i), tag(o.tag), aux(o.aux) { retain(); }
    Value(Value &&o) noexcept : i(o.i), tag(o.tag), aux(o.aux)
    {
        o.tag = Tag::Empty;
        o.aux = nullptr;
    }
    Value &operator=(const Value &o)
    {
        if (this != &o) {
            Value t(o);
            swap(t);
        }
        return *this;
    }
    Value &operator=(Value &&o) noexcept
    {
        if (this != &o) {
            release();
            i = o.i;
            tag = o.tag;
            aux = o.aux;
            o.tag = Tag::Empty;
            o.aux = nullptr;
        }
        return *this;
    }
    ~Value() { release(); }
    void swap(Value &o) noexcept
    {
        std::swap(i, o.i);
        std::swap(tag, o.tag);
        std::swap(aux, o.aux);
    }
    bool isHeap() const { return tag >= Tag::Str && p; }
    void retain()
    {
        if (tag >= Tag::Str && p)
            ++p->refs;
        if (aux)
            ++aux->refs;
    }
    void release()
    {
        if (tag >= Tag::Str && p && --p->refs == 0)
            delete p;
        if (aux && --aux->refs == 0)
            delete aux;
        aux = nullptr;
    }
    void clear()
    {
        release();
        tag = Tag::Empty;
        i = 0;
    }

    // String access (tag Str; null pointer is the empty string).
    const std::string &str() const;
    std::string &mutableStr(); // makes the string unique
    size_t strLen() const { return p ? static_cast<StrObj *>(p)->s.size() : 0; }
    // WideString access (tag WStr; null pointer is the empty string).
    const std::u16string &wstr() const;
    std::u16string &mutableWStr(); // makes the string unique
    size_t wstrLen() const { return p ? static_cast<WStrObj *>(p)->s.size() : 0; }
};

struct ArrObj : Heap
{
    std::vector<Value> items;
    int64_t low = 0; // lower bound (static arrays)
};

struct RecObj : Heap
{
    std::vector<Value> fields;
};

// A class instance: a script class (fields) or a host object.
struct ObjObj : Heap
{
    const ClassInfo *cls = nullptr;
    std::vector<Value> fields;
    std::shared_ptr<NativeObject> native;
    bool freed = false;
    // Script objects are listed with their engine so that reference cycles are broken when the
    // program is unloaded.
    std::vector<ObjObj *> *registry = nullptr;
    size_t registryIndex = 0;
    ~ObjObj() override
    {
        if (registry) {
            ObjObj *last = registry->back();
            (*registry)[registryIndex] = last;
            last->registryIndex = registryIndex;
            registry->pop_back();
        }
    }
};

// Exceptions raised inside scripts.
struct ScriptError
{
    std::string message;
    int file = -1;
    int row = 0;
    int col = 0;
    bool fatal = false; // step limit, stack exhaustion: not caught by try/except
    std::string className = "Exception";
    Value object; // the raised exception object, when the script raised one
};

} // namespace kivo::script
