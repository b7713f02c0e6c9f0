// Enciphered script lines (.cps files and includes, which may come from anyone): any text
// deciphers without trouble, and enciphering the result and deciphering it again gives the same
// bytes.
#include "script/host/scriptcipher.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using kivo::script::ScriptCipher;
    const QByteArrayView line(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray plain = ScriptCipher::DecipherLine(line);
    if (plain.size() != qsizetype(size / 2))
        std::abort();
    if (ScriptCipher::DecipherLine(ScriptCipher::EncipherLine(plain)) != plain)
        std::abort();
    return 0;
}
