/*
 * Fills alias lines on a by-value copy, one placeholder after another: with parameters "%2" and
 * "x", the line "%1" becomes "%2", then "x".
 */
#include "base/userlistchecks.h"

namespace kivo {

QStringList ExpandAliasLines(QStringList lines, const QStringList &parameters, const QString &channel,
                             const QString &ownNick)
{
    for (QString &line : lines) {
        for (qsizetype j = 0; j < parameters.size(); ++j)
            line.replace(u'%' + QString::number(j + 1), parameters[j]);
        line.replace(QStringLiteral("%channel%"), channel);
        line.replace(QStringLiteral("%mynick%"), ownNick);
    }
    return lines;
}

} // namespace kivo
