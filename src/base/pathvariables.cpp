/*
 * Expands percent-sign variables in configured paths in a single pass. Unlike expandTemplate, it
 * drops a closed pair whose name is unknown instead of keeping it, and carries on after the
 * closing sign.
 */
#include "base/pathvariables.h"

#include <QtGlobal>

namespace kivo {
namespace {

constexpr qsizetype kMaxVariableLength = 511;

QString withoutTrailingSeparator(QString folder)
{
    // The size test keeps a lone "/" intact, so the root folder doesn't become an empty path.
    while (folder.size() > 1 && (folder.endsWith(u'/') || folder.endsWith(u'\\')))
        folder.chop(1);
    return folder;
}

} // namespace

QString expandPathVariables(QStringView path, const PathVariableContext &context)
{
    QString out;
    qsizetype i = 0;
    while (i < path.size()) {
        const qsizetype open = path.indexOf(u'%', i);
        if (open < 0)
            break;
        const qsizetype close = path.indexOf(u'%', open + 1);
        if (close < 0)
            break;
        out.append(path.mid(i, open - i));
        const QString name = path.mid(open + 1, close - open - 1).toString();
        const QString upper = name.toUpper();
        if (upper == u"KIVO") {
            out.append(withoutTrailingSeparator(context.programFolder));
        } else if (upper == u"USER") {
            out.append(context.dataFolder);
        } else if (context.environment) {
            // The name goes out in its original case, and an empty one from "%%" is passed on too.
            out.append(context.environment(name));
        } else if (!name.isEmpty()) {
            out.append(qEnvironmentVariable(name.toLocal8Bit().constData()).left(kMaxVariableLength));
        }
        i = close + 1;
    }
    out.append(path.mid(i));
    return out;
}

} // namespace kivo
