// Sound on SDL's dummy driver (real time, no sound card), offscreen widgets:
//
// - BM_UiThreadWhileEightPlay: the share of one core the user-interface thread spends while
//   eight streams play and the info panel's spectrum (shown, 20 ms frames) draws them.
//   Aim: under 3 %.
// - BM_EventSoundLatency: from PlaySoundEvent to the first frame of that sound handed to the
//   device (file opened, decoded and mixed). Aim: under 30 ms.
#include "app/widgets/spectrumview.h"
#include "base/consolesink.h"
#include "features/core/audiodevice.h"
#include "settings/settings.h"
#include "soundfiles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

using namespace kivo;

// Plays generated tones through AudioDevice and reports, as counters, the load on the
// user-interface thread and the delay of an event sound. Both benchmarks first call
// ensureApplication, write their tones with music into a temporary folder, and open a device whose
// console drops what it is given. The first runs an event loop for three seconds and compares
// thread time with wall time; the second polls the device after each sound.
class NullConsole : public ConsoleSink
{
public:
    void WriteLine(const QByteArray &) override {}
};

// Qt keeps references to argc and argv for as long as the application lives, hence the statics.
// The platform must be set before the QApplication is built, since Qt loads its platform plugin
// there; a value already in the environment wins.
void ensureApplication()
{
    static int argc = 1;
    static char name[] = "bench_audio";
    static char *argv[] = {name, nullptr};
    if (QApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
    new QApplication(argc, argv);
}

// Counts processor time of the calling thread only, so work on other threads stays out of the
// figure. Call it on the user-interface thread.
double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

QString music(const QTemporaryDir &dir, const char *name, double seconds, int format, int rate, double hz)
{
    test::ToneFile wave;
    wave.format = format;
    wave.rate = rate;
    wave.channels = 2;
    wave.frames = qint64(seconds * rate);
    wave.frequency = hz;
    wave.amplitude = 0.1;
    const QString file = dir.filePath(QString::fromLatin1(name));
    test::writeSound(file, wave);
    return file;
}

void BM_UiThreadWhileEightPlay(benchmark::State &state)
{
    ensureApplication();
    QTemporaryDir dir;
    // A mix of formats and rates, so the decoders resample too.
    const QStringList files = {
        music(dir, "a.wav", 20, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 440),
        music(dir, "b.flac", 20, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 880),
        music(dir, "c.ogg", 20, SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 1000),
        music(dir, "d.wav", 20, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 22050, 2000),
    };
    NullConsole console;
    settings s;
    AudioDevice audio(console, s);
    if (!audio.InitDevice(0, false)) {
        state.SkipWithError("no audio device");
        return;
    }
    // Declared after audio, so it is destroyed first and its pointer to the device stays valid to
    // the end.
    SpectrumView view;
    view.resize(900, 150);
    view.SetAudio(&audio);
    view.show();
    view.TimerFired(); // past the first five seconds: 20 ms frames from now on
    // Four files serve eight slots: slot 5 gives (5 - 1) % 4 = 0 and plays a.wav again, beside
    // slot 1.
    for (int slot = 1; slot <= 8; ++slot)
        audio.PlayStreamAt(files[(slot - 1) % files.size()], slot, 0);

    double cpu = 0;
    double wall = 0;
    int frames = 0;
    for (auto _ : state) {
        const double cpu0 = threadCpuSeconds();
        QElapsedTimer timer;
        timer.start();
        QEventLoop loop;
        QTimer::singleShot(3000, &loop, &QEventLoop::quit);
        QObject::connect(&view.Timer(), &QTimer::timeout, &loop, [&frames] { ++frames; });
        loop.exec();
        cpu += threadCpuSeconds() - cpu0;
        wall += double(timer.nsecsElapsed()) / 1e9;
    }
    // Shows whether all eight streams were still playing at the end; the 20 s tones outlast the
    // single 3 s pass.
    int playing = 0;
    for (int slot = 1; slot <= 8; ++slot)
        playing += audio.State(slot) == AudioDevice::SlotState::Playing ? 1 : 0;
    // 0.06 s of thread time in 3 s of wall time gives 2 %.
    state.counters["ui_cpu_%"] = 100.0 * cpu / wall;
    state.counters["aim_%"] = 3.0;
    state.counters["playing"] = playing;
    state.counters["frames/s"] = double(frames) / wall;
}
BENCHMARK(BM_UiThreadWhileEightPlay)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_EventSoundLatency(benchmark::State &state)
{
    ensureApplication();
    QTemporaryDir dir;
    const QString file = music(dir, "event.ogg", 1, SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 660);
    NullConsole console;
    settings s;
    s.audio_events = true;
    AudioDevice audio(console, s);
    if (!audio.InitDevice(0, false)) {
        state.SkipWithError("no audio device");
        return;
    }
    std::vector<double> ms;
    for (auto _ : state) {
        audio.StopAllStreams();
        audio.PlaySoundEvent(file);
        QElapsedTimer waited;
        waited.start();
        // A negative latency means no frame has been handed over yet. The 2 s limit keeps a silent
        // device from hanging the run.
        while (audio.StartLatencyNs(1) < 0 && waited.elapsed() < 2000)
            QApplication::processEvents(QEventLoop::AllEvents, 1);
        ms.push_back(double(audio.StartLatencyNs(1)) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms)
        sum += v;
    state.counters["mean_ms"] = sum / double(ms.size());
    // With 40 sorted samples this is ms[20], the upper of the two middle ones.
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["max_ms"] = ms.back();
    state.counters["aim_ms"] = 30;
}
BENCHMARK(BM_EventSoundLatency)->Iterations(40)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
