#pragma once

#include "features/core/spectrumdrawer.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace kivo {

class AudioDevice;

// The info panel's "Audio" tab: paints the spectrum drawer's picture. Its timer fires first
// five seconds after the view is made, then every 20 ms; each tick sizes the drawer to the
// widget and lets it draw a frame from the audio device. While nothing plays the picture is
// left as it is, and the widget is not repainted.
class SpectrumView : public QWidget
{
    Q_OBJECT
public:
    explicit SpectrumView(QWidget *parent = nullptr);

    // The device to draw from (none: nothing is drawn) and where the backdrop comes from (the
    // main window's background picture; a null image for none).
    void SetAudio(const AudioDevice *audio) { m_audio = audio; }
    std::function<QImage()> Backdrop;

    // The timer's handler: from now on every 20 ms, and a Tick.
    void TimerFired();
    // One frame; true when one was drawn.
    bool Tick();
    SpectrumDrawer &Drawer() { return m_drawer; }
    QTimer &Timer() { return m_timer; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const AudioDevice *m_audio = nullptr;
    SpectrumDrawer m_drawer;
    QTimer m_timer;
};

} // namespace kivo
