#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace kivo::script {

// The editor window's caption for the edited file (empty: a new file).
QString EditorCaption(const QString &fileName);

// "&Find": the position of the next match of what in text, ignoring letter case, searching
// from the character after position to the end and then from the beginning; -1 when there is
// none or what is empty.
qsizetype FindNext(QStringView text, QStringView what, qsizetype position);

// "Comment &Block": the selection enclosed in braces, each on a line of its own.
QString CommentBlock(const QString &selection, QStringView lineEnd);

} // namespace kivo::script

namespace kivo::script {

// A file dialog filter written as "Description|*.ext|Description|*.ext" in the form a Qt file
// dialog takes ("Description (*.ext);;..."); a description that already names its pattern in
// parentheses is kept as it is.
QString QtFileFilter(QStringView pairs);

} // namespace kivo::script
