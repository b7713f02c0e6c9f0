#include "features/core/audiostream.h"

#include "features/core/audiolibraries.h"

#include <QFile>

#include <taglib/fileref.h>
#include <taglib/tfile.h>
#include <taglib/tpropertymap.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>

namespace kivo {

namespace {

constexpr int ringFrames = 16384; // about 0.37 s ahead of the device
constexpr int readFrames = 1024;  // frames read from the file at a time
constexpr quint32 flagMono = 2;
constexpr quint32 flagLoop = 4;

std::int64_t steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The tag reader's property names for our four-letter field names.
struct TagName
{
    const char *field;
    const char *property;
};
// Two rows may fill one field; the first with a value wins, so LABEL goes before PUBLISHER.
constexpr TagName tagNames[] = {
    {"TITL", "TITLE"},     {"ARTI", "ARTIST"},    {"ALBM", "ALBUM"},       {"GNRE", "GENRE"},
    {"YEAR", "DATE"},      {"CMNT", "COMMENT"},   {"TRCK", "TRACKNUMBER"}, {"COMP", "COMPOSER"},
    {"COPY", "COPYRIGHT"}, {"SUBT", "SUBTITLE"},  {"AART", "ALBUMARTIST"}, {"DISC", "DISCNUMBER"},
    {"PUBL", "LABEL"},     {"PUBL", "PUBLISHER"},
};

QHash<QString, QString> readTags(const QByteArray &path)
{
    QHash<QString, QString> tags;
    TagLib::FileRef ref(path.constData(), false);
    if (ref.isNull() || !ref.file())
        return tags;
    const TagLib::PropertyMap properties = ref.file()->properties();
    for (const TagName &name : tagNames) {
        const QString field = QString::fromLatin1(name.field);
        if (tags.contains(field))
            continue;
        const auto it = properties.find(name.property);
        if (it == properties.end() || it->second.isEmpty())
            continue;
        tags.insert(field, QString::fromUtf8(it->second.front().toCString(true)));
    }
    return tags;
}

} // namespace

struct AudioStream::Decoder
{
    SNDFILE *file = nullptr;
    SDL_AudioStream *converter = nullptr;
    int channels = 0;   // of the file
    int inChannels = 0; // handed to the converter (1 or 2)
    int rate = 0;
    bool readAny = false;
    bool inputEnded = false;
    std::int64_t passFrames = 0;   // file frames read in the first pass
    std::int64_t outputFrames = 0; // frames the converter gave
    std::vector<float> in = std::vector<float>(size_t(readFrames) * 2);
    std::vector<float> raw;
    std::vector<float> out = std::vector<float>(size_t(readFrames) * 2);

    ~Decoder()
    {
        if (converter)
            sdlAudioCalls()->FreeAudioStream(converter);
        if (file)
            sndfileCalls()->close(file);
    }
};

AudioStream::AudioStream(QString file, quint32 flags, std::function<void()> failed)
    : m_file(std::move(file)), m_flags(flags), m_failed(std::move(failed)),
      m_ring(size_t(ringFrames) * 2, 0.0f)
{}

AudioStream::~AudioStream()
{
    stop();
}

void AudioStream::start()
{
    m_thread = std::thread([this] { run(); });
}

void AudioStream::requestStop()
{
    {
        // Set under the mutex: otherwise the thread could test m_quit, miss the notification sent
        // before it sleeps, and wake only at its timeout.
        std::lock_guard lock(m_wakeMutex);
        m_quit.store(true);
    }
    m_wake.notify_all();
}

void AudioStream::stop()
{
    requestStop();
    if (m_thread.joinable())
        m_thread.join();
}

double AudioStream::positionSeconds() const
{
    std::int64_t played = m_playedFrames.load();
    const std::int64_t pass = m_loopFrames.load();
    // m_playedFrames counts on over the repeats: with a pass of 88200 frames, 100000 played is
    // frame 11800, about 0.27 s into the file.
    if ((m_flags & flagLoop) && pass > 0)
        played %= pass;
    return double(played) / outputRate;
}

QHash<QString, QString> AudioStream::tags() const
{
    std::lock_guard lock(m_tagMutex);
    return m_tags;
}

void AudioStream::history(std::array<float, historySize> &out) const
{
    std::lock_guard lock(m_historyMutex);
    // m_historyPos is the next place to write, so the oldest sample is there. At 300 of 1024 the
    // 724 samples from 300 on come first, then the 300 before it.
    const int tail = historySize - m_historyPos;
    std::copy_n(m_history.begin() + m_historyPos, tail, out.begin());
    std::copy_n(m_history.begin(), m_historyPos, out.begin() + tail);
}

int AudioStream::mixInto(float *out, int frames)
{
    if (m_phase.load() != Phase::Ready || m_paused.load() || m_finished.load())
        return 0;
    // Read before m_written: the decoder sets the end after its last write, so an end seen here
    // means the count read next is final. The other way round, a late write could be missed and
    // the sound cut short.
    const bool ended = m_decodeEnded.load(std::memory_order_acquire);
    const std::int64_t written = m_written.load(std::memory_order_acquire);
    const std::int64_t read = m_read.load(std::memory_order_relaxed);
    const int n = int(std::min<std::int64_t>(written - read, frames));
    {
        std::lock_guard lock(m_historyMutex);
        for (int i = 0; i < n; ++i) {
            // The counters only grow and wrap here: 10 frames from 16380 on use places 16380 to
            // 16383, then 0 to 5.
            const size_t at = size_t((read + i) % ringFrames) * 2;
            const float left = m_ring[at];
            const float right = m_ring[at + 1];
            out[2 * i] += left;
            out[2 * i + 1] += right;
            m_history[size_t(m_historyPos)] = (left + right) * 0.5f;
            m_historyPos = (m_historyPos + 1) % historySize;
        }
    }
    // Released after the copy, because the decoder may overwrite these frames once it sees the new
    // count.
    m_read.store(read + n, std::memory_order_release);
    m_playedFrames.fetch_add(n);
    if (n > 0 && m_firstSampleNs.load() == 0)
        m_firstSampleNs.store(steadyNs());
    if (n < frames) {
        // Running short is the end only if the decoder is done and the ring is empty; otherwise
        // the decoder is behind and the rest of the buffer stays without this stream.
        if (ended && read + n == written)
            m_finished.store(true);
        else
            m_stalled.store(true);
    } else {
        m_stalled.store(false);
    }
    if (m_finished.load())
        m_wake.notify_all(); // the thread may end now
    return n;
}

void AudioStream::run()
{
    if (!open()) {
        m_decoder.reset();
        m_phase.store(Phase::Failed);
        if (m_failed)
            m_failed();
        // Set last, since AudioDevice lets go of a stream once it sees this; the join then has
        // almost nothing to wait for.
        m_threadDone.store(true);
        return;
    }
    // Filled before Ready is announced, so the first mix already finds samples.
    decodeAhead();
    m_phase.store(Phase::Ready);
    while (!m_quit.load() && !m_decodeEnded.load()) {
        {
            std::unique_lock lock(m_wakeMutex);
            // Nothing signals free room, so the thread looks about every 20 ms. The device uses
            // 882 frames in that time, a small part of the 16384 in the ring.
            m_wake.wait_for(lock, std::chrono::milliseconds(20), [this] { return m_quit.load(); });
        }
        decodeAhead();
    }
    // Everything is decoded (or the stream was freed): the file is not needed any more.
    m_decoder.reset();
    m_threadDone.store(true);
}

bool AudioStream::open()
{
    SF_INFO info{};
    const QByteArray path = QFile::encodeName(m_file);
    // Only regular files: a FIFO or a device would block the open for ever.
    struct stat st
    {
    };
    if (path.isEmpty() || ::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const SdlAudioCalls *sdl = sdlAudioCalls();
    const SndfileCalls *sndfile = sndfileCalls();
    if (!sdl || !sndfile)
        return false;
    m_decoder = std::make_unique<Decoder>();
    Decoder &d = *m_decoder;
    d.file = sndfile->open(path.constData(), SFM_READ, &info);
    if (!d.file || info.channels < 1 || info.channels > 256 || info.samplerate < 1 ||
        info.samplerate > 768000)
        return false;
    d.channels = info.channels;
    d.rate = info.samplerate;
    // Files with more than two channels play their first two (front left and right).
    d.inChannels = (m_flags & flagMono) ? 1 : std::min(info.channels, 2);
    d.raw.resize(size_t(readFrames) * size_t(info.channels));
    d.converter = sdl->NewAudioStream(AUDIO_F32SYS, Uint8(d.inChannels), d.rate, AUDIO_F32SYS, 2, outputRate);
    if (!d.converter)
        return false;
    if (info.frames > 0 && info.frames < SF_COUNT_MAX)
        m_lengthSeconds.store(double(info.frames) / double(info.samplerate));
    QHash<QString, QString> tags = readTags(path);
    std::lock_guard lock(m_tagMutex);
    m_tags = std::move(tags);
    return true;
}

void AudioStream::pushOutput(const float *stereo, int frames)
{
    // The caller has made sure the frames fit; nothing here checks for overrun.
    const std::int64_t written = m_written.load(std::memory_order_relaxed);
    for (int i = 0; i < frames; ++i) {
        const size_t at = size_t((written + i) % ringFrames) * 2;
        m_ring[at] = stereo[2 * i];
        m_ring[at + 1] = stereo[2 * i + 1];
    }
    // Released after the samples, so a mixer that sees the new count also sees them.
    m_written.store(written + frames, std::memory_order_release);
}

void AudioStream::decodeAhead()
{
    const SdlAudioCalls &sdl = *sdlAudioCalls(); // loaded: the stream opened
    const SndfileCalls &sndfile = *sndfileCalls();
    Decoder &d = *m_decoder;
    while (!m_quit.load()) {
        const std::int64_t room = ringFrames - (m_written.load() - m_read.load(std::memory_order_acquire));
        if (room <= 0)
            return;
        const int available = sdl.AudioStreamAvailable(d.converter) / int(2 * sizeof(float));
        if (available > 0) {
            const int want = int(std::min<std::int64_t>({room, available, readFrames}));
            const int got = sdl.AudioStreamGet(d.converter, d.out.data(), want * int(2 * sizeof(float)));
            if (got <= 0)
                return;
            pushOutput(d.out.data(), got / int(2 * sizeof(float)));
            d.outputFrames += got / int(2 * sizeof(float));
            continue;
        }
        if (d.inputEnded) {
            // The resampler may keep back a few milliseconds of the tail: the sound lasts as
            // long as the file says, so the end is made up with silence.
            const std::int64_t missing = d.passFrames * outputRate / d.rate - d.outputFrames;
            if (missing > 0) {
                const int n = int(std::min<std::int64_t>({missing, room, readFrames}));
                std::fill_n(d.out.begin(), size_t(n) * 2, 0.0f);
                pushOutput(d.out.data(), n);
                d.outputFrames += n;
                continue;
            }
            m_decodeEnded.store(true, std::memory_order_release);
            return;
        }
        const sf_count_t n = sndfile.readf_float(d.file, d.raw.data(), readFrames);
        if (n > 0) {
            d.readAny = true;
            if (m_loopFrames.load() == 0)
                d.passFrames += n;
            for (sf_count_t f = 0; f < n; ++f) {
                const float *frame = d.raw.data() + f * d.channels;
                if (d.inChannels == 1) {
                    float sum = 0;
                    for (int c = 0; c < d.channels; ++c)
                        sum += frame[c];
                    d.in[size_t(f)] = sum / float(d.channels);
                } else {
                    d.in[size_t(2 * f)] = frame[0];
                    d.in[size_t(2 * f + 1)] = d.channels > 1 ? frame[1] : frame[0];
                }
            }
            sdl.AudioStreamPut(d.converter, d.in.data(), int(n) * d.inChannels * int(sizeof(float)));
        } else if ((m_flags & flagLoop) && d.readAny && sndfile.seek(d.file, 0, SEEK_SET) == 0) {
            if (m_loopFrames.load() == 0)
                m_loopFrames.store(std::max<std::int64_t>(1, d.passFrames * outputRate / d.rate));
        } else {
            sdl.AudioStreamFlush(d.converter);
            d.inputEnded = true;
        }
    }
}

} // namespace kivo
