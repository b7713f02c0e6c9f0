#pragma once

#include "features/core/audiodevice.h"

#include <QColor>
#include <QImage>
#include <QSize>

#include <array>

namespace kivo {

// The bar spectrum of the info panel's "Audio" tab, with peaks. Each frame takes the FFT of
// the lowest playing slot; when no slot plays nothing is drawn and the picture stays as it is.
//
// A frame clears the picture to black, copies the backdrop (the main window's background
// picture, when one is loaded) to the top left, and draws 129 bands: band i is 5 pixels wide
// from x = 32 + 6i, its value is min(100, int(500 * magnitude[i] + 5)); the bar jumps up to
// the value and falls 3 a frame, the peak marker jumps up too and falls 1 a frame. Heights
// count up from the baseline 32 pixels above the bottom edge: a bar of height h fills the h
// rows above the baseline, the peak marker of height p is the row just above where a bar of
// height p ends (so a peak is never hidden under its bar).
//
// The picture is kept in device pixels (logical size times the device pixel ratio) and drawn
// in logical coordinates, so it stays sharp on high-density screens.
class SpectrumDrawer
{
public:
    static constexpr int bandCount = 129;
    static constexpr int left = 32;
    static constexpr int bandStep = 6;
    static constexpr int bandWidth = 5;
    static constexpr int baseline = 32; // above the bottom edge
    static constexpr int maxValue = 100;
    static inline const QColor peakColour = QColor(224, 224, 0);
    static inline const QColor barColour = QColor(192, 0, 0);

    SpectrumDrawer(QSize size = QSize(), qreal devicePixelRatio = 1.0);

    // The paint area changed; the next frame draws at the new size.
    void Resize(QSize size, qreal devicePixelRatio);
    void SetBackdrop(const QImage &backdrop) { m_backdrop = backdrop; }

    // One timer tick: draws a frame from the lowest playing slot. False (and nothing drawn)
    // when no slot plays.
    bool Tick(const AudioDevice &audio);
    // One frame from the given magnitudes.
    void DrawFrame(const AudioDevice::Magnitudes &magnitudes);

    const QImage &Picture() const { return m_picture; }
    int BarHeight(int band) const { return m_bars[size_t(band)]; }
    int PeakHeight(int band) const { return m_peaks[size_t(band)]; }

private:
    QSize m_size;
    qreal m_ratio = 1.0;
    QImage m_picture;
    QImage m_backdrop;
    std::array<int, bandCount> m_bars{};
    std::array<int, bandCount> m_peaks{};
    AudioDevice::Magnitudes m_magnitudes{};
};

} // namespace kivo
