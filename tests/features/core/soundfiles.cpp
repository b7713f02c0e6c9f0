/*
 * Produces sound files as test input in two ways: a real tone encoded by libsndfile, and a bare
 * WAV header whose promised length need not agree with the size of the file. Both report failure
 * through their result.
 */
#include "soundfiles.h"

#include <QFile>

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace kivo::test {

bool writeSound(const QString &path, const ToneFile &wave)
{
    SF_INFO info{};
    info.samplerate = wave.rate;
    info.channels = wave.channels;
    info.format = wave.format;
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file) {
        // There is no handle after a failed open; with null, libsndfile gives the reason of that
        // last failure.
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), sf_strerror(nullptr));
        return false;
    }
    // Tags go in before the samples so that they can be stored in the file's header.
    if (!wave.title.isEmpty())
        sf_set_string(file, SF_STR_TITLE, wave.title.constData());
    if (!wave.artist.isEmpty())
        sf_set_string(file, SF_STR_ARTIST, wave.artist.constData());
    // Samples are interleaved: in stereo, channel 1 of frame 3 is at 3 * 2 + 1 = 7.
    std::vector<float> samples(size_t(wave.frames) * size_t(wave.channels));
    for (qint64 f = 0; f < wave.frames; ++f) {
        const double v = wave.amplitude * std::sin(2.0 * M_PI * wave.frequency * double(f) / wave.rate);
        for (int c = 0; c < wave.channels; ++c)
            samples[size_t(f * wave.channels + c)] = float(v);
    }
    // Counts frames, not single samples, so the result compares directly with wave.frames.
    const sf_count_t written = sf_writef_float(file, samples.data(), wave.frames);
    sf_close(file);
    return written == wave.frames;
}

bool writeWavHeaderOnly(const QString &path, quint32 dataBytes, qint64 fileSize)
{
    QByteArray header;
    const auto u32 = [&header](quint32 v) {
        for (int i = 0; i < 4; ++i)
            header.append(char((v >> (8 * i)) & 0xff));
    };
    const auto u16 = [&header](quint16 v) {
        header.append(char(v & 0xff));
        header.append(char(v >> 8));
    };
    header.append("RIFF");
    // RIFF counts what follows this field: 36 more header bytes plus the samples.
    u32(36 + dataBytes);
    header.append("WAVEfmt ");
    u32(16);
    u16(1);     // PCM
    u16(2);     // stereo
    u32(44100); // rate
    // Bytes per second: 2 channels of 2 bytes make 4 a frame, so 176400.
    u32(44100 * 4);
    u16(4);
    u16(16);
    header.append("data");
    u32(dataBytes);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(header) != header.size())
        return false;
    // The size includes the 44 header bytes: 1044 leaves 1000 bytes of samples, or 250 frames.
    return file.resize(fileSize);
}

} // namespace kivo::test
