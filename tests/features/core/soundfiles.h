#pragma once

#include <QByteArray>
#include <QString>

namespace kivo::test {

// A sound file written for a test with libsndfile: a sine of `frequency` Hz (silence at 0).
struct ToneFile
{
    int format = 0; // SF_FORMAT_* container | encoding
    int rate = 44100;
    int channels = 1;
    qint64 frames = 4410;
    double frequency = 440.0;
    double amplitude = 0.3;
    QByteArray title;
    QByteArray artist;
};

// Writes the file; false (with a printed reason) when libsndfile cannot.
bool writeSound(const QString &path, const ToneFile &wave);

// A 16-bit stereo WAV whose header promises `dataBytes` of samples; the file holds only the
// first `presentBytes` of them (sparse when it is extended to the full size).
bool writeWavHeaderOnly(const QString &path, quint32 dataBytes, qint64 fileSize);

} // namespace kivo::test
