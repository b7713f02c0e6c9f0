// Delimited list reading: any text splits without trouble, and writing the items back and
// reading them again gives the same items, for the separators and quote characters in use.
#include "base/delimitedtext.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const char separators[] = {',', ' ', ':', '=', '@'};
    const char separator = separators[data[0] % sizeof separators];
    const char quote = (data[0] & 0x80) ? '|' : '"';
    const QByteArrayView bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));

    const QList<QByteArray> items = kivo::splitDelimited(bytes, separator, quote);
    if (kivo::splitDelimited(kivo::joinDelimited(items, separator, quote), separator, quote) != items)
        std::abort();

    const QString text = QString::fromUtf8(bytes);
    const QStringList words =
        kivo::splitDelimited(text, QChar::fromLatin1(separator), QChar::fromLatin1(quote));
    const QString joined = kivo::joinDelimited(words, QChar::fromLatin1(separator), QChar::fromLatin1(quote));
    if (kivo::splitDelimited(joined, QChar::fromLatin1(separator), QChar::fromLatin1(quote)) != words)
        std::abort();
    return 0;
}
