#pragma once

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

namespace kivo {

// What the "&Toys" page shows of a smiley pack: a folder "<name>.psm" in the program folder
// with its smileydata.ini.
struct SmileyPackInfo
{
    QString packname = QStringLiteral("none specified");
    QString author = QStringLiteral("none specified");
    QString date = QStringLiteral("none specified");
    // The icon files in image order (full paths; an empty one for a name that is not a plain
    // file name); empty when the pack names none.
    QStringList iconFiles;

    // The names of the packs in `programFolder`, sorted.
    static QStringList packNames(const QString &programFolder);
    static SmileyPackInfo read(const QString &programFolder, const QString &name);

    // Where the preview draws each of `count` icons in an area `width` pixels wide: from 3, 3,
    // 18 pixels apart, on to the next row when the next icon would come within 36 pixels of
    // the right edge.
    static QList<QPoint> previewPositions(int count, int width);
};

} // namespace kivo
