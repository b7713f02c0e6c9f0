#include "features/widgets/twinss.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>

namespace kivo {
namespace {

enum Role { GroupRole = Qt::UserRole, NameRole, SectionRole };

} // namespace

TWinSS::TWinSS(ScriptStore &store, QWidget *parent) : QWidget(parent), m_store(store)
{
    setObjectName(QStringLiteral("TWinSS"));
    setWindowTitle(QStringLiteral("Kivo Script Store"));
    AskItemName = [this]() -> std::optional<QString> {
        bool ok = false;
        const QString name = QInputDialog::getText(this, QStringLiteral("Backup Item to BackupStore"),
                                                   QStringLiteral("Enter itemname for BackupStore"),
                                                   QLineEdit::Normal, QString(), &ok);
        return ok ? std::optional(name) : std::nullopt;
    };
    AskOverwrite = [this] {
        return QMessageBox::question(this, QStringLiteral("Item already exist"),
                                     QStringLiteral("Item already exist in backupstore, overwrite?")) ==
               QMessageBox::Yes;
    };
    AskBackupItem = [this](const QStringList &items) -> std::optional<QString> {
        bool ok = false;
        const QString item =
            QInputDialog::getItem(this, QStringLiteral("Select item from store"),
                                  QStringLiteral("Select item from store"), items, 0, false, &ok);
        return ok ? std::optional(item) : std::nullopt;
    };
    ShowMessage = [this](const QString &title, const QString &text) {
        QMessageBox::information(this, title, text);
    };

    Tree = new QTreeWidget(this);
    Tree->setObjectName(QStringLiteral("Tree"));
    Tree->setHeaderLabel(QStringLiteral("Kivo Store"));
    Tree->setContextMenuPolicy(Qt::CustomContextMenu);
    Editor = new QTableWidget(0, 2, this);
    Editor->setObjectName(QStringLiteral("Editor"));
    Editor->setHorizontalHeaderLabels({QStringLiteral("Key"), QStringLiteral("Value")});
    Editor->horizontalHeader()->setStretchLastSection(true);
    Editor->verticalHeader()->hide();
    FileMenu = new QMenu(this);
    FileMenu->setObjectName(QStringLiteral("FileMenu"));
    CopyAction = FileMenu->addAction(QStringLiteral("&Copy to BackupStore"));
    CopyAction->setObjectName(QStringLiteral("CopytoBackupStore1"));
    RestoreAction = FileMenu->addAction(QStringLiteral("&Restore from BackupStore"));
    RestoreAction->setObjectName(QStringLiteral("RestorefromBackupStore1"));

    auto *splitter = new QSplitter(this);
    splitter->addWidget(Tree);
    splitter->addWidget(Editor);
    splitter->setStretchFactor(1, 1);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
    resize(640, 400);

    connect(Tree, &QTreeWidget::currentItemChanged, this, [this] { showSection(); });
    connect(Tree, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QTreeWidgetItem *item = Tree->itemAt(pos);
        if (!item || item->data(0, NameRole).toString().isEmpty() || item->data(0, SectionRole).isValid())
            return;
        Tree->setCurrentItem(item);
        FileMenu->popup(Tree->viewport()->mapToGlobal(pos));
    });
    connect(CopyAction, &QAction::triggered, this, &TWinSS::CopyToBackupStore);
    connect(RestoreAction, &QAction::triggered, this, &TWinSS::RestoreFromBackupStore);
    connect(Editor, &QTableWidget::cellChanged, this, &TWinSS::valueEdited);
    Reload();
}

void TWinSS::Reload()
{
    Tree->clear();
    for (int g = 0; g < ScriptStore::groupCount; ++g) {
        const auto group = ScriptStore::Group(g);
        const QStringList files = m_store.Files(group);
        if (files.isEmpty())
            continue;
        auto *groupItem = new QTreeWidgetItem(Tree, {ScriptStore::GroupTitle(group)});
        for (const QString &file : files) {
            auto *fileItem = new QTreeWidgetItem(groupItem, {file});
            fileItem->setData(0, GroupRole, g);
            fileItem->setData(0, NameRole, file);
            for (const QString &section : ScriptStore::Sections(m_store.Path(group, file))) {
                auto *sectionItem = new QTreeWidgetItem(fileItem, {section});
                sectionItem->setData(0, GroupRole, g);
                sectionItem->setData(0, NameRole, file);
                sectionItem->setData(0, SectionRole, section);
            }
        }
        groupItem->setExpanded(true);
    }
    showSection();
}

std::optional<TWinSS::Selection> TWinSS::selection() const
{
    const QTreeWidgetItem *item = Tree->currentItem();
    if (!item || item->data(0, NameRole).toString().isEmpty())
        return std::nullopt;
    return Selection{ScriptStore::Group(item->data(0, GroupRole).toInt()), item->data(0, NameRole).toString(),
                     item->data(0, SectionRole).toString()};
}

bool TWinSS::SelectFile(ScriptStore::Group group, const QString &name)
{
    for (int g = 0; g < Tree->topLevelItemCount(); ++g) {
        QTreeWidgetItem *groupItem = Tree->topLevelItem(g);
        for (int f = 0; f < groupItem->childCount(); ++f) {
            QTreeWidgetItem *file = groupItem->child(f);
            if (file->data(0, GroupRole).toInt() == int(group) &&
                file->data(0, NameRole).toString() == name) {
                Tree->setCurrentItem(file);
                return true;
            }
        }
    }
    return false;
}

bool TWinSS::SelectSection(const QString &section)
{
    QTreeWidgetItem *item = Tree->currentItem();
    if (item && item->data(0, SectionRole).isValid())
        item = item->parent();
    if (!item)
        return false;
    for (int s = 0; s < item->childCount(); ++s) {
        if (item->child(s)->data(0, SectionRole).toString() == section) {
            Tree->setCurrentItem(item->child(s));
            return true;
        }
    }
    return false;
}

void TWinSS::showSection()
{
    m_filling = true;
    Editor->setRowCount(0);
    const std::optional<Selection> s = selection();
    if (s && !s->section.isEmpty()) {
        const auto values = ScriptStore::Values(m_store.Path(s->group, s->name), s->section);
        Editor->setRowCount(int(values.size()));
        for (int row = 0; row < int(values.size()); ++row) {
            auto *key = new QTableWidgetItem(values[row].first);
            key->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            Editor->setItem(row, 0, key);
            Editor->setItem(row, 1, new QTableWidgetItem(values[row].second));
        }
    }
    m_filling = false;
}

void TWinSS::valueEdited(int row, int column)
{
    const std::optional<Selection> s = selection();
    if (m_filling || column != 1 || !s || s->section.isEmpty())
        return;
    m_store.SetValue(s->group, s->name, s->section, Editor->item(row, 0)->text(),
                     Editor->item(row, 1)->text());
}

void TWinSS::CopyToBackupStore()
{
    const std::optional<Selection> s = selection();
    if (!s || !s->section.isEmpty())
        return;
    const std::optional<QString> item = AskItemName();
    if (!item)
        return;
    ScriptStore::BackupResult result = m_store.Backup(s->group, s->name, *item, false);
    if (result == ScriptStore::BackupResult::Exists && AskOverwrite())
        result = m_store.Backup(s->group, s->name, *item, true);
    if (result == ScriptStore::BackupResult::InvalidName)
        ShowMessage(windowTitle(), QStringLiteral("An item is named by a plain file name: ") + *item);
    Reload();
    SelectFile(s->group, s->name);
}

void TWinSS::RestoreFromBackupStore()
{
    const std::optional<Selection> s = selection();
    if (!s || !s->section.isEmpty())
        return;
    const QStringList items = m_store.Files(ScriptStore::Group::BackupStore);
    if (items.isEmpty())
        return;
    const std::optional<QString> item = AskBackupItem(items);
    if (!item || !m_store.Restore(*item, s->group, s->name))
        return;
    ShowMessage(QStringLiteral("Settings restored"),
                QStringLiteral("Settings copied from: \r\n") +
                    m_store.Path(ScriptStore::Group::BackupStore, *item) + QStringLiteral("\r\nto:\r\n") +
                    m_store.Path(s->group, s->name));
    Reload();
    SelectFile(s->group, s->name);
}

} // namespace kivo
