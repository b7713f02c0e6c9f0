#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace kivo {

class AudioStream;
class ConsoleSink;
struct settings;

// The application's sound output: one device at 44100 Hz and eight playback slots. Event
// sounds take the first slot that is empty or has finished; scripts address slots 1 to 8
// directly. Every slot operation does nothing while no device is open or for a slot number
// outside 1 to 8; readings then give 0 or an empty text.
//
// Output goes through SDL2 (its audio thread mixes the slots), files are decoded by
// libsndfile on one thread per stream, tags come from TagLib and the spectrum from a
// 1024-sample FFT (KissFFT). The user-interface thread only asks and is told: a file that
// turns out not to be sound is reported on the console once its thread has tried it, and the
// slot is emptied then.
//
// Script flags (the Attrib of PlayStreamAt): SampleMono mixes down to one channel, SampleLoop
// plays the file round, StreamAutoFree empties the slot when the sound ends; the prescan and
// UTF-16 file-name flags change nothing here (lengths are exact, names are always Unicode).
//
// User-interface thread only.
class AudioDevice : public QObject
{
    Q_OBJECT
public:
    static constexpr int slotCount = 8;
    static constexpr int sampleRate = 44100;
    static constexpr int fftSize = 1024;
    static constexpr int magnitudeCount = 512;
    enum Flag : quint32 {
        SampleMono = 2,
        SampleLoop = 4,
        StreamPrescan = 0x20000,
        StreamAutoFree = 0x40000,
        UnicodeName = 0x80000000u,
    };
    // What a slot holds, as the library would report its channel.
    enum class SlotState { Stopped, Playing, Stalled, Paused };
    using Magnitudes = std::array<float, magnitudeCount>;

    AudioDevice(ConsoleSink &console, const settings &settings, QObject *parent = nullptr);
    ~AudioDevice() override;

    // Opens `device` (below 1: the system's default device, n: the n-th listed device) at
    // 44100 Hz, freeing an open device and its streams first. With `report` (after the
    // settings are applied) the console says so, and says when the device failed.
    bool InitDevice(int device, bool report);
    // Opens `device` silently when the first sound starts, so that nothing waits for the
    // sound system before then (start-up uses this). A failure then is said as a sound's is.
    void InitDeviceOnFirstSound(int device);
    void FreeDevice();
    bool DeviceOpen() const { return m_deviceId != 0; }
    // The descriptions of the output devices 1, 2, ... (the options page lists them after
    // the default device).
    QStringList DeviceDescriptions();

    // An event sound of a server window: played when `events` is on.
    void PlaySoundEvent(const QString &file);
    // Plays `file` in the first slot that is empty or whose sound has finished; with all eight
    // busy nothing plays.
    void PlayStream(const QString &file);
    void PlayStreamAt(const QString &file, int slot, quint32 flags);
    void ResumeStream(int slot);
    void PauseStream(int slot);
    void StopStream(int slot);
    void StopAllStreams();
    double GetStreamTime(int slot) const;      // seconds
    double GetStreamTotalTime(int slot) const; // seconds
    QString GetTagInfoFormatted(int slot, const QString &format) const;
    static constexpr int GetMaximumChannelID() { return slotCount; }

    SlotState State(int slot) const;
    // The file the slot's stream plays (empty when the slot is empty).
    QString FileIn(int slot) const;
    // The 512 magnitudes of a 1024-sample FFT of what the slot last handed to the device;
    // false when the slot is not playing.
    bool FftData(int slot, Magnitudes &magnitudes) const;
    // The lowest slot that is playing, 0 when none.
    int LowestPlayingSlot() const;
    // Nanoseconds from the request that made the slot's stream to its first frame handed to
    // the device; -1 while unknown.
    std::int64_t StartLatencyNs(int slot) const;

private:
    struct Slot
    {
        std::shared_ptr<AudioStream> stream;
        std::int64_t requestedNs = 0;
    };
    static void mixCallback(void *self, unsigned char *out, int bytes);
    void mix(float *out, int frames);
    bool validSlot(int slot) const { return m_deviceId != 0 && slot >= 1 && slot <= slotCount; }
    // The slot's stream, or null when empty or auto-freed after its end.
    AudioStream *streamIn(int slot) const;
    void startStream(int slot, const QString &file, quint32 flags);
    void freeSlot(int slot);
    void streamFailed(const std::shared_ptr<AudioStream> &stream);
    void reapRetired(bool wait);
    void writeConsole(const char *line);
    void ensureSdlAudio();
    void openPendingDevice();

    ConsoleSink &m_console;
    const settings &m_settings;
    bool m_sdlAudio = false;
    std::uint32_t m_deviceId = 0;
    std::optional<int> m_pendingDevice;      // opened by the first sound
    std::array<Slot, slotCount + 1> m_slots; // 1..8
    // The streams the audio thread mixes, in slot order.
    std::mutex m_mixMutex;
    std::vector<std::shared_ptr<AudioStream>> m_mixing;
    // Freed streams whose threads are still finishing.
    std::vector<std::shared_ptr<AudioStream>> m_retired;
    struct Fft;
    std::unique_ptr<Fft> m_fft;
};

} // namespace kivo
