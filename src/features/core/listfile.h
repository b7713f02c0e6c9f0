#pragma once

#include "base/atomicfile.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The line files of the data folder (ignores.dat, urlcatcher.dat, aliases.dat): lines of bytes,
// each written with a CR LF after it.
//
// Reading accepts CR LF, LF or CR between lines and takes the last line also without a break.
// A line holding a NUL byte reads as an empty line. A file larger than maxListFileSize, or one that
// cannot be read, gives no lines. Whenever the lines do not stand for the whole file (a line
// left out, no read at all), `whole` is false: the owner then keeps the file as it is until
// the user changes the list, so a damaged file never loses what it holds by accident.
namespace kivo {

inline constexpr qint64 maxListFileSize = 32 * 1024 * 1024;

struct ListFileLines
{
    ReadResult result = ReadResult::Missing;
    QList<QByteArray> lines;
    bool whole = true;
};

ListFileLines readListFile(const QString &path);
// The lines of a file's bytes, as readListFile reads them (`result` is Ok).
ListFileLines splitListFile(QByteArrayView data);

// Creates the folder when needed and replaces the file in one step; false when the file could
// not be replaced (it is then as it was).
bool writeListFile(const QString &path, const QList<QByteArray> &lines);

// True when the text is a usable one-word list item: not empty and without blanks or control
// characters (nicks, masks and addresses never hold them; garbage nearly always does).
bool isListWord(const QByteArray &text);

} // namespace kivo
