#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

namespace kivo {

// The store browser's files: the INI files scripts write ("ScriptFiles", data folder +
// "/ScriptFiles"), those of the data folder itself ("MainFiles"), and the backup copies
// ("BackupStore", data folder + "/BackupStore"). Files are named by their group and a plain
// file name; nothing outside the three folders is read or written.
//
// User-interface thread only; every write reaches the file at once.
class ScriptStore
{
public:
    enum class Group { ScriptFiles, MainFiles, BackupStore };
    static constexpr int groupCount = 3;
    // "ScriptFiles", "MainFiles (\)", "BackupStore (inactive)".
    static QString GroupTitle(Group group);

    explicit ScriptStore(QString dataFolder);

    QString Folder(Group group) const;
    // The INI files of a group, sorted; a group without any is not shown.
    QStringList Files(Group group) const;
    // The path of a file of a group, or empty when `name` is no plain file name.
    QString Path(Group group, const QString &name) const;

    static QStringList Sections(const QString &path);
    static QList<QPair<QString, QString>> Values(const QString &path, const QString &section);
    // Writes section/key = value; OnChanged runs after a write.
    bool SetValue(Group group, const QString &name, const QString &section, const QString &key,
                  const QString &value);

    enum class BackupResult { Copied, Exists, InvalidName, Failed };
    // Copies the file to BackupStore/<item>.ini (the folder is made); an existing copy is
    // replaced only with `overwrite`. The item name must be a plain file name.
    BackupResult Backup(Group group, const QString &name, const QString &item, bool overwrite);
    // Copies BackupStore/<item> over the file; OnChanged runs after it.
    bool Restore(const QString &item, Group group, const QString &name);

    // A file of the store changed on disk (its path): the application reloads what it keeps
    // of it (the settings, when it is Kivo.ini, so the running record does not overwrite it).
    std::function<void(const QString &path)> OnChanged;

private:
    QString m_dataFolder;
};

} // namespace kivo
