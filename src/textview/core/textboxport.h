#pragma once

#include <QByteArray>

namespace kivo {

// What the conversation view needs of the text box it writes into. The widget text box
// implements it; HeadlessTextBox stands in where nothing is drawn.
class TextBoxPort
{
public:
    virtual ~TextBoxPort() = default;
    // Adds a line, following it when the box was at its newest row.
    virtual void AppendLine(const QByteArray &line) = 0;
    virtual bool IsAtBottom() const = 0;
    // The painting switch (`Visible`): while off nothing is painted.
    virtual bool PaintingEnabled() const = 0;
    virtual void SetPaintingEnabled(bool on) = 0;
    virtual void Repaint() = 0;
    virtual void ScrollToBottom() = 0;
};

} // namespace kivo
