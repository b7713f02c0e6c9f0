#pragma once

#include "features/core/scriptstore.h"

#include <QWidget>

#include <functional>
#include <optional>

class QMenu;
class QAction;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace kivo {

// "Kivo Script Store": the tree "Kivo Store" of the store's groups (shown when they hold INI
// files), their files and the files' sections, and a two-column editor of the selected
// section's keys; an edited value is written to the file at once. The context menu of a file
// copies it to the backup store ("&Copy to BackupStore") or copies a backup over it ("&Restore
// from BackupStore"). The questions go through the members below so tests answer them.
class TWinSS : public QWidget
{
    Q_OBJECT
public:
    explicit TWinSS(ScriptStore &store, QWidget *parent = nullptr);

    // The name for a backup ("Backup Item to BackupStore", "Enter itemname for BackupStore");
    // nothing when cancelled.
    std::function<std::optional<QString>()> AskItemName;
    // "Item already exist in backupstore, overwrite?" (title "Item already exist").
    std::function<bool()> AskOverwrite;
    // "Select item from store" among the backup items; nothing when cancelled.
    std::function<std::optional<QString>(const QStringList &items)> AskBackupItem;
    std::function<void(const QString &title, const QString &text)> ShowMessage;

    // Rebuilds the tree from the folders.
    void Reload();
    // The file of a tree node (group and name), when the node is a file.
    bool SelectFile(ScriptStore::Group group, const QString &name);
    bool SelectSection(const QString &section);
    void CopyToBackupStore();
    void RestoreFromBackupStore();

    QTreeWidget *Tree = nullptr;
    QTableWidget *Editor = nullptr;
    QMenu *FileMenu = nullptr;
    QAction *CopyAction = nullptr;
    QAction *RestoreAction = nullptr;

private:
    struct Selection
    {
        ScriptStore::Group group = ScriptStore::Group::ScriptFiles;
        QString name;
        QString section;
    };
    std::optional<Selection> selection() const;
    void showSection();
    void valueEdited(int row, int column);

    ScriptStore &m_store;
    bool m_filling = false;
};

} // namespace kivo
