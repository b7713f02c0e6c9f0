#pragma once

#include <QString>
#include <QStringList>

namespace kivo {

class IniDocument;

// Values of Kivo.ini that LoadSettings reads beside the settings record; each has its own
// writer elsewhere (the info panel, the language command, favorites, highlights, sessions).
struct SettingsKeptValues
{
    int infobarHeight = 160;                            // Infobar/height
    QString languageModule = QStringLiteral("english"); // language/module
    bool languageEnabled = false;                       // language/enabled
    QStringList favorites;                              // favorites/count, i1 ... (delimited list texts)
    QStringList highlights; // highlights/count, h1 ... (delimited list texts: word,trigger,colour)
    QStringList session;    // sessiondata/objects, session0 ... (session URL forms)
    // scriptlibraries/count, lib1 ...: libraries (absolute paths) the user allows scripts to
    // load besides those of the program folder.
    QStringList scriptLibraries;

    bool operator==(const SettingsKeptValues &) const = default;
};

SettingsKeptValues readKeptValues(const IniDocument &file);

// A numbered list in one section: `countKey` holds the count, items are under prefix + number
// from `firstIndex` on. Reading goes from the first number up to the count (a missing key
// reads as empty; a count above maxIndexedItems or below 0 is cut to that range).
inline constexpr int maxIndexedItems = 10000;
QStringList readIndexedList(const IniDocument &file, QStringView section, QStringView countKey,
                            QStringView prefix, int firstIndex);
// Writes the count and every item, and removes the numbered keys past the new end.
void writeIndexedList(IniDocument &file, QStringView section, QStringView countKey, QStringView prefix,
                      int firstIndex, const QStringList &items);

// The writers of the values kept beside the record.
void writeInfobarHeight(IniDocument &file, int height);
void writeFavorites(IniDocument &file, const QStringList &favorites);
void writeHighlights(IniDocument &file, const QStringList &highlights);
void writeSession(IniDocument &file, const QStringList &session);
void writeScriptLibraries(IniDocument &file, const QStringList &libraries);

} // namespace kivo
