/*
 * Drives a spectrum drawer from a timer and shows its latest picture. Tick() reads the audio and
 * requests a repaint, while paintEvent() only copies the finished picture.
 */
#include "app/widgets/spectrumview.h"

#include <QPainter>

namespace kivo {

SpectrumView::SpectrumView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(5000);
    connect(&m_timer, &QTimer::timeout, this, &SpectrumView::TimerFired);
    m_timer.start();
}

void SpectrumView::TimerFired()
{
    m_timer.setInterval(20);
    Tick();
}

bool SpectrumView::Tick()
{
    if (!m_audio)
        return false;
    m_drawer.Resize(size(), devicePixelRatioF());
    if (Backdrop)
        m_drawer.SetBackdrop(Backdrop());
    if (!m_drawer.Tick(*m_audio))
        return false;
    if (isVisible())
        update();
    return true;
}

void SpectrumView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // WA_OpaquePaintEvent promises Qt that the whole widget is painted, so it is filled first in
    // case the picture is missing or smaller.
    painter.fillRect(rect(), Qt::black);
    const QImage &picture = m_drawer.Picture();
    if (!picture.isNull())
        painter.drawImage(QPointF(0, 0), picture);
}

} // namespace kivo
