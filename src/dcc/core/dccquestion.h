#pragma once

#include <QString>
#include <QStringList>

namespace kivo::dcc {

// A question's text comes as lines joined by "\r\n"; a warning, when the offer points
// somewhere a peer has no business sending this client, follows after an empty line and
// "Warning: ".
inline constexpr QStringView QuestionWarningMark = u"\r\n\r\nWarning: ";

struct QuestionParts
{
    QStringList Lines; // the question, one entry per line
    QString Warning;   // the warning's text without "Warning: "; empty when none
};

inline QuestionParts SplitQuestion(const QString &text)
{
    QuestionParts parts;
    QString question = text;
    const qsizetype mark = text.indexOf(QuestionWarningMark);
    if (mark >= 0) {
        question = text.left(mark);
        parts.Warning = text.mid(mark + QuestionWarningMark.size());
    }
    parts.Lines = question.split(QStringLiteral("\r\n"));
    return parts;
}

} // namespace kivo::dcc
