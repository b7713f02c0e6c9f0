// Routines declared `external 'name@library'`: calls into shared libraries through dlopen/dlsym.
// Integer, boolean, character, string (as a zero-terminated pointer) and no-result signatures of up to
// eight parameters are supported, using the platform's C calling convention.
#include "library.h"

#include <dlfcn.h>
#include <memory>
#include <stdexcept>

namespace kivo::script {

namespace {
struct Library
{
    void *handle = nullptr;
    ~Library()
    {
        if (handle)
            dlclose(handle);
    }
};
} // namespace

NativeFunction externalFunction(const std::string &library, const std::string &name, const Signature &sig,
                                std::string *error)
{
    if (sig.params.size() > 8) {
        *error = "External routines take at most 8 parameters";
        return nullptr;
    }
    for (const Param &p : sig.params)
        if (p.isRef() || !(p.type->isOrdinal() || p.type->k == TK::Str)) {
            *error = "External routines take integer, boolean, character and string parameters only";
            return nullptr;
        }
    if (sig.result && !(sig.result->isOrdinal() || sig.result->k == TK::Str)) {
        *error = "External routines return integer, boolean, character or string results only";
        return nullptr;
    }
    auto lib = std::make_shared<Library>();
    auto fnPtr = std::make_shared<void *>(nullptr);
    std::vector<bool> isStr;
    for (const Param &p : sig.params)
        isStr.push_back(p.type->k == TK::Str);
    bool strResult = sig.result && sig.result->k == TK::Str;
    return [lib, fnPtr, library, name, isStr, strResult](NativeArgs &args) -> Variant {
        if (!*fnPtr) {
            if (!lib->handle)
                lib->handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!lib->handle)
                throw std::runtime_error("Could not load library '" + library + "'");
            *fnPtr = dlsym(lib->handle, name.c_str());
            if (!*fnPtr)
                throw std::runtime_error("Could not find '" + name + "' in '" + library + "'");
        }
        std::vector<std::string> strings(args.size());
        intptr_t a[8] = {};
        for (size_t i = 0; i < args.size() && i < 8; ++i) {
            if (isStr[i]) {
                strings[i] = args[i].toString();
                a[i] = reinterpret_cast<intptr_t>(strings[i].c_str());
            } else {
                a[i] = static_cast<intptr_t>(args[i].toInt());
            }
        }
        using Fn =
            intptr_t (*)(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t);
        intptr_t r = reinterpret_cast<Fn>(*fnPtr)(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
        if (strResult)
            return Variant(std::string(r ? reinterpret_cast<const char *>(r) : ""));
        return Variant(static_cast<int64_t>(r));
    };
}

} // namespace kivo::script
