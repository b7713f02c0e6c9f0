// Tag format strings: any text expands without trouble, and text without "%" stays as it is.
#include "features/core/tagformat.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString format = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    static const QHash<QString, QString> fields = {{QStringLiteral("TITL"), QStringLiteral("Title, (x)")},
                                                   {QStringLiteral("ARTI"), QStringLiteral("%ARTI")},
                                                   {QStringLiteral("YEAR"), QString()}};
    const QString out = kivo::formatTags(format, fields);
    if (!format.contains(u'%') && out != format)
        std::abort();
    return 0;
}
