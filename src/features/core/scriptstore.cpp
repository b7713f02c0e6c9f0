#include "features/core/scriptstore.h"

#include "base/atomicfile.h"
#include "base/inifile.h"
#include "features/core/languagemodule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kivo {
namespace {

constexpr qint64 maxStoreFileBytes = 16 * 1024 * 1024;

bool plainName(const QString &name)
{
    return LanguageModule::isValidName(name);
}

} // namespace

QString ScriptStore::GroupTitle(Group group)
{
    switch (group) {
    case Group::ScriptFiles:
        return QStringLiteral("ScriptFiles");
    case Group::MainFiles:
        return QStringLiteral("MainFiles (\\)");
    case Group::BackupStore:
        return QStringLiteral("BackupStore (inactive)");
    }
    return {};
}

ScriptStore::ScriptStore(QString dataFolder) : m_dataFolder(std::move(dataFolder)) {}

QString ScriptStore::Folder(Group group) const
{
    switch (group) {
    case Group::ScriptFiles:
        return m_dataFolder + QStringLiteral("/ScriptFiles");
    case Group::MainFiles:
        return m_dataFolder;
    case Group::BackupStore:
        return m_dataFolder + QStringLiteral("/BackupStore");
    }
    return {};
}

QStringList ScriptStore::Files(Group group) const
{
    QStringList files;
    const QFileInfoList entries =
        QDir(Folder(group))
            .entryInfoList({QStringLiteral("*.ini")}, QDir::Files | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &info : entries)
        files.append(info.fileName());
    return files;
}

QString ScriptStore::Path(Group group, const QString &name) const
{
    if (!plainName(name))
        return {};
    return Folder(group) + u'/' + name;
}

QStringList ScriptStore::Sections(const QString &path)
{
    return IniFile(path).sectionNames();
}

QList<QPair<QString, QString>> ScriptStore::Values(const QString &path, const QString &section)
{
    const IniFile file(path);
    QList<QPair<QString, QString>> values;
    for (const QString &key : file.keyNames(section))
        values.append({key, file.readString(section, key)});
    return values;
}

bool ScriptStore::SetValue(Group group, const QString &name, const QString &section, const QString &key,
                           const QString &value)
{
    const QString path = Path(group, name);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    const bool ok = IniFile(path).writeString(section, key, value);
    if (ok && OnChanged)
        OnChanged(path);
    return ok;
}

ScriptStore::BackupResult ScriptStore::Backup(Group group, const QString &name, const QString &item,
                                              bool overwrite)
{
    const QString source = Path(group, name);
    if (source.isEmpty() || !plainName(item))
        return BackupResult::InvalidName;
    const QString target = Path(Group::BackupStore, item + QStringLiteral(".ini"));
    if (target.isEmpty())
        return BackupResult::InvalidName;
    if (QFileInfo::exists(target) && !overwrite)
        return BackupResult::Exists;
    QByteArray bytes;
    if (readWholeFile(source, maxStoreFileBytes, bytes) != ReadResult::Ok)
        return BackupResult::Failed;
    if (!QDir().mkpath(Folder(Group::BackupStore)) || !writeFileAtomically(target, bytes))
        return BackupResult::Failed;
    return BackupResult::Copied;
}

bool ScriptStore::Restore(const QString &item, Group group, const QString &name)
{
    const QString source = Path(Group::BackupStore, item);
    const QString target = Path(group, name);
    if (source.isEmpty() || target.isEmpty())
        return false;
    QByteArray bytes;
    if (readWholeFile(source, maxStoreFileBytes, bytes) != ReadResult::Ok ||
        !writeFileAtomically(target, bytes))
        return false;
    if (OnChanged)
        OnChanged(target);
    return true;
}

} // namespace kivo
