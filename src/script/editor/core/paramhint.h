#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace kivo::script {

// The parameter hint at the caret: which function's hint to show and which of its arguments the
// caret is in.
struct ParamHint
{
    int hintIndex = -1; // index into the hint names; -1: show nothing
    int argument = 0;   // 0 for the first argument
    bool operator==(const ParamHint &) const = default;
};

// Scans the line backwards from the caret (a character index into the line): commas at the
// current nesting level are counted, balanced parenthesised groups are skipped, and at an
// opening parenthesis the identifier before it is looked up upper-cased in hintNames. A name
// that is not there continues the scan outwards (counting the commas of the outer call afresh).
ParamHint FindParamHint(QStringView line, qsizetype caret, const QStringList &hintNames);

// A letter of an identifier: ASCII letters and digits, "_" and the Latin-1 letters.
bool IsIdentifierChar(QChar c);

} // namespace kivo::script
