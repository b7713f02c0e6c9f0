#include "script/host/tusrform.h"

namespace kivo::script {

TusrForm::TusrForm(const QString &caption, const QString &formName) : FormName(formName), m_caption(caption)
{
    // A new view holds one empty line.
    m_view.ViewKind = Tircrtfview::KindNone;
    m_view.Lines().Append(QByteArray());
    m_rndropti.setInterval(300);
    QObject::connect(&m_rndropti, &QTimer::timeout, [this] { rndroptiTimer(); });
    m_rndropti.start();
}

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
    m_view.AddLine(line);
}

void TusrForm::ClearText()
{
    m_lines.clear();
    showLines();
}

bool TusrForm::ModifyText(int line, const QByteArray &text)
{
    if (line < 0 || line >= m_lines.size())
        return false;
    m_lines[line] = text;
    showLines();
    return true;
}

void TusrForm::showLines()
{
    m_view.Lines().SetLines(m_lines);
    m_view.textBox().ScrollToBottom();
    m_view.textBox().Repaint();
}

} // namespace kivo::script
