#include "features/core/kepttextfiles.h"

#include "base/atomicfile.h"
#include "base/privatefiles.h"
#include "base/safefilename.h"

#include <QDir>
#include <QFileInfo>

namespace kivo {

QString KeptTextFiles::PathFor(const QString &host, const QString &channel) const
{
    return m_dataFolder + QStringLiteral("/StateData/") + SafeFileName(host) + u'/' + SafeFileName(channel);
}

bool KeptTextFiles::SaveKeptText(const QString &host, const QString &channel, const QList<QByteArray> &lines)
{
    const QString path = PathFor(host, channel);
    if (!makePrivateFolder(QFileInfo(path).absolutePath()))
        return false;
    QByteArray data;
    for (const QByteArray &line : lines) {
        data += line;
        data += "\r\n";
    }
    return writeFileAtomically(path, data, nullptr, true);
}

bool KeptTextFiles::LoadKeptText(const QString &host, const QString &channel, QList<QByteArray> &lines)
{
    QByteArray data;
    if (readWholeFile(PathFor(host, channel), MaxSize, data) != ReadResult::Ok)
        return false;
    lines = SplitLines(data);
    return true;
}

QList<QByteArray> KeptTextFiles::SplitLines(const QByteArray &data)
{
    QList<QByteArray> lines = data.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    return lines;
}

} // namespace kivo
