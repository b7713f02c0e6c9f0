// Arbitrary bytes as a message-tags part, as a password for SASLprep and as SCRAM-SHA-256 server
// messages: the tag parser and its escaping, the password preparation, and the SCRAM client steps (malformed
// challenges, huge counts, bad base64). The first byte picks which; the SCRAM iteration count is kept small
// here, since an honest count costs real time per run.
#include "irc/irctags.h"
#include "irc/scramsha256.h"

#include <cstddef>
#include <cstdint>

using namespace kivo::irc;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0 || size > 65536)
        return 0;
    const QByteArrayView input(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));
    if (data[0] & 1) {
        const IrcTags tags = IrcTags::Parse(input);
        const IrcTags again = IrcTags::Parse(tags.ToText());
        if (again.Count() != tags.Count())
            __builtin_trap(); // writing the tags back must keep every one
        for (const auto &[key, value] : tags.Items()) {
            QByteArray written = value;
            written.removeIf([](char c) { return c == '\0'; }); // a NUL is no character of a tag value
            if (again.Value(key) != written || IrcTags::Unescape(IrcTags::Escape(value)) != written ||
                !again.ValueIs(key, written))
                __builtin_trap();
        }
        return 0;
    }
    if (data[0] & 2) {
        const std::optional<QByteArray> prepared = ScramSha256::SaslPrep(input);
        if (prepared && prepared->size() > 64 * input.size() + 64)
            __builtin_trap(); // NFKC grows text by a bounded factor
        return 0;
    }
    // "first\nfinal": a server-first and a server-final message.
    const qsizetype lf = input.indexOf('\n');
    const QByteArrayView first = lf < 0 ? input : input.first(lf);
    const QByteArrayView final = lf < 0 ? QByteArrayView() : input.sliced(lf + 1);
    if (first.contains(",i=") && !first.contains(",i=1,") && !first.endsWith(",i=1"))
        return 0; // only one iteration: the derivation is not what is being tested
    ScramSha256 scram("user", "pencil", "nonce");
    scram.ClientFirst();
    if (!scram.ClientFinal(first).isEmpty())
        (void)scram.VerifyServerFinal(final);
    return 0;
}
