// smileydata.ini of a smiley pack comes with packs from anywhere: its reading must hold for any
// bytes, keep the icon size within bounds and never let a refused icon name through.
#include "features/core/smileypack.h"

#include <cstdint>
#include <cstdlib>

using namespace kivo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const SmileyData d = SmileyData::parse(bytes);
    if (d.iconsize < 1 || d.iconsize > SmileyData::maxIconSize)
        std::abort();
    for (const QStringList *list : {&d.files, &d.smiles}) {
        for (const QString &item : *list) {
            if (item.isEmpty() || item.size() > bytes.size())
                std::abort();
        }
    }
    for (const QString &file : d.files) {
        const QString name = file + QStringLiteral(".ico");
        if (SmileyData::isPlainName(name) && (name.contains(u'/') || name.contains(u'\\')))
            std::abort();
    }
    return 0;
}
