#pragma once

#include <QString>
#include <QStringList>

namespace kivo {

// The one-line input of a conversation window (`CMDInp`) as its behaviour sees it: the text
// and the caret. A pasted block keeps its line breaks. The view copies the editor's text and
// caret in before it reports a key, and shows them again after the window's inputChanged().
struct InputLine
{
    QString Text;
    int Caret = 0; // UTF-16 position, 0..Text.size()

    void SetText(const QString &text)
    {
        Text = text;
        Caret = int(text.size());
    }
    void Clear()
    {
        Text.clear();
        Caret = 0;
    }
    // Inserts at the caret and moves the caret behind the insertion.
    void Insert(const QString &text)
    {
        const int at = qBound(0, Caret, int(Text.size()));
        Text.insert(at, text);
        Caret = at + int(text.size());
    }
    // More than one line: a pasted block.
    bool IsMultiLine() const { return Text.contains(u'\n') || Text.contains(u'\r'); }
    // The lines of a pasted block (CR LF, CR or LF between them); a line break at the very
    // end adds no empty line.
    QStringList PastedLines() const;
};

} // namespace kivo
