#include "base/atomicfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kivo {

bool writeFileAtomically(const QString &path, QByteArrayView data, QString *error, bool ownerOnly)
{
    // QSaveFile writes a temporary file in the same folder, syncs it to the disk on commit
    // and renames it over the target; on any failure the target keeps its old content.
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // Set on the temporary file before anything is in it; the rename keeps the mode.
    if (ownerOnly && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (file.write(data.data(), data.size()) != data.size()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

ReadResult readWholeFile(const QString &path, qint64 maxSize, QByteArray &data, QString *error)
{
    data.clear();
    QFile file(path);
    if (!file.exists())
        return ReadResult::Missing;
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return file.exists() ? ReadResult::Failed : ReadResult::Missing;
    }
    const qint64 size = file.size();
    if (size > maxSize) {
        if (error)
            *error = QStringLiteral("file is larger than %1 bytes").arg(maxSize);
        return ReadResult::TooLarge;
    }
    // Read in pieces up to the limit: the size can change under us, and a device file
    // may report none.
    QByteArray buffer;
    buffer.reserve(size);
    char chunk[65536];
    for (;;) {
        const qint64 got = file.read(chunk, sizeof chunk);
        if (got < 0) {
            if (error)
                *error = file.errorString();
            return ReadResult::Failed;
        }
        if (got == 0)
            break;
        if (buffer.size() + got > maxSize) {
            if (error)
                *error = QStringLiteral("file is larger than %1 bytes").arg(maxSize);
            return ReadResult::TooLarge;
        }
        buffer.append(chunk, got);
    }
    data = std::move(buffer);
    return ReadResult::Ok;
}

} // namespace kivo
