// An eSI plug-in module for the tests: a few routines for scripts, one that reports an error,
// one that throws, and a plain C function for `external` declarations.
#include "script/host/esiplugin.h"

#include <stdexcept>
#include <string>

extern "C" {

// C linkage and default visibility keep the plain name in the library's symbol table, where a
// loader can look it up. The literal stays valid as long as the module is mapped.
__attribute__((visibility("default"))) const char *eSIName(void)
{
    return "Kivo example module";
}

// Pairs of routine name and declaration, separated by commas. The quotes keep the commas inside a
// parameter list from splitting it. The last name has no declaration, so that a test can check it
// is skipped.
__attribute__((visibility("default"))) const char *eSIExports(void)
{
    return "AddTwo,\"function AddTwo(a, b: Integer): Integer\","
           "Greet,\"function Greet(const Who: string): string\","
           "FailHard,\"function FailHard(n: Integer): Integer\","
           "ThrowInside,\"procedure ThrowInside\","
           "Unpaired";
}

__attribute__((visibility("default"))) int AddTwo(KivoEsiCall *call)
{
    // The count is tested first, so the arguments are read only when both are there.
    if (call->argc != 2 || call->args[0].kind != KIVO_ESI_INT || call->args[1].kind != KIVO_ESI_INT) {
        call->set_error(call, "AddTwo wants two integers");
        return KIVO_ESI_FAILED;
    }
    call->set_int(call, call->args[0].i + call->args[1].i);
    return KIVO_ESI_OK;
}

// Expects the one string its declaration promises. The length is passed explicitly both ways, so
// the text needn't end at a NUL: "bob" gives "hello bob".
__attribute__((visibility("default"))) int Greet(KivoEsiCall *call)
{
    const std::string text = "hello " + std::string(call->args[0].s, call->args[0].len);
    call->set_string(call, text.data(), text.size());
    return KIVO_ESI_OK;
}

// Zero is refused like a negative number; a positive n comes back unchanged.
__attribute__((visibility("default"))) int FailHard(KivoEsiCall *call)
{
    if (call->args[0].i <= 0) {
        call->set_error(call, "n must be positive");
        return KIVO_ESI_FAILED;
    }
    call->set_int(call, call->args[0].i);
    return KIVO_ESI_OK;
}

// Returns no status at all: the exception leaves the routine, and its text is what the tests look
// for on the console.
__attribute__((visibility("default"))) int ThrowInside(KivoEsiCall *)
{
    throw std::runtime_error("thrown inside the module");
}

// Takes plain integers instead of a call record and isn't listed in eSIExports; scripts reach it
// by its symbol name.
__attribute__((visibility("default"))) long long kivo_esi_plain_add(long long a, long long b)
{
    return a + b;
}
}
