// Routines declared `external 'name@library'`: calls into shared libraries through dlopen/dlsym.
//
// Parameters and results may be integers, booleans, characters, strings (passed as zero-terminated
// pointers) and Single/Double floats, with the platform's C calling convention. The call goes through
// one prototype with all integer arguments first and all floating-point ones after: the x86-64 and
// AArch64 conventions give integer and floating-point arguments separate registers, so the callee
// finds each argument where it expects it. Arguments beyond the registers go on the stack in order,
// which works while only one of the two kinds spills: up to 12 integer arguments (with at most 8
// floating-point ones) or up to 16 floating-point ones (with integers in registers only). Variadic C
// functions (printf) cannot be called. The library is loaded at the first call; a missing library or
// symbol is a run-time error naming it.
#include "script/engine/library.h"

#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <stdexcept>

namespace kivo::script {

namespace {

#if defined(__x86_64__)
constexpr size_t intRegisters = 6;
#elif defined(__aarch64__)
constexpr size_t intRegisters = 8;
#else
constexpr size_t intRegisters = 0;
#endif
constexpr size_t floatRegisters = 8;
constexpr size_t maxInts = 12;
constexpr size_t maxFloats = 16;

struct Library
{
    void *handle = nullptr;
    ~Library()
    {
        if (handle)
            dlclose(handle);
    }
};

enum class Kind { Int, Str, Double, Single };

Kind kindOf(const Type *t)
{
    if (t->k == TK::Str)
        return Kind::Str;
    if (t->k == TK::Float)
        return t->bits == 32 ? Kind::Single : Kind::Double;
    return Kind::Int;
}

bool supported(const Type *t)
{
    return t->isOrdinal() || t->k == TK::Str || t->k == TK::Float;
}

// A Single travels in the low half of a floating-point register or stack slot.
double singleBits(double d)
{
    float f = static_cast<float>(d);
    uint64_t bits = 0;
    std::memcpy(&bits, &f, sizeof f);
    double out;
    std::memcpy(&out, &bits, sizeof out);
    return out;
}

using I = intptr_t;
// integers spill: 12 integers, 8 doubles
template<class R>
using SpillInts = R (*)(I, I, I, I, I, I, I, I, I, I, I, I, double, double, double, double, double, double,
                        double, double);
// floats spill: registers of integers, 16 doubles
#if defined(__aarch64__)
template<class R>
using SpillFloats = R (*)(I, I, I, I, I, I, I, I, double, double, double, double, double, double, double,
                          double, double, double, double, double, double, double, double, double);
#else
template<class R>
using SpillFloats = R (*)(I, I, I, I, I, I, double, double, double, double, double, double, double, double,
                          double, double, double, double, double, double, double, double);
#endif

template<class R> R callWith(void *fn, bool floatsSpill, const I *a, const double *d)
{
    if (floatsSpill) {
#if defined(__aarch64__)
        return reinterpret_cast<SpillFloats<R>>(fn)(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], d[0],
                                                    d[1], d[2], d[3], d[4], d[5], d[6], d[7], d[8], d[9],
                                                    d[10], d[11], d[12], d[13], d[14], d[15]);
#else
        return reinterpret_cast<SpillFloats<R>>(fn)(a[0], a[1], a[2], a[3], a[4], a[5], d[0], d[1], d[2],
                                                    d[3], d[4], d[5], d[6], d[7], d[8], d[9], d[10], d[11],
                                                    d[12], d[13], d[14], d[15]);
#endif
    }
    return reinterpret_cast<SpillInts<R>>(fn)(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9],
                                              a[10], a[11], d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]);
}

} // namespace

NativeFunction externalFunction(const std::string &library, const std::string &name, const Signature &sig,
                                std::string *error)
{
    if (intRegisters == 0) {
        *error = "External routines are not supported on this platform";
        return nullptr;
    }
    std::vector<Kind> kinds;
    size_t ints = 0, floats = 0;
    for (const Param &p : sig.params) {
        if (p.isRef() || !supported(p.type)) {
            *error =
                "External routines take integer, boolean, character, string and floating point parameters "
                "only";
            return nullptr;
        }
        kinds.push_back(kindOf(p.type));
        (kinds.back() == Kind::Double || kinds.back() == Kind::Single ? floats : ints)++;
    }
    bool floatsSpill = floats > floatRegisters;
    if (ints > maxInts || floats > maxFloats || (floatsSpill && ints > intRegisters)) {
        *error = "External routines take at most " + std::to_string(maxInts) + " integer and " +
                 std::to_string(floatRegisters) + " floating point parameters (or " +
                 std::to_string(intRegisters) + " and " + std::to_string(maxFloats) + ")";
        return nullptr;
    }
    if (sig.result && !supported(sig.result)) {
        *error =
            "External routines return integer, boolean, character, string or floating point results only";
        return nullptr;
    }
    auto lib = std::make_shared<Library>();
    auto fnPtr = std::make_shared<void *>(nullptr);
    bool hasResult = sig.result != nullptr;
    Kind result = hasResult ? kindOf(sig.result) : Kind::Int;
    // an integer result comes in a register of which only the declared width is defined
    Type resultInt;
    if (hasResult && sig.result->k == TK::Int) {
        resultInt.bits = sig.result->bits;
        resultInt.isSigned = sig.result->isSigned;
    } else if (hasResult && sig.result->k != TK::Str) {
        resultInt.bits = sig.result->k == TK::Char || sig.result->k == TK::Bool ? 8 : 32;
        resultInt.isSigned = false;
    }
    return [lib, fnPtr, library, name, kinds, floatsSpill, hasResult, result, resultBits = resultInt.bits,
            resultSigned = resultInt.isSigned](NativeArgs &args) -> Variant {
        if (!*fnPtr) {
            if (!lib->handle)
                lib->handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!lib->handle) {
                const char *why = dlerror();
                throw std::runtime_error("Could not load library '" + library + "'" +
                                         (why ? std::string(": ") + why : std::string()));
            }
            dlerror();
            *fnPtr = dlsym(lib->handle, name.c_str());
            if (!*fnPtr)
                throw std::runtime_error("Could not find '" + name + "' in '" + library + "'");
        }
        std::vector<std::string> strings(args.size());
        I a[maxInts] = {};
        double d[maxFloats] = {};
        size_t ni = 0, nf = 0;
        for (size_t i = 0; i < args.size() && i < kinds.size(); ++i) {
            switch (kinds[i]) {
            case Kind::Str:
                strings[i] = args[i].toString();
                a[ni++] = reinterpret_cast<I>(strings[i].c_str());
                break;
            case Kind::Int:
                a[ni++] = static_cast<I>(args[i].toInt());
                break;
            case Kind::Double:
                d[nf++] = args[i].toFloat();
                break;
            case Kind::Single:
                d[nf++] = singleBits(args[i].toFloat());
                break;
            }
        }
        if (result == Kind::Double)
            return Variant(callWith<double>(*fnPtr, floatsSpill, a, d));
        if (result == Kind::Single)
            return Variant(static_cast<double>(callWith<float>(*fnPtr, floatsSpill, a, d)));
        I r = callWith<I>(*fnPtr, floatsSpill, a, d);
        if (!hasResult)
            return Variant();
        if (result == Kind::Str)
            return Variant(std::string(r ? reinterpret_cast<const char *>(r) : ""));
        Type t;
        t.bits = resultBits;
        t.isSigned = resultSigned;
        return Variant(truncInt(static_cast<int64_t>(r), &t));
    };
}

} // namespace kivo::script
