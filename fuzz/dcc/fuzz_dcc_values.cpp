// What the network hands DCC: the DCC-server greeting, offered file names, address numbers,
// ports and sizes. None of them fails, a stored name never leaves its folder nor passes 255
// bytes, and a size read back is never negative.
#include "dcc/core/dccvalues.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    kivo::dcc::Greeting greeting;
    if (kivo::dcc::ParseGreeting(bytes, greeting) == kivo::dcc::GreetingError::None &&
        (greeting.size < 0 || greeting.name.isEmpty()))
        std::abort();
    const QString name = kivo::dcc::LocalFileName(bytes);
    if (name.isEmpty() || name.contains(u'/') || name == u"." || name == u".." || name.toUtf8().size() > 255)
        std::abort();
    for (QChar c : name) {
        if (c.unicode() < 0x20)
            std::abort();
    }
    if (const auto s = kivo::dcc::ParseSize(bytes); s && *s < 0)
        std::abort();
    if (const auto p = kivo::dcc::ParsePort(bytes); p && *p == 0)
        std::abort();
    (void)kivo::dcc::NumberToAddress(bytes);
    (void)kivo::dcc::AddressToNumber(QString::fromUtf8(bytes));
    return 0;
}
