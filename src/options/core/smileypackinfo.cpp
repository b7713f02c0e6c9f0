#include "options/core/smileypackinfo.h"

#include "base/delimitedtext.h"
#include "base/inifile.h"
#include "features/core/smileypack.h"

#include <QDir>

namespace kivo {

QStringList SmileyPackInfo::packNames(const QString &programFolder)
{
    QStringList names;
    const QDir folder(programFolder);
    for (const QString &entry : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (entry.endsWith(QLatin1String(".psm"), Qt::CaseInsensitive))
            names.append(entry);
    }
    return names;
}

SmileyPackInfo SmileyPackInfo::read(const QString &programFolder, const QString &name)
{
    const QString folder = programFolder + u'/' + name;
    const IniFile ini(folder + QStringLiteral("/smileydata.ini"));
    SmileyPackInfo info;
    const QString unknown = info.packname;
    info.packname = ini.readString(u"author", u"packname", unknown);
    info.author = ini.readString(u"author", u"name", unknown);
    info.date = ini.readString(u"author", u"date", unknown);
    for (const QString &file : splitDelimited(ini.readString(u"loader", u"files"))) {
        if (file.isEmpty())
            continue;
        // A name that is not a plain file name would reach outside the pack: its place stays empty.
        const QString fileName = file + QStringLiteral(".ico");
        info.iconFiles.append(SmileyData::isPlainName(fileName) ? folder + u'/' + fileName : QString());
    }
    return info;
}

QList<QPoint> SmileyPackInfo::previewPositions(int count, int width)
{
    QList<QPoint> positions;
    int x = 3;
    int y = 3;
    for (int i = 0; i < count; ++i) {
        positions.append(QPoint(x, y));
        x += 18;
        // Tested after an icon is placed, so even a very narrow area gets one icon per row. With a
        // width of 100 the limit is 64: icons go to x 3, 21 and 39, then 57 + 18 = 75 passes it
        // and the next row starts.
        if (x + 18 > width - 36) {
            x = 3;
            y += 18;
        }
    }
    return positions;
}

} // namespace kivo
