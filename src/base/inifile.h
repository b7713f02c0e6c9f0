#pragma once

#include "base/inidocument.h"

#include <QString>

#include <functional>

namespace kivo {

// An INI file on disk (Kivo.ini, colors.ini, servers.ini, script INI files).
//
// Reads come from a snapshot taken when the object is made (or on reload()). Every write
// reaches the file before the call returns: it reads the file again, so keys written by
// other writers in the meantime are kept, changes its own keys, and replaces the file in one
// step through a temporary file beside it (see writeFileAtomically). update() batches many
// keys into one such replacement.
//
// A file that exists but cannot be read (no permission, larger than maxFileSize) reads as
// empty, and every write to it fails instead of replacing what is on disk.
class IniFile
{
public:
    static constexpr qint64 maxFileSize = 64 * 1024 * 1024;

    explicit IniFile(QString path);

    const QString &path() const { return m_path; }
    // Takes a new snapshot; false when the file exists but could not be read.
    bool reload();
    const IniDocument &document() const { return m_document; }
    // The reason of the last failed read or write.
    const QString &errorString() const { return m_error; }

    bool hasSection(QStringView section) const { return m_document.hasSection(section); }
    bool hasKey(QStringView section, QStringView key) const { return m_document.hasKey(section, key); }
    QStringList sectionNames() const { return m_document.sectionNames(); }
    QStringList keyNames(QStringView section) const { return m_document.keyNames(section); }
    QString readString(QStringView section, QStringView key, const QString &defaultValue = {}) const
    {
        return m_document.readString(section, key, defaultValue);
    }
    int readInteger(QStringView section, QStringView key, int defaultValue) const
    {
        return m_document.readInteger(section, key, defaultValue);
    }
    bool readBool(QStringView section, QStringView key, bool defaultValue) const
    {
        return m_document.readBool(section, key, defaultValue);
    }

    // Each returns whether the file now holds the change. The snapshot holds the change
    // either way.
    bool writeString(QStringView section, QStringView key, QStringView value);
    bool writeInteger(QStringView section, QStringView key, int value);
    bool writeBool(QStringView section, QStringView key, bool value);
    bool removeKey(QStringView section, QStringView key);
    bool removeSection(QStringView section);
    // Reads the file again, lets `change` edit it and writes it back in one replacement.
    // The file is not rewritten when the change leaves its bytes as they were.
    bool update(const std::function<void(IniDocument &)> &change);

private:
    QString m_path;
    IniDocument m_document;
    QString m_error;
};

} // namespace kivo
