// Arbitrary bytes as a TLS policy: the "sts" capability value a server offers, and the file of
// remembered policies. The first byte picks which. What is read must write back and read the
// same; a port is always one a connection can use.
#include "irc/tidirc.h"
#include "server/core/stspolicies.h"

#include <cstddef>
#include <cstdint>

using kivo::server::StsPolicies;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0 || size > 65536)
        return 0;
    const QByteArrayView input(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));
    if (data[0] & 1) {
        int port = -1;
        qint64 duration = -2;
        kivo::irc::TIdIRC::ParseStsPolicy(input, port, duration);
        if (port < 0 || port > 65535 || duration < -1)
            __builtin_trap();
        return 0;
    }
    const std::vector<StsPolicies::Policy> policies = StsPolicies::Parse(input);
    if (int(policies.size()) > StsPolicies::kMaxPolicies)
        __builtin_trap();
    for (const StsPolicies::Policy &p : policies) {
        if (p.port <= 0 || p.port > 65535 || p.expires <= 0 || p.host.isEmpty())
            __builtin_trap();
    }
    if (StsPolicies::Parse(StsPolicies::Write(policies)) != policies)
        __builtin_trap(); // writing back must keep every policy
    return 0;
}
