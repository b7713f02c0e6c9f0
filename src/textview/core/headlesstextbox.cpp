/*
 * Stores lines and simulates painting: an append repaints only at the bottom, and with painting
 * off both counters stay unchanged.
 */
#include "textview/core/headlesstextbox.h"

namespace kivo {

void HeadlessTextBox::AppendLine(const QByteArray &line)
{
    m_buffer.Append(line);
    if (m_atBottom && m_painting)
        Repaint();
}

void HeadlessTextBox::Repaint()
{
    if (!m_painting)
        return;
    ++m_repaints;
    m_paintedLines = m_buffer.Count();
}

void HeadlessTextBox::ScrollToBottom()
{
    m_atBottom = true;
    Repaint();
}

} // namespace kivo
