#pragma once

#include <QColor>
#include <QFrame>

class QScrollBar;

namespace kivo::dcc {

class TDCCSrvWin;

// The send monitor's view (the frame Tdccstatfrm): a paint box with a scroll bar showing the
// monitor's rows as laid out by LayOutSendMonitor, in the scheme's edit colours. It repaints
// when the monitor asks (every two seconds) or scrolls.
class TDCCSrvWinView : public QFrame
{
    Q_OBJECT
public:
    explicit TDCCSrvWinView(TDCCSrvWin &window, QWidget *parent = nullptr);

    // cEditBack and cEdit of the scheme.
    void ApplyColours(const QColor &background, const QColor &text);
    void Paint(QPainter &painter, int width, int height) const;
    void Repaint();

    QWidget *PaintBox = nullptr;
    QScrollBar *Scroll = nullptr;

    QSize sizeHint() const override { return {520, 200}; }

private:
    TDCCSrvWin &m_window;
    QColor m_background = Qt::white;
    QColor m_text = Qt::black;
};

} // namespace kivo::dcc
