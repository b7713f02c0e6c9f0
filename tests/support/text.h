#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace kivo::test {

// Test texts are UTF-8 literals: s("grüß") is that text.
inline QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The bytes of a file, or "<missing>" when it cannot be read (so a failed check says so).
inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace kivo::test
