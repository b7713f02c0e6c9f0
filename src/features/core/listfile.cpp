#include "features/core/listfile.h"

#include "base/privatefiles.h"

#include <QDir>
#include <QFileInfo>

namespace kivo {

ListFileLines readListFile(const QString &path)
{
    QByteArray data;
    const ReadResult result = readWholeFile(path, maxListFileSize, data);
    if (result != ReadResult::Ok) {
        ListFileLines file;
        file.result = result;
        file.whole = result == ReadResult::Missing;
        return file;
    }
    return splitListFile(data);
}

ListFileLines splitListFile(QByteArrayView data)
{
    ListFileLines file;
    file.result = ReadResult::Ok;
    qsizetype start = 0;
    const qsizetype size = data.size();
    while (start < size) {
        qsizetype end = start;
        while (end < size && data[end] != '\r' && data[end] != '\n')
            ++end;
        QByteArray line = data.sliced(start, end - start).toByteArray();
        if (line.contains('\0')) {
            // Kept as an empty line, so the lines after it keep their places in pairs.
            file.whole = false;
            line.clear();
        }
        file.lines.append(line);
        if (end < size && data[end] == '\r' && end + 1 < size && data[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return file;
}

bool writeListFile(const QString &path, const QList<QByteArray> &lines)
{
    QByteArray data;
    for (const QByteArray &line : lines) {
        data += line;
        data += "\r\n";
    }
    // The first list written may be what makes the data folder: it is its owner's alone.
    makePrivateFolder(QFileInfo(path).absolutePath());
    return writeFileAtomically(path, data);
}

bool isListWord(const QByteArray &text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up are negative; without the cast, accented UTF-8
        // text would be refused.
        if (static_cast<unsigned char>(c) <= 0x20)
            return false;
    }
    return true;
}

} // namespace kivo
