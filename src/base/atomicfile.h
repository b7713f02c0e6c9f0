#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Whole-file reads and replacements for the files of the data folder.
namespace kivo {

// Writes `data` to a temporary file beside `path`, flushes it to the disk and renames it over
// `path`. A crash, a kill or a full disk at any moment leaves either the old or the new file
// whole, never a mix. Returns false (with a reason in `error` when given) when the file could
// not be replaced; the old file is then untouched.
// With `ownerOnly` the new file may be read and written by its owner alone (mode 0600).
bool writeFileAtomically(const QString &path, QByteArrayView data, QString *error = nullptr,
                         bool ownerOnly = false);

enum class ReadResult {
    Ok,       // the whole file is in `data`
    Missing,  // there is no such file: `data` is empty
    TooLarge, // the file is larger than the limit: `data` is empty
    Failed,   // the file exists but could not be read: `data` is empty
};

// Reads a whole file of at most `maxSize` bytes.
ReadResult readWholeFile(const QString &path, qint64 maxSize, QByteArray &data, QString *error = nullptr);

} // namespace kivo
