/*
 * Ties an INI document in memory to its file on disk. Each write call hands one edit to update(),
 * which reads the file afresh, applies the edit, keeps the result as the new snapshot and writes
 * it only when the bytes differ. Reads use the snapshot alone, so changes by others show up only
 * after reload() or a write.
 */
#include "base/inifile.h"

#include "base/atomicfile.h"

#include <utility>

namespace kivo {

IniFile::IniFile(QString path) : m_path(std::move(path))
{
    reload();
}

bool IniFile::reload()
{
    QByteArray bytes;
    m_error.clear();
    const ReadResult result = readWholeFile(m_path, maxFileSize, bytes, &m_error);
    m_document = IniDocument::parse(bytes);
    return result == ReadResult::Ok || result == ReadResult::Missing;
}

bool IniFile::update(const std::function<void(IniDocument &)> &change)
{
    QByteArray before;
    m_error.clear();
    const ReadResult result = readWholeFile(m_path, maxFileSize, before, &m_error);
    // The edit still goes into the old snapshot, so reads through this object return the new value
    // while false tells that the disk does not hold it.
    if (result == ReadResult::TooLarge || result == ReadResult::Failed) {
        // Never replace a file whose content we could not read.
        change(m_document);
        return false;
    }
    IniDocument document = IniDocument::parse(before);
    change(document);
    const QByteArray after = document.toBytes();
    // Moved only after toBytes has run, and before the write, so the snapshot has the change even
    // if writing fails.
    m_document = std::move(document);
    // A missing file is not created for nothing, for example when a key is removed from it.
    if ((result == ReadResult::Ok && after == before) || (result == ReadResult::Missing && after.isEmpty()))
        return true;
    return writeFileAtomically(m_path, after, &m_error);
}

bool IniFile::writeString(QStringView section, QStringView key, QStringView value)
{
    return update([&](IniDocument &d) { d.writeString(section, key, value); });
}

bool IniFile::writeInteger(QStringView section, QStringView key, int value)
{
    return update([&](IniDocument &d) { d.writeInteger(section, key, value); });
}

bool IniFile::writeBool(QStringView section, QStringView key, bool value)
{
    return update([&](IniDocument &d) { d.writeBool(section, key, value); });
}

bool IniFile::removeKey(QStringView section, QStringView key)
{
    return update([&](IniDocument &d) { d.removeKey(section, key); });
}

bool IniFile::removeSection(QStringView section)
{
    return update([&](IniDocument &d) { d.removeSection(section); });
}

} // namespace kivo
