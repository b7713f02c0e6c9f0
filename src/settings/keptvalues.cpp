#include "settings/keptvalues.h"

#include "base/inidocument.h"

#include <algorithm>

namespace kivo {

QStringList readIndexedList(const IniDocument &file, QStringView section, QStringView countKey,
                            QStringView prefix, int firstIndex)
{
    const int count = std::clamp(file.readInteger(section, countKey, 0), 0, maxIndexedItems);
    QStringList items;
    items.reserve(count);
    for (int i = 0; i < count; ++i)
        items.append(file.readString(section, QString(prefix + QString::number(firstIndex + i))));
    return items;
}

void writeIndexedList(IniDocument &file, QStringView section, QStringView countKey, QStringView prefix,
                      int firstIndex, const QStringList &items)
{
    file.writeInteger(section, countKey, int(items.size()));
    for (int i = 0; i < items.size(); ++i)
        file.writeText(section, QString(prefix + QString::number(firstIndex + i)), items[i]);
    for (int i = int(items.size());; ++i) {
        const QString key = prefix + QString::number(firstIndex + i);
        if (!file.hasKey(section, key))
            break;
        file.removeKey(section, key);
    }
}

SettingsKeptValues readKeptValues(const IniDocument &file)
{
    SettingsKeptValues kept;
    kept.infobarHeight = file.readInteger(u"Infobar", u"height", kept.infobarHeight);
    kept.languageModule = file.readString(u"language", u"module", kept.languageModule);
    kept.languageEnabled = file.readBool(u"language", u"enabled", kept.languageEnabled);
    kept.favorites = readIndexedList(file, u"favorites", u"count", u"i", 1);
    kept.highlights = readIndexedList(file, u"highlights", u"count", u"h", 1);
    kept.session = readIndexedList(file, u"sessiondata", u"objects", u"session", 0);
    kept.scriptLibraries = readIndexedList(file, u"scriptlibraries", u"count", u"lib", 1);
    return kept;
}

void writeInfobarHeight(IniDocument &file, int height)
{
    file.writeInteger(u"Infobar", u"height", height);
}

void writeFavorites(IniDocument &file, const QStringList &favorites)
{
    writeIndexedList(file, u"favorites", u"count", u"i", 1, favorites);
}

void writeHighlights(IniDocument &file, const QStringList &highlights)
{
    writeIndexedList(file, u"highlights", u"count", u"h", 1, highlights);
}

void writeSession(IniDocument &file, const QStringList &session)
{
    writeIndexedList(file, u"sessiondata", u"objects", u"session", 0, session);
}

void writeScriptLibraries(IniDocument &file, const QStringList &libraries)
{
    writeIndexedList(file, u"scriptlibraries", u"count", u"lib", 1, libraries);
}

} // namespace kivo
