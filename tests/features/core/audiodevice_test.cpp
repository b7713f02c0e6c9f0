#include "features/core/audiodevice.h"

#include "base/consolesink.h"
#include "settings/settings.h"
#include "soundfiles.h"
#include "support/wait.h"

#include <QByteArrayList>
#include <QDir>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <sys/stat.h>

namespace kivo {
namespace {

using test::ToneFile;
using test::writeSound;
using ::testing::ElementsAre;
using State = AudioDevice::SlotState;

// The length in seconds of 512 frames at the device rate, used as the tolerance for positions; at
// 44100 frames a second it would be about 11.6 ms.
constexpr double oneBuffer = 512.0 / AudioDevice::sampleRate;

// Keeps the lines in the order they came, so a test can check wording, order and that nothing else
// was reported.
class RecordingConsole : public ConsoleSink
{
public:
    void WriteLine(const QByteArray &text) override { lines << text; }
    QByteArrayList lines;
};

class AudioDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // No sound card here: SDL's dummy driver plays in real time into nothing.
        qputenv("SDL_AUDIODRIVER", "dummy");
        ASSERT_TRUE(dir.isValid());
        audio = std::make_unique<AudioDevice>(console, s);
    }
    void TearDown() override { audio.reset(); }

    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    // A file of `seconds` in `format`, written once per test.
    QString sound(const char *name, double seconds, int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                  int rate = 44100)
    {
        ToneFile wave;
        wave.format = format;
        wave.rate = rate;
        // Frames are seconds times rate with any fraction cut off: 0.1 s at 44100 gives 4410.
        wave.frames = qint64(seconds * rate);
        const QString file = path(name);
        // An EXPECT, because ASSERT can't be used in a function that returns a value; the path is
        // returned even when writing failed.
        EXPECT_TRUE(writeSound(file, wave));
        return file;
    }
    // Opens device 0 with reporting off, so the console is still empty when a test starts to check
    // it.
    bool open() { return audio->InitDevice(0, false); }
    // Waits until slot `slot` has played past `seconds`.
    void playedPast(int slot, double seconds)
    {
        ASSERT_TRUE(test::waitUntil([&] { return audio->GetStreamTime(slot) > seconds; }))
            << "slot " << slot << " stands at " << audio->GetStreamTime(slot);
    }

    // The device is built from console and s, so both are declared before it and outlive it. Tests
    // change s after the device exists and expect it to notice.
    QTemporaryDir dir;
    settings s;
    RecordingConsole console;
    std::unique_ptr<AudioDevice> audio;
};

// Opening again frees the open device first, which gives the "Freed" line before each later
// "Initializing" line but not before the first. A failed open does not bring the former device
// back: after number 99 the device is closed.
TEST_F(AudioDeviceTest, DeviceOpensAndReportsWhenTheSettingsAreApplied)
{
    EXPECT_FALSE(audio->DeviceOpen());
    ASSERT_TRUE(audio->InitDevice(0, true));
    EXPECT_TRUE(audio->InitDevice(0, true));
    EXPECT_FALSE(audio->InitDevice(99, true));
    EXPECT_FALSE(audio->DeviceOpen());
    EXPECT_THAT(
        console.lines,
        ElementsAre("[BASS]: Initializing device #0", "[BASS]: Freed locked device.",
                    "[BASS]: Initializing device #0", "[BASS]: Freed locked device.",
                    "[BASS]: Initializing device #99",
                    "[BASS]: Unable to initialize device. check settings. Set to \"default device\" if "
                    "not sure"));
}

// With false as the second argument neither success nor failure writes a line, so the return value
// is the only sign.
TEST_F(AudioDeviceTest, OpeningAtStartUpIsSilent)
{
    EXPECT_FALSE(audio->InitDevice(99, false));
    EXPECT_TRUE(audio->InitDevice(0, false));
    EXPECT_TRUE(console.lines.isEmpty());
}

// Three calls on a closed device give one console line in all, and the slot stays without a file.
TEST_F(AudioDeviceTest, WithoutADevicePlayingReportsAndSlotsDoNothing)
{
    const QString file = sound("a.wav", 0.1);
    audio->PlayStream(file);
    audio->PlayStreamAt(file, 1, 0);
    audio->PauseStream(1);
    EXPECT_EQ(audio->GetStreamTotalTime(1), 0.0);
    EXPECT_THAT(console.lines,
                ElementsAre("[BASS]: Unable to play stream. BASS device failed or not initailized."));
    EXPECT_EQ(audio->FileIn(1), QString());
}

// Tries the values just outside the range and a negative one. They must be refused before use as
// an index, and queries answer with an empty name or zero.
TEST_F(AudioDeviceTest, SlotNumbersOutsideOneToEightDoNothing)
{
    ASSERT_TRUE(open());
    const QString file = sound("a.wav", 0.1);
    for (int slot : {0, 9, -1}) {
        audio->PlayStreamAt(file, slot, 0);
        EXPECT_EQ(audio->FileIn(slot), QString());
        EXPECT_EQ(audio->GetStreamTime(slot), 0.0);
    }
    EXPECT_EQ(AudioDevice::GetMaximumChannelID(), 8);
}

struct KnownLength
{
    const char *name;
    int format;
    int rate;
    int channels;
    // Counted per channel, so the length is frames / rate whatever the channel count: 13230 /
    // 44100 is 0.3 s and 8000 / 32000 is 0.25 s.
    qint64 frames;
};

// The base fixture is a plain Test, so the parameter comes in through the interface class; TEST_P
// needs both.
class FilesOfKnownLength : public AudioDeviceTest, public ::testing::WithParamInterface<KnownLength>
{
};

// Each format plays to its end; length and final position agree to one device buffer.
TEST_P(FilesOfKnownLength, PlayToTheirEnd)
{
    const KnownLength k = GetParam();
    ToneFile wave;
    wave.format = k.format;
    wave.rate = k.rate;
    wave.channels = k.channels;
    wave.frames = k.frames;
    const QString file = path(k.name);
    ASSERT_TRUE(writeSound(file, wave));
    ASSERT_TRUE(open());
    audio->PlayStreamAt(file, 2, 0);
    EXPECT_EQ(audio->FileIn(2), file);
    // The file name is there as soon as the call returns, but the length may come later and reads
    // as zero until then.
    KIVO_TRY_VERIFY(audio->GetStreamTotalTime(2) > 0);
    const double length = double(k.frames) / k.rate;
    // The length must be exact, as it follows from the frame count; only the final position gets a
    // buffer of tolerance.
    EXPECT_NEAR(audio->GetStreamTotalTime(2), length, 1e-9);
    KIVO_TRY_VERIFY(audio->State(2) == State::Stopped);
    EXPECT_NEAR(audio->GetStreamTime(2), length, oneBuffer);
    EXPECT_TRUE(console.lines.isEmpty()) << console.lines.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Formats, FilesOfKnownLength,
    ::testing::Values(KnownLength{"mono.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 13230},
                      KnownLength{"stereo.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, 11025},
                      KnownLength{"low.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 22050, 1, 6615},
                      KnownLength{"voice.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 2, 14400},
                      KnownLength{"six.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 32000, 6, 8000}),
    [](const auto &info) {
        // Test names may hold only letters, digits and underscores, so "mono.wav" becomes
        // "mono_wav".
        std::string n = info.param.name;
        std::replace(n.begin(), n.end(), '.', '_');
        return n;
    });

// A finished slot still names its file, yet it counts as free for PlayStream. All three sounds
// therefore land in slot 1, and slot 2 stays empty to the end.
TEST_F(AudioDeviceTest, AFinishedSlotIsReusedAlsoByFlac)
{
    ASSERT_TRUE(open());
    const QString shortWav = sound("short.wav", 0.05);
    const QString flac = sound("next.flac", 0.05, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    audio->PlayStream(flac); // an empty slot
    EXPECT_EQ(audio->FileIn(1), flac);
    KIVO_TRY_VERIFY(audio->State(1) == State::Stopped);
    audio->PlayStream(shortWav);
    EXPECT_EQ(audio->FileIn(1), shortWav);
    KIVO_TRY_VERIFY(audio->State(1) == State::Stopped);
    audio->PlayStream(flac); // a finished slot
    EXPECT_EQ(audio->FileIn(1), flac);
    EXPECT_EQ(audio->FileIn(2), QString());
    KIVO_TRY_VERIFY(audio->State(1) == State::Stopped);
    EXPECT_NEAR(audio->GetStreamTime(1), 0.05, oneBuffer);
}

TEST_F(AudioDeviceTest, WithEightPlayingTheNinthIsDroppedSilently)
{
    ASSERT_TRUE(open());
    // Five seconds, so that none of the eight ends during the test and frees its slot for the
    // ninth.
    const QString longWav = sound("long.wav", 5.0);
    const QString ninth = sound("ninth.wav", 0.1);
    for (int i = 0; i < 8; ++i)
        audio->PlayStream(longWav);
    audio->PauseStream(8); // a paused sound keeps its slot too
    audio->PlayStream(ninth);
    for (int slot = 1; slot <= 8; ++slot)
        EXPECT_EQ(audio->FileIn(slot), longWav) << slot;
    EXPECT_TRUE(console.lines.isEmpty());
    // Stopping everything makes the slots free again, and the next PlayStream takes the lowest
    // one, slot 1.
    audio->StopAllStreams();
    for (int slot = 1; slot <= 8; ++slot)
        EXPECT_EQ(audio->State(slot), State::Stopped) << slot;
    audio->PlayStream(ninth);
    EXPECT_EQ(audio->FileIn(1), ninth);
}

TEST_F(AudioDeviceTest, PauseHoldsThePositionAndResumeGoesOn)
{
    ASSERT_TRUE(open());
    const QString longWav = sound("long.wav", 5.0);
    audio->PlayStreamAt(longWav, 3, 0);
    audio->PlayStreamAt(longWav, 4, 0); // the clock: slot 4 keeps playing
    playedPast(3, 0.05);
    audio->PauseStream(3);
    EXPECT_EQ(audio->State(3), State::Paused);
    // Let a mix that was running when the pause came finish.
    playedPast(4, audio->GetStreamTime(4) + 2 * oneBuffer);
    const double held = audio->GetStreamTime(3);
    playedPast(4, audio->GetStreamTime(4) + 0.1);
    // An exact comparison is right here, since a paused slot must not move at all. The 0.1 s that
    // passed on slot 4 is several buffers long, enough for a wrong step to show.
    EXPECT_EQ(audio->GetStreamTime(3), held);
    audio->ResumeStream(3);
    EXPECT_EQ(audio->State(3), State::Playing);
    playedPast(3, held + 0.05);
}

// The same short file runs once looped and once with auto free. A slot without either flag would
// keep its file name after the end; the auto free slot loses both name and length.
TEST_F(AudioDeviceTest, LoopPlaysRoundAndAutoFreeEmptiesTheSlot)
{
    ASSERT_TRUE(open());
    const QString file = sound("blip.wav", 0.05);
    const QString longWav = sound("long.wav", 5.0);
    audio->PlayStreamAt(file, 1, AudioDevice::SampleLoop);
    audio->PlayStreamAt(file, 2, AudioDevice::StreamAutoFree);
    audio->PlayStreamAt(longWav, 3, 0); // the clock
    KIVO_TRY_VERIFY(audio->FileIn(2).isEmpty());
    EXPECT_EQ(audio->GetStreamTotalTime(2), 0.0);
    // Four times the length of the looped file, so slot 1 must have started over by now.
    playedPast(3, 0.2);
    EXPECT_EQ(audio->State(1), State::Playing);
    // The position of a loop starts again with each round; a running total would stand near 0.2
    // here.
    EXPECT_LT(audio->GetStreamTime(1), 0.05 + oneBuffer);
}

TEST_F(AudioDeviceTest, TagsAreReadBackFormatted)
{
    ASSERT_TRUE(open());
    ToneFile wave;
    wave.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    wave.frames = 44100;
    wave.title = "Night Train";
    wave.artist = "Kivo Band";
    const QString file = path("tagged.flac");
    ASSERT_TRUE(writeSound(file, wave));
    audio->PlayStreamAt(file, 5, 0);
    // Tags may arrive after PlayStreamAt returns, so the title is awaited before the formatted
    // results are compared.
    KIVO_TRY_VERIFY(!audio->GetTagInfoFormatted(5, QStringLiteral("%TITL")).isEmpty());
    EXPECT_EQ(audio->GetTagInfoFormatted(5, QStringLiteral("%ARTI - %TITL")),
              QStringLiteral("Kivo Band - Night Train"));
    // The format gives its second part when the first has a value and its third otherwise. No
    // album was set, so the third comes out.
    EXPECT_EQ(audio->GetTagInfoFormatted(5, QStringLiteral("%IFV2(%ALBM,%ALBM,no album)")),
              QStringLiteral("no album"));
    // Nothing was played in slot 6, and a slot without a file gives an empty string.
    EXPECT_EQ(audio->GetTagInfoFormatted(6, QStringLiteral("%TITL")), QString());
}

// The setting is read at each call, not when the device is built: the same device first ignores
// the event, leaving slot 1 empty, and then plays it.
TEST_F(AudioDeviceTest, EventSoundsPlayOnlyWithEventsOn)
{
    ASSERT_TRUE(open());
    const QString file = sound("join.wav", 0.1);
    s.audio_events = false;
    audio->PlaySoundEvent(file);
    EXPECT_EQ(audio->FileIn(1), QString());
    s.audio_events = true;
    audio->PlaySoundEvent(file);
    EXPECT_EQ(audio->FileIn(1), file);
}

// Missing files, non-sound files, folders and pipes give the console line and an empty slot.
TEST_F(AudioDeviceTest, WhatIsNotSoundIsReportedAndLeavesTheSlotEmpty)
{
    ASSERT_TRUE(open());
    QFile text(path("notes.wav"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("this is not sound\n");
    text.close();
    // Nothing ever writes to this pipe, and a plain blocking open for reading would wait for a
    // writer forever. The device has to report it like the other bad files.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe.wav")).constData(), 0600), 0);
    const QStringList files = {path("missing.wav"), path("notes.wav"), dir.path(), path("pipe.wav"),
                               QString()};
    for (const QString &file : files) {
        // Cleared for each file, or the wait below would be satisfied by the line of the file
        // before.
        console.lines.clear();
        audio->PlayStream(file);
        KIVO_TRY_VERIFY(!console.lines.isEmpty());
        EXPECT_THAT(console.lines, ElementsAre("[BASS]: Unable to play the stream.")) << file.toStdString();
        EXPECT_EQ(audio->FileIn(1), QString());
        EXPECT_EQ(audio->State(1), State::Stopped);
    }
}

// Frames take 4 bytes here. The cut file's header promises 44100 of them, but only 4410 follow its
// 44 header bytes, so it must end near 0.1 s without an error line.
TEST_F(AudioDeviceTest, ATruncatedFileEndsAndAHugeOneStartsAtOnce)
{
    ASSERT_TRUE(open());
    // The header promises a second, the file holds a tenth of it.
    ASSERT_TRUE(test::writeWavHeaderOnly(path("cut.wav"), 44100 * 4, 44 + 4410 * 4));
    // Two gigabytes of (sparse) silence.
    ASSERT_TRUE(test::writeWavHeaderOnly(path("huge.wav"), 0x80000000u, 44 + qint64(0x80000000u)));
    audio->PlayStreamAt(path("cut.wav"), 1, 0);
    audio->PlayStreamAt(path("huge.wav"), 2, 0);
    // An empty slot reads as Stopped too; the file name tells a sound that reached its end from
    // one that was thrown out.
    KIVO_TRY_VERIFY(audio->State(1) == State::Stopped && audio->FileIn(1) == path("cut.wav"));
    EXPECT_NEAR(audio->GetStreamTime(1), 0.1, oneBuffer);
    KIVO_TRY_VERIFY(audio->GetStreamTotalTime(2) > 0);
    // 2147483648 bytes / 4 / 44100 is about 12174 s, over three hours. The length is known while
    // the sound is still playing, so it can't depend on reaching the end.
    EXPECT_NEAR(audio->GetStreamTotalTime(2), double(0x80000000u) / 4 / 44100, 1e-6);
    EXPECT_EQ(audio->State(2), State::Playing);
    audio->StopStream(2);
    EXPECT_TRUE(console.lines.isEmpty());
}

TEST_F(AudioDeviceTest, ATonePeaksInItsFftBin)
{
    ASSERT_TRUE(open());
    ToneFile wave;
    wave.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    // Three seconds, so the tone is still playing when its spectrum is read.
    wave.frames = 44100 * 3;
    wave.frequency = 1000.0;
    wave.amplitude = 0.5;
    ASSERT_TRUE(writeSound(path("tone.wav"), wave));
    audio->PlayStreamAt(path("tone.wav"), 6, 0);
    // 0.1 s is about 4410 frames, more than the 1024 that the bin width below is based on, so the
    // spectrum is taken from tone and not from the silence before it.
    playedPast(6, 0.1);
    EXPECT_EQ(audio->LowestPlayingSlot(), 6);
    AudioDevice::Magnitudes m{};
    ASSERT_TRUE(audio->FftData(6, m));
    const auto peak = std::max_element(m.begin(), m.end());
    // A bin is about 43.07 Hz wide, and 1000 / 43.07 is 23.2, so the nearest bin is 23.
    EXPECT_EQ(peak - m.begin(), 23); // 1000 Hz / (44100 Hz / 1024)
    // Accepts 0.15 to 0.35 for a tone of amplitude 0.5; the tone lies a little off the centre of
    // its bin, so the peak is not expected to be exact.
    EXPECT_NEAR(*peak, 0.25, 0.1);
    EXPECT_GE(audio->StartLatencyNs(6), 0);
}

} // namespace
} // namespace kivo
