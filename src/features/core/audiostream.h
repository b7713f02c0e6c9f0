#pragma once

#include <QHash>
#include <QString>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kivo {

// One playing sound: a file decoded on a thread of its own into a ring of output frames
// (44100 Hz, stereo, float), which the device's mixer drains on the audio thread.
//
// Threads: the user-interface thread makes the stream, starts it, pauses, frees it and reads
// its figures; the stream's own thread opens the file, reads the tags and decodes ahead; the
// audio thread mixes. Everything they share is atomic or behind the stream's small locks,
// which are held only to copy a few kilobytes. Nothing on the user-interface thread touches
// the file: opening a huge, truncated or slow file never blocks it.
class AudioStream
{
public:
    static constexpr int outputRate = 44100;
    static constexpr int historySize = 1024; // samples kept for the spectrum

    enum class Phase { Opening, Ready, Failed };

    // `flags` are the script flags (mono, loop, auto-free); `failed` is called on the stream's
    // thread when the file cannot be opened as sound.
    AudioStream(QString file, quint32 flags, std::function<void()> failed);
    ~AudioStream();
    AudioStream(const AudioStream &) = delete;
    AudioStream &operator=(const AudioStream &) = delete;

    // Starts the decoding thread. The stream plays as soon as the first frames are there.
    void start();
    // Asks the thread to end, without waiting.
    void requestStop();
    // Asks the thread to end and waits for it.
    void stop();
    // Whether the thread has ended (join() then returns at once).
    bool threadDone() const { return m_threadDone.load(); }

    // ---- user-interface thread ----
    Phase phase() const { return m_phase.load(); }
    void setPaused(bool paused) { m_paused.store(paused); }
    bool paused() const { return m_paused.load(); }
    // Played to its end (and not looping).
    bool finished() const { return m_finished.load(); }
    // Playing, but the decoder has not kept up: the mixer found the ring empty.
    bool stalled() const { return m_stalled.load(); }
    quint32 flags() const { return m_flags; }
    const QString &file() const { return m_file; }
    double positionSeconds() const;
    double lengthSeconds() const { return m_lengthSeconds.load(); }
    // Tag fields by their four-letter names (TITL, ARTI, ...); empty until opened.
    QHash<QString, QString> tags() const;
    // The last historySize samples handed to the device (mono), oldest first.
    void history(std::array<float, historySize> &out) const;
    // Steady-clock nanoseconds of the first mixed frame; 0 before that.
    std::int64_t firstSampleNs() const { return m_firstSampleNs.load(); }

    // ---- audio thread ----
    // Adds up to `frames` stereo frames of this stream into `out`; returns how many it had.
    int mixInto(float *out, int frames);

private:
    void run();
    bool open();
    void decodeAhead();
    void pushOutput(const float *stereo, int frames);

    const QString m_file;
    const quint32 m_flags;
    std::function<void()> m_failed;

    std::thread m_thread;
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    std::atomic<bool> m_quit{false};
    std::atomic<bool> m_threadDone{false};

    std::atomic<Phase> m_phase{Phase::Opening};
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_stalled{false};
    std::atomic<bool> m_decodeEnded{false};
    std::atomic<double> m_lengthSeconds{0.0};
    std::atomic<std::int64_t> m_playedFrames{0};
    std::atomic<std::int64_t> m_loopFrames{0}; // output frames of one pass, once known
    std::atomic<std::int64_t> m_firstSampleNs{0};

    // Ring of stereo frames: written by the stream's thread, read by the audio thread.
    std::vector<float> m_ring;
    std::atomic<std::int64_t> m_written{0}; // frames ever written
    std::atomic<std::int64_t> m_read{0};    // frames ever read

    mutable std::mutex m_historyMutex;
    std::array<float, historySize> m_history{};
    int m_historyPos = 0;

    mutable std::mutex m_tagMutex;
    QHash<QString, QString> m_tags;

    // Decoder state, the stream's thread only.
    struct Decoder;
    std::unique_ptr<Decoder> m_decoder;
};

} // namespace kivo
