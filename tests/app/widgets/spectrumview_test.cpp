// The info panel's "Audio" tab against a real audio device on SDL's dummy driver.
#include "app/widgets/spectrumview.h"

#include "base/consolesink.h"
#include "features/core/audiodevice.h"
#include "settings/settings.h"
#include "soundfiles.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sndfile.h>

namespace kivo {
namespace {

// Gives AudioDevice the console it asks for and drops the lines, as no test here reads them.
class NullConsole : public ConsoleSink
{
public:
    void WriteLine(const QByteArray &) override {}
};

class SpectrumViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must be set before InitDevice, since SDL looks at it when it opens its audio. The dummy
        // driver needs no sound card.
        qputenv("SDL_AUDIODRIVER", "dummy");
        audio = std::make_unique<AudioDevice>(console, s);
        ASSERT_TRUE(audio->InitDevice(0, false));
        test::ToneFile wave;
        wave.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        wave.frames = 44100 * 3;
        wave.frequency = 1000.0;
        wave.amplitude = 0.05;
        tone = dir.filePath(QStringLiteral("tone.wav"));
        ASSERT_TRUE(test::writeSound(tone, wave));
        view.resize(840, 150);
        view.SetAudio(audio.get());
        view.show();
    }

    QTemporaryDir dir;
    NullConsole console;
    settings s;
    // Declared after the console and settings it uses and before the view that uses it, so
    // destruction runs in the right order.
    std::unique_ptr<AudioDevice> audio;
    SpectrumView view;
    QString tone;
};

TEST_F(SpectrumViewTest, TimerWaitsFiveSecondsThenTicksEvery20Ms)
{
    EXPECT_TRUE(view.Timer().isActive());
    EXPECT_EQ(view.Timer().interval(), 5000);
    view.TimerFired();
    EXPECT_EQ(view.Timer().interval(), 20);
}

TEST_F(SpectrumViewTest, ShowsTheToneAndStaysUnchangedWhileNothingPlays)
{
    const QImage blank = view.grab().toImage();
    EXPECT_FALSE(view.Tick());
    EXPECT_EQ(view.grab().toImage(), blank);

    audio->PlayStreamAt(tone, 1, 0);
    // Waits until the stream has moved past 0.1 seconds, so that there is sound to show.
    KIVO_TRY_VERIFY(audio->GetStreamTime(1) > 0.1);
    ASSERT_TRUE(view.Tick());
    const QImage playing = view.grab().toImage();
    EXPECT_NE(playing, blank);
    // Band 23 (1 kHz) stands highest: its bar's top row is red.
    const int zero = 150 - 33;
    // The zero line is at 117, and x = 32 + 138 + 2 = 172 lies within the bar of band 23. A bar 40
    // high would have its top row at 117 - 40 + 1 = 78.
    const int x = 32 + 6 * 23 + 2;
    const int bar = view.Drawer().BarHeight(23);
    EXPECT_EQ(playing.pixelColor(x, zero - bar + 1), SpectrumDrawer::barColour);

    audio->StopAllStreams();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(view.Tick());
    // Stopping leaves the last picture in place and does not go back to the blank one.
    EXPECT_EQ(view.grab().toImage(), playing);
}

} // namespace
} // namespace kivo
