// Web addresses in message text from the network: every address found is a piece of the text
// that starts with a web prefix and holds no blank.
#include "features/core/urlcatcher.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QByteArray &address : kivo::UrlCatcher::findUrls(text)) {
        if (address.isEmpty() || address.contains(' ') || !text.contains(address))
            std::abort();
    }
    return 0;
}
