/*
 * Finds the call around the caret by walking one line backwards, with IsIdentifierChar marking out
 * the function name before a parenthesis.
 */
#include "script/editor/core/paramhint.h"

namespace kivo::script {

bool IsIdentifierChar(QChar c)
{
    // 215 and 247, the multiplication and division signs, are left out of the Latin-1 ranges.
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_' ||
           (u >= 192 && u <= 214) || (u >= 216 && u <= 246) || (u >= 248 && u <= 255);
}

ParamHint FindParamHint(QStringView line, qsizetype caret, const QStringList &hintNames)
{
    // For "Foo(a, Bar(b, c), " with the caret at the end, the group of Bar is skipped and two
    // commas are counted before "(", giving argument 2 if FOO is listed.
    qsizetype i = qBound<qsizetype>(0, caret, line.size()) - 1;
    int commas = 0;
    while (i >= 0) {
        const QChar c = line.at(i);
        if (c == u',') {
            ++commas;
            --i;
        } else if (c == u')') {
            // Skip the balanced group (an unbalanced one runs to the start of the line).
            int depth = 0;
            for (; i >= 0; --i) {
                if (line.at(i) == u')')
                    ++depth;
                else if (line.at(i) == u'(' && --depth == 0)
                    break;
            }
            --i;
        } else if (c == u'(') {
            qsizetype end = i;
            while (end > 0 && line.at(end - 1) == u' ')
                --end;
            qsizetype start = end;
            while (start > 0 && IsIdentifierChar(line.at(start - 1)))
                --start;
            const QString name = line.mid(start, end - start).toString().toUpper();
            const qsizetype index = name.isEmpty() ? -1 : hintNames.indexOf(name);
            if (index >= 0)
                return {int(index), commas};
            // These commas belonged to a group that has no hint.
            commas = 0;
            --i;
        } else {
            --i;
        }
    }
    return {};
}

} // namespace kivo::script
