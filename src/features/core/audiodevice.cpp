#include "features/core/audiodevice.h"

#include "base/consolesink.h"
#include "features/core/audiolibraries.h"
#include "features/core/audiostream.h"
#include "features/core/tagformat.h"
#include "settings/settings.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace kivo {

namespace {

constexpr char deviceFailedLine[] = "[BASS]: Unable to play stream. BASS device failed or not initailized.";
constexpr char streamFailedLine[] = "[BASS]: Unable to play the stream.";

// The sound library's calls, once it is loaded (m_sdlAudio is set).
const SdlAudioCalls &sdl()
{
    return *sdlAudioCalls();
}

std::int64_t steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// The spectrum's FFT: a Hann window over 1024 samples; magnitude k is 2|X[k]|/N, so a sine
// of amplitude a that falls on bin k reads about a/2 there.
struct AudioDevice::Fft
{
    Fft() : config(kiss_fftr_alloc(fftSize, 0, nullptr, nullptr))
    {
        for (int i = 0; i < fftSize; ++i)
            window[size_t(i)] = float(0.5 - 0.5 * std::cos(2.0 * M_PI * i / (fftSize - 1)));
    }
    ~Fft() { kiss_fftr_free(config); }
    Fft(const Fft &) = delete;
    Fft &operator=(const Fft &) = delete;

    void run(const std::array<float, fftSize> &samples, Magnitudes &magnitudes)
    {
        for (int i = 0; i < fftSize; ++i)
            input[size_t(i)] = samples[size_t(i)] * window[size_t(i)];
        kiss_fftr(config, input.data(), output.data());
        // The real FFT gives 513 bins for 1024 samples; the last, at half the sample rate, is left
        // out.
        for (int k = 0; k < magnitudeCount; ++k) {
            const float re = output[size_t(k)].r;
            const float im = output[size_t(k)].i;
            // The window averages about one half, so a sine of amplitude 1 on a bin gives |X| of
            // about 256, and 2 * 256 / 1024 reads 0.5.
            magnitudes[size_t(k)] = 2.0f * std::sqrt(re * re + im * im) / float(fftSize);
        }
    }

    kiss_fftr_cfg config;
    std::array<float, fftSize> window{};
    std::array<float, fftSize> input{};
    std::array<kiss_fft_cpx, fftSize / 2 + 1> output{};
};

AudioDevice::AudioDevice(ConsoleSink &console, const settings &settings, QObject *parent)
    : QObject(parent), m_console(console), m_settings(settings), m_fft(std::make_unique<Fft>())
{}

AudioDevice::~AudioDevice()
{
    FreeDevice();
    reapRetired(true);
    if (m_sdlAudio)
        sdl().QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioDevice::ensureSdlAudio()
{
    if (m_sdlAudio)
        return;
    const SdlAudioCalls *calls = sdlAudioCalls();
    if (!calls)
        return;
    // Signals belong to the application, not to the sound library.
    calls->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    m_sdlAudio = calls->InitSubSystem(SDL_INIT_AUDIO) == 0;
}

void AudioDevice::writeConsole(const char *line)
{
    m_console.WriteLine(QByteArray(line));
}

void AudioDevice::InitDeviceOnFirstSound(int device)
{
    FreeDevice();
    m_pendingDevice = device;
}

void AudioDevice::openPendingDevice()
{
    if (!m_pendingDevice)
        return;
    const int device = *m_pendingDevice;
    m_pendingDevice.reset();
    InitDevice(device, false);
}

bool AudioDevice::InitDevice(int device, bool report)
{
    m_pendingDevice.reset();
    if (m_deviceId != 0) {
        FreeDevice();
        if (report)
            writeConsole("[BASS]: Freed locked device.");
    }
    if (report)
        m_console.WriteLine("[BASS]: Initializing device #" + QByteArray::number(device));
    ensureSdlAudio();
    if (m_sdlAudio) {
        const char *name = nullptr;
        bool known = true;
        if (device >= 1) {
            name = sdl().GetAudioDeviceName(device - 1, 0);
            known = name != nullptr;
        }
        if (known) {
            SDL_AudioSpec want{};
            want.freq = sampleRate;
            want.format = AUDIO_F32SYS;
            want.channels = 2;
            want.samples = 512; // about 12 ms a buffer
            want.callback = &AudioDevice::mixCallback;
            want.userdata = this;
            SDL_AudioSpec have{};
            m_deviceId = sdl().OpenAudioDevice(name, 0, &want, &have, 0);
            if (m_deviceId != 0)
                sdl().PauseAudioDevice(m_deviceId, 0);
        }
    }
    if (m_deviceId == 0 && report)
        writeConsole(
            "[BASS]: Unable to initialize device. check settings. Set to \"default device\" if not sure");
    return m_deviceId != 0;
}

void AudioDevice::FreeDevice()
{
    if (m_deviceId == 0)
        return;
    // Closing waits for a running mix to end; after it the audio thread is gone.
    sdl().CloseAudioDevice(m_deviceId);
    m_deviceId = 0;
    for (int slot = 1; slot <= slotCount; ++slot)
        freeSlot(slot);
}

QStringList AudioDevice::DeviceDescriptions()
{
    ensureSdlAudio();
    QStringList names;
    if (!m_sdlAudio)
        return names;
    const int count = sdl().GetNumAudioDevices(0);
    for (int i = 0; i < count; ++i) {
        const char *name = sdl().GetAudioDeviceName(i, 0);
        names << QString::fromUtf8(name ? name : "");
    }
    return names;
}

void AudioDevice::mixCallback(void *self, unsigned char *out, int bytes)
{
    // A frame is two floats, 8 bytes: a buffer of 4096 bytes holds 512 frames.
    static_cast<AudioDevice *>(self)->mix(reinterpret_cast<float *>(out), bytes / int(2 * sizeof(float)));
}

void AudioDevice::mix(float *out, int frames)
{
    std::fill_n(out, size_t(frames) * 2, 0.0f);
    {
        // Held over the whole loop: once freeSlot has taken the lock and removed a stream, the
        // audio thread no longer touches it.
        std::lock_guard lock(m_mixMutex);
        for (const std::shared_ptr<AudioStream> &stream : m_mixing)
            stream->mixInto(out, frames);
    }
    for (int i = 0; i < frames * 2; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void AudioDevice::PlaySoundEvent(const QString &file)
{
    if (m_settings.audio_events)
        PlayStream(file);
}

void AudioDevice::PlayStream(const QString &file)
{
    openPendingDevice();
    if (m_deviceId == 0) {
        writeConsole(deviceFailedLine);
        return;
    }
    reapRetired(false);
    for (int slot = 1; slot <= slotCount; ++slot) {
        if (State(slot) == SlotState::Stopped) {
            startStream(slot, file, 0);
            return;
        }
    }
    // All eight busy: the sound is dropped.
}

void AudioDevice::PlayStreamAt(const QString &file, int slot, quint32 flags)
{
    openPendingDevice();
    if (!validSlot(slot))
        return;
    reapRetired(false);
    startStream(slot, file, flags);
}

void AudioDevice::startStream(int slot, const QString &file, quint32 flags)
{
    freeSlot(slot);
    // The callback needs the stream before it exists, so it gets a shared cell that is filled
    // below. The cell holds a weak pointer: a strong one would make the stream own itself through
    // its callback and never be destroyed.
    auto self = std::make_shared<std::weak_ptr<AudioStream>>();
    auto stream = std::make_shared<AudioStream>(file, flags & ~quint32(UnicodeName), [this, self] {
        // On the stream's thread: the user-interface thread hears of it in turn.
        QMetaObject::invokeMethod(
            this,
            [this, self] {
                // The stream may have been destroyed before this queued call runs; the line is
                // written all the same, but no slot is touched.
                if (const std::shared_ptr<AudioStream> failed = self->lock())
                    streamFailed(failed);
                else
                    writeConsole(streamFailedLine);
            },
            Qt::QueuedConnection);
    });
    *self = stream;
    m_slots[size_t(slot)].stream = stream;
    m_slots[size_t(slot)].requestedNs = steadyNs();
    {
        std::lock_guard lock(m_mixMutex);
        m_mixing.push_back(stream);
    }
    // Started last, so that a failure reported at once finds the cell and the slot filled.
    stream->start();
}

void AudioDevice::streamFailed(const std::shared_ptr<AudioStream> &stream)
{
    writeConsole(streamFailedLine);
    for (int slot = 1; slot <= slotCount; ++slot) {
        // Comparing the pointer, not the slot number, spares a newer sound that has since taken
        // the slot.
        if (m_slots[size_t(slot)].stream == stream)
            freeSlot(slot);
    }
}

void AudioDevice::freeSlot(int slot)
{
    std::shared_ptr<AudioStream> stream = std::move(m_slots[size_t(slot)].stream);
    m_slots[size_t(slot)] = Slot{};
    if (!stream)
        return;
    {
        std::lock_guard lock(m_mixMutex);
        m_mixing.erase(std::remove(m_mixing.begin(), m_mixing.end(), stream), m_mixing.end());
    }
    // Only asks: the thread may be in the middle of a file read, and joining it here would hold up
    // the user interface.
    stream->requestStop();
    m_retired.push_back(std::move(stream));
}

void AudioDevice::reapRetired(bool wait)
{
    // A stream's destructor joins its thread: only finished threads are let go here, unless
    // the device goes away.
    m_retired.erase(
        std::remove_if(m_retired.begin(), m_retired.end(),
                       [wait](const std::shared_ptr<AudioStream> &s) { return wait || s->threadDone(); }),
        m_retired.end());
}

AudioStream *AudioDevice::streamIn(int slot) const
{
    if (!validSlot(slot))
        return nullptr;
    AudioStream *stream = m_slots[size_t(slot)].stream.get();
    // An auto-freed stream is only hidden here; it stays in the slot until the slot is freed or
    // reused.
    if (stream && (stream->flags() & StreamAutoFree) && stream->finished())
        return nullptr;
    return stream;
}

void AudioDevice::ResumeStream(int slot)
{
    if (AudioStream *stream = streamIn(slot))
        stream->setPaused(false);
}

void AudioDevice::PauseStream(int slot)
{
    if (AudioStream *stream = streamIn(slot))
        stream->setPaused(true);
}

void AudioDevice::StopStream(int slot)
{
    if (validSlot(slot))
        freeSlot(slot);
}

void AudioDevice::StopAllStreams()
{
    for (int slot = 1; slot <= slotCount; ++slot)
        StopStream(slot);
    reapRetired(false);
}

double AudioDevice::GetStreamTime(int slot) const
{
    const AudioStream *stream = streamIn(slot);
    return stream ? stream->positionSeconds() : 0.0;
}

double AudioDevice::GetStreamTotalTime(int slot) const
{
    const AudioStream *stream = streamIn(slot);
    return stream ? stream->lengthSeconds() : 0.0;
}

QString AudioDevice::GetTagInfoFormatted(int slot, const QString &format) const
{
    const AudioStream *stream = streamIn(slot);
    if (!stream || stream->phase() != AudioStream::Phase::Ready)
        return {};
    return formatTags(format, stream->tags());
}

AudioDevice::SlotState AudioDevice::State(int slot) const
{
    const AudioStream *stream = streamIn(slot);
    // The order decides: an ended stream is Stopped even when paused, and one paused while still
    // opening is Paused, not Stalled.
    if (!stream || stream->phase() == AudioStream::Phase::Failed || stream->finished())
        return SlotState::Stopped;
    if (stream->paused())
        return SlotState::Paused;
    if (stream->phase() == AudioStream::Phase::Opening || stream->stalled())
        return SlotState::Stalled;
    return SlotState::Playing;
}

QString AudioDevice::FileIn(int slot) const
{
    const AudioStream *stream = streamIn(slot);
    return stream ? stream->file() : QString();
}

bool AudioDevice::FftData(int slot, Magnitudes &magnitudes) const
{
    const AudioStream *stream = streamIn(slot);
    if (!stream || State(slot) != SlotState::Playing)
        return false;
    std::array<float, fftSize> samples{};
    stream->history(samples);
    m_fft->run(samples, magnitudes);
    return true;
}

int AudioDevice::LowestPlayingSlot() const
{
    for (int slot = 1; slot <= slotCount; ++slot) {
        if (State(slot) == SlotState::Playing)
            return slot;
    }
    return 0;
}

std::int64_t AudioDevice::StartLatencyNs(int slot) const
{
    const AudioStream *stream = streamIn(slot);
    // A first-sample time of 0 means that no frame has reached the device yet.
    if (!stream || stream->firstSampleNs() == 0)
        return -1;
    return stream->firstSampleNs() - m_slots[size_t(slot)].requestedNs;
}

} // namespace kivo
