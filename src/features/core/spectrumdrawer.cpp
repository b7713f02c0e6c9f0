/*
 * Turns FFT magnitudes into a picture of bars and peaks held in memory. Tick fetches the
 * magnitudes of a playing slot and hands them to DrawFrame, which first moves the stored heights
 * and then repaints everything from them. The heights survive a Resize, and they fall per frame,
 * not per second.
 */
#include "features/core/spectrumdrawer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kivo {

SpectrumDrawer::SpectrumDrawer(QSize size, qreal devicePixelRatio)
{
    Resize(size, devicePixelRatio);
}

void SpectrumDrawer::Resize(QSize size, qreal devicePixelRatio)
{
    m_size = size;
    m_ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
}

bool SpectrumDrawer::Tick(const AudioDevice &audio)
{
    // The lowest playing slot is the one drawn; the higher ones would only be overwritten.
    const int slot = audio.LowestPlayingSlot();
    // Returning before DrawFrame also freezes the bars: they do not sink while nothing plays.
    if (slot == 0 || !audio.FftData(slot, m_magnitudes))
        return false;
    DrawFrame(m_magnitudes);
    return true;
}

void SpectrumDrawer::DrawFrame(const AudioDevice::Magnitudes &magnitudes)
{
    for (int i = 0; i < bandCount; ++i) {
        const double scaled = 500.0 * double(magnitudes[size_t(i)]) + 5.0;
        // The limit is tested on the double, before the cast, so a huge magnitude cannot overflow
        // int. A magnitude of 0.101 gives 55.5, cut to 55.
        const int value = scaled >= maxValue ? maxValue : std::max(0, int(scaled));
        int &bar = m_bars[size_t(i)];
        int &peak = m_peaks[size_t(i)];
        bar = value > bar ? value : std::max(0, bar - 3);
        peak = value > peak ? value : std::max(0, peak - 1);
    }

    // At least one pixel each way: an empty size would give a null image, which QPainter cannot
    // paint on.
    const QSize pixels(std::max(1, int(std::lround(m_size.width() * m_ratio))),
                       std::max(1, int(std::lround(m_size.height() * m_ratio))));
    if (m_picture.size() != pixels || m_picture.devicePixelRatio() != m_ratio) {
        m_picture = QImage(pixels, QImage::Format_RGB32);
        m_picture.setDevicePixelRatio(m_ratio);
    }
    m_picture.fill(Qt::black);
    QPainter painter(&m_picture);
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (!m_backdrop.isNull())
        painter.drawImage(QPointF(0, 0), m_backdrop);
    const int base = m_size.height() - baseline; // the row just below height 0
    for (int i = 0; i < bandCount; ++i) {
        const int x = left + bandStep * i;
        const int peak = m_peaks[size_t(i)];
        const int bar = m_bars[size_t(i)];
        painter.fillRect(QRect(x, base - 1 - peak, bandWidth, 1), peakColour);
        if (bar > 0)
            painter.fillRect(QRect(x, base - bar, bandWidth, bar), barColour);
    }
}

} // namespace kivo
