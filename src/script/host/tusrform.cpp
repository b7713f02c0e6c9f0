/*
 * Holds a user window's caption and lines and reports changes through optional callbacks. The
 * state is updated before its callback runs, so a view reading it from there gets the new content;
 * a ModifyText outside the text reports nothing.
 */
#include "script/host/tusrform.h"

namespace kivo::script {

void TusrForm::SetCaption(const QString &caption)
{
    m_caption = caption;
    if (OnCaptionChanged)
        OnCaptionChanged();
}

void TusrForm::RequestClose()
{
    if (OnCloseRequested)
        OnCloseRequested(*this);
}

void TusrForm::AddLine(const QByteArray &line)
{
    m_lines.append(line);
    if (OnLineAdded)
        OnLineAdded(line);
}

void TusrForm::ClearText()
{
    m_lines.clear();
    if (OnTextReplaced)
        OnTextReplaced();
}

bool TusrForm::ModifyText(int line, const QByteArray &text)
{
    if (line < 0 || line >= m_lines.size())
        return false;
    m_lines[line] = text;
    if (OnTextReplaced)
        OnTextReplaced();
    return true;
}

} // namespace kivo::script
