/*
 * Splits pasted input at line breaks, trying CR LF first so that the pair counts as one break.
 */
#include "conversation/core/inputline.h"

#include <QRegularExpression>

namespace kivo {

QStringList InputLine::PastedLines() const
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = Text.split(breaks);
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace kivo
