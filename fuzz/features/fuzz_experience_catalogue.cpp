// experience.ini comes from a web server the user names: its reading must hold for any bytes,
// keep the counts within their bounds, and no file or folder it names may resolve outside the
// add-on folder.
#include "features/core/experiencecatalogue.h"

#include <cstdint>
#include <cstdlib>

using namespace kivo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const ExperienceCatalogue catalogue = ExperienceCatalogue::parse(bytes);
    if (catalogue.items.size() > size_t(ExperienceCatalogue::maxItems))
        std::abort();
    static const QString base = QStringLiteral("/nonexistent-kivo-fuzz/Kivo");
    const AddonTargets targets{base, QStringLiteral("/nonexistent-kivo-fuzz/program")};
    for (const ExperienceItem &item : catalogue.items) {
        for (const QStringList *list : {&item.lines, &item.files, &item.uris, &item.folders, &item.sha256}) {
            if (list->size() > ExperienceCatalogue::maxListItems)
                std::abort();
        }
        for (int k = 0; k < item.files.size(); ++k) {
            const std::optional<QByteArray> digest = item.Digest(k);
            if (digest && !digest->isEmpty() && digest->size() != 32)
                std::abort();
            for (const std::optional<QString> &path :
                 {targets.Resolve(item.files.at(k)), targets.ResolveFile(item.files.at(k))}) {
                if (path && !path->startsWith(base + u'/'))
                    std::abort();
            }
        }
        for (const QString &folder : item.folders) {
            if (const std::optional<QString> path = targets.Resolve(folder);
                path && !path->startsWith(base + u'/'))
                std::abort();
        }
        (void)item.Caption();
    }
    return 0;
}
