#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kivo {

class SmileyTable;

// What smileydata.ini of a smiley pack says. Lists are read as delimited list text.
struct SmileyData
{
    static constexpr int defaultIconSize = 16;
    static constexpr int maxIconSize = 64;

    int iconsize = defaultIconSize; // [loader] iconsize, kept within 1..maxIconSize
    QStringList files;              // [loader] files: icon names without ".ico", in image order
    QStringList smiles;             // [detection] smiles: one code per icon
    QString name = QStringLiteral("none specified");     // [author] name
    QString packname = QStringLiteral("none specified"); // [author] packname
    QString date = QStringLiteral("none specified");     // [author] date

    static SmileyData parse(QByteArrayView iniText);
    // Whether an icon name names a file directly inside the pack folder (no separator, not
    // "." or "..", no control character): other names are never opened.
    static bool isPlainName(const QString &name);
};

// One icon of a loaded pack: the picture at the pack's icon size, and at twice the pixels
// when the file holds that size too (null otherwise), for high-density screens.
struct SmileyIcon
{
    QImage image;
    QImage doubled;
};

// A loaded smiley pack: the icons in image order and the codes, code i for icon i.
struct SmileyPack
{
    QString name;
    int iconsize = SmileyData::defaultIconSize;
    std::vector<SmileyIcon> icons;
    QList<QByteArray> codes; // UTF-8
    bool loaded = false;

    // The codes as the conversation views substitute them; null when the pack is not loaded.
    std::shared_ptr<const SmileyTable> Table() const;
};

// Loads the pack `name` (a folder of `programFolder`, "<name>/smileydata.ini" and its .ico
// files) and reports on the console through `writeLine` as "Smileys (<name>): ...". A name
// that is not a plain folder name, a missing or empty file list, a missing detection line or
// one with another number of codes than icons leave the pack unloaded. An icon that cannot be
// used (missing, not a plain name, over 1 MiB, over 64 pixels, not an icon) is reported and
// its place keeps the previous icon (or an empty one), so that indexes stay aligned. Codes
// past the 100 that a line can draw are dropped with a console line.
SmileyPack LoadSmileyPack(const QString &programFolder, const QString &name,
                          const std::function<void(const QString &line)> &writeLine);

// One icon file read as the loader reads it: nothing when it is refused.
std::optional<SmileyIcon> ReadSmileyIcon(const QString &file, int iconsize);

} // namespace kivo
