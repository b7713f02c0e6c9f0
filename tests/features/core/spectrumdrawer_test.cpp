#include "features/core/spectrumdrawer.h"

#include "base/consolesink.h"
#include "settings/settings.h"
#include "soundfiles.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sndfile.h>

namespace kivo {
namespace {

class NullConsole : public ConsoleSink
{
public:
    void WriteLine(const QByteArray &) override {}
};

constexpr int width = 840;
constexpr int height = 160;
// Rows count downwards, so a bar of height h fills the rows zero - h + 1 to zero, and its peak is
// at zero - h.
constexpr int zero = height - SpectrumDrawer::baseline - 1; // the row of height 0

QColor at(const QImage &image, int x, int y)
{
    return image.pixelColor(x, y);
}

TEST(SpectrumDrawer, FrameGeometryAndColours)
{
    SpectrumDrawer drawer(QSize(width, height), 1.0);
    AudioDevice::Magnitudes m{};
    m[0] = 1.0f;  // value 100 (at most)
    m[1] = 0.05f; // 500 * 0.05 + 5 = 30
    drawer.DrawFrame(m);
    const QImage &p = drawer.Picture();
    ASSERT_EQ(p.size(), QSize(width, height));
    EXPECT_EQ(drawer.BarHeight(0), 100);
    EXPECT_EQ(drawer.BarHeight(1), 30);
    EXPECT_EQ(drawer.BarHeight(2), 5); // silence still reads 5
    // Band 0: x 32..36, bar rows zero-99..zero, peak just above.
    EXPECT_EQ(at(p, 32, zero), SpectrumDrawer::barColour);
    EXPECT_EQ(at(p, 36, zero - 99), SpectrumDrawer::barColour);
    EXPECT_EQ(at(p, 34, zero - 100), SpectrumDrawer::peakColour);
    EXPECT_EQ(at(p, 34, zero - 101), QColor(Qt::black));
    EXPECT_EQ(at(p, 37, zero), QColor(Qt::black)); // the gap between bands
    EXPECT_EQ(at(p, 31, zero), QColor(Qt::black));
    EXPECT_EQ(at(p, 32, zero + 1), QColor(Qt::black)); // below the baseline
    // Band 1 starts 6 pixels on.
    EXPECT_EQ(at(p, 38, zero - 29), SpectrumDrawer::barColour);
    EXPECT_EQ(at(p, 38, zero - 30), SpectrumDrawer::peakColour);
    // The last band, 128, ends at 32 + 6 * 128 + 4.
    EXPECT_EQ(at(p, 32 + 6 * 128 + 4, zero), SpectrumDrawer::barColour);
    // A band 129 would begin at this x of 806; black shows that the drawing stops after band 128.
    EXPECT_EQ(at(p, 32 + 6 * 129, zero), QColor(Qt::black));
}

TEST(SpectrumDrawer, BarsFallByThreePeaksByOne)
{
    SpectrumDrawer drawer(QSize(width, height), 1.0);
    AudioDevice::Magnitudes loud{};
    loud.fill(1.0f);
    drawer.DrawFrame(loud);
    AudioDevice::Magnitudes quiet{};
    drawer.DrawFrame(quiet);
    // The first frame set both to 100. One quiet frame later the bar has dropped by 3 and its peak
    // by 1.
    EXPECT_EQ(drawer.BarHeight(7), 97);
    EXPECT_EQ(drawer.PeakHeight(7), 99);
    for (int i = 0; i < 40; ++i)
        drawer.DrawFrame(quiet);
    // After 31 more frames the bar would be at 97 - 93 = 4, so it rests at the silent level of 5.
    // The peak is still on its way: 99 - 40 = 59.
    EXPECT_EQ(drawer.BarHeight(7), 5);
    EXPECT_EQ(drawer.PeakHeight(7), 59);
}

TEST(SpectrumDrawer, BackdropSitsTopLeftUnderTheBands)
{
    SpectrumDrawer drawer(QSize(width, height), 1.0);
    QImage backdrop(QSize(40, 40), QImage::Format_RGB32);
    backdrop.fill(QColor(0, 0, 200));
    drawer.SetBackdrop(backdrop);
    AudioDevice::Magnitudes m{};
    drawer.DrawFrame(m);
    EXPECT_EQ(at(drawer.Picture(), 0, 0), QColor(0, 0, 200));
    // The last pixel inside the 40 x 40 backdrop; 40, 40 is the first one outside, which shows
    // that it is neither stretched nor repeated.
    EXPECT_EQ(at(drawer.Picture(), 39, 39), QColor(0, 0, 200));
    EXPECT_EQ(at(drawer.Picture(), 40, 40), QColor(Qt::black));
}

// At twice the pixel density every logical pixel is a whole 2 x 2 block: nothing is smeared.
TEST(SpectrumDrawer, SharpAtTwiceThePixelDensity)
{
    SpectrumDrawer drawer(QSize(width, height), 2.0);
    AudioDevice::Magnitudes m{};
    m[0] = 1.0f;
    drawer.DrawFrame(m);
    const QImage &p = drawer.Picture();
    ASSERT_EQ(p.size(), QSize(2 * width, 2 * height));
    EXPECT_EQ(p.devicePixelRatio(), 2.0);
    // The two loops visit the four device pixels of one logical pixel. Logical x 32 begins at 64
    // and the gap at 37 begins at 74.
    for (int dy : {0, 1}) {
        for (int dx : {0, 1}) {
            EXPECT_EQ(at(p, 64 + dx, 2 * zero + dy), SpectrumDrawer::barColour);
            EXPECT_EQ(at(p, 74 + dx, 2 * zero + dy), QColor(Qt::black)); // x 37: the gap
            EXPECT_EQ(at(p, 64 + dx, 2 * (zero - 100) + dy), SpectrumDrawer::peakColour);
        }
    }
}

TEST(SpectrumDrawer, ATonePeaksInItsBandAndSilenceLeavesThePicture)
{
    // Has to be set before InitDevice, since SDL picks its driver when audio starts. The dummy
    // driver needs no sound hardware.
    qputenv("SDL_AUDIODRIVER", "dummy");
    QTemporaryDir dir;
    test::ToneFile wave;
    wave.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    // Three seconds, so that the tone is still playing when the wait below is over.
    wave.frames = 44100 * 3;
    wave.frequency = 1000.0;
    wave.amplitude = 0.05; // quiet enough that the neighbours stay below 100
    const QString file = dir.filePath(QStringLiteral("tone.wav"));
    ASSERT_TRUE(test::writeSound(file, wave));

    NullConsole console;
    settings s;
    AudioDevice audio(console, s);
    ASSERT_TRUE(audio.InitDevice(0, false));
    SpectrumDrawer drawer(QSize(width, height), 1.0);
    // With nothing playing, Tick neither draws nor creates the picture, which is why it is still
    // null.
    EXPECT_FALSE(drawer.Tick(audio));
    EXPECT_TRUE(drawer.Picture().isNull()); // nothing drawn yet

    audio.PlayStreamAt(file, 2, 0);
    // Playback runs in real time, so the stream must get some way in before there is sound to
    // analyse.
    KIVO_TRY_VERIFY(audio.GetStreamTime(2) > 0.1);
    ASSERT_TRUE(drawer.Tick(audio));
    int loudest = 0;
    for (int band = 0; band < SpectrumDrawer::bandCount; ++band) {
        // Strictly greater, so the lowest band wins a tie. Bars capped at 100 would tie and hide
        // the real peak, hence the quiet tone and the upper bound checked below.
        if (drawer.BarHeight(band) > drawer.BarHeight(loudest))
            loudest = band;
    }
    EXPECT_EQ(loudest, 23);
    EXPECT_GT(drawer.BarHeight(23), 10);
    EXPECT_LT(drawer.BarHeight(23), 100);

    audio.StopAllStreams();
    // An independent copy, so that later drawing could not change it too. The bars must not even
    // fall once the sound has stopped: the last frame stays as it is.
    const QImage before = drawer.Picture().copy();
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(drawer.Tick(audio));
    EXPECT_EQ(drawer.Picture(), before);
}

} // namespace
} // namespace kivo
