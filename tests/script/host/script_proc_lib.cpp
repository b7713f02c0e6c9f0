// A small shared library for the script's loadlibrary / rundllproc calls: each procedure records
// its call where the test reads it back through the getters.
#include <cstring>
#include <stdexcept>

namespace {
int calls = 0;
char lastParam[256] = {};
} // namespace

extern "C" {

__attribute__((visibility("default"))) void kivo_proc_noparam()
{
    ++calls;
}

__attribute__((visibility("default"))) void kivo_proc_param(const char *param)
{
    calls += 100;
    std::strncpy(lastParam, param, sizeof lastParam - 1);
}

__attribute__((visibility("default"))) void kivo_proc_throws()
{
    throw std::runtime_error("proc went wrong");
}

__attribute__((visibility("default"))) int kivo_proc_calls()
{
    return calls;
}

__attribute__((visibility("default"))) const char *kivo_proc_last_param()
{
    return lastParam;
}
}
