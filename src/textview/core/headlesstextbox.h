#pragma once

#include "textview/core/linebuffer.h"
#include "textview/core/textboxport.h"

namespace kivo {

// A text box without a display: keeps the lines and counts repaints; always at the bottom
// unless a test says otherwise.
class HeadlessTextBox : public TextBoxPort
{
public:
    void AppendLine(const QByteArray &line) override;
    bool IsAtBottom() const override { return m_atBottom; }
    bool PaintingEnabled() const override { return m_painting; }
    void SetPaintingEnabled(bool on) override { m_painting = on; }
    void Repaint() override;
    void ScrollToBottom() override;

    LineBuffer &Buffer() { return m_buffer; }
    const LineBuffer &Buffer() const { return m_buffer; }
    void SetAtBottom(bool atBottom) { m_atBottom = atBottom; }
    int RepaintCount() const { return m_repaints; }
    // Lines shown by the last repaint (painting switch on).
    qsizetype PaintedLineCount() const { return m_paintedLines; }

private:
    LineBuffer m_buffer;
    bool m_atBottom = true;
    bool m_painting = true;
    int m_repaints = 0;
    qsizetype m_paintedLines = 0;
};

} // namespace kivo
