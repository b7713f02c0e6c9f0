/*
 * Plain text helpers behind the editor's commands, free of widgets and state, each computing its
 * result from its arguments alone.
 */
#include "script/editor/core/editortext.h"

namespace kivo::script {

QString EditorCaption(const QString &fileName)
{
    if (fileName.isEmpty())
        return QStringLiteral("editor: new file..");
    return QStringLiteral("editor: [") + fileName + u']';
}

qsizetype FindNext(QStringView text, QStringView what, qsizetype position)
{
    if (what.isEmpty())
        return -1;
    // Clamped because a negative start would count from the end. In "abcabc", "abc" from position
    // 0 is found at 3; from 3 the wrapped search gives 0.
    const qsizetype from = qBound<qsizetype>(0, position + 1, text.size());
    const qsizetype found = text.indexOf(what, from, Qt::CaseInsensitive);
    if (found >= 0)
        return found;
    return text.indexOf(what, 0, Qt::CaseInsensitive);
}

QString CommentBlock(const QString &selection, QStringView lineEnd)
{
    return u'{' + lineEnd.toString() + selection + lineEnd.toString() + u'}';
}

} // namespace kivo::script

namespace kivo::script {

QString QtFileFilter(QStringView pairs)
{
    const QList<QStringView> parts = pairs.split(u'|');
    QStringList filters;
    // Takes the parts in twos: "Scripts|*.ps" gives "Scripts (*.ps)". A last part without a
    // partner is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts.at(i).toString();
        const QString pattern = parts.at(i + 1).toString();
        const QString named = u'(' + pattern + u')';
        filters.append(description.contains(named) ? description : description + u' ' + named);
    }
    return filters.join(QStringLiteral(";;"));
}

} // namespace kivo::script
