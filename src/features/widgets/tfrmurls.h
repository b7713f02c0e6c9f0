#pragma once

#include "features/widgets/listprompts.h"

#include <QDialog>
#include <QUrl>

#include <functional>

class QAction;
class QMenu;
class QPushButton;
class QTreeView;

namespace kivo {

class UrlCatcher;
class UrlListModel;

// "Catched URLs": the caught addresses as a table of "From (nickname)" and "URL address".
// "&Visit" opens the selected address in the web browser after asking; "&Clear" empties the
// list after asking; the context menu (a right click selects the row under the pointer first)
// deletes the selected entry, every entry of its nick, or every entry of its address, each
// after asking. Every change writes urlcatcher.dat at once.
class TfrmURLs : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmURLs(UrlCatcher &catcher, QWidget *parent = nullptr);

    UrlListModel &Model() { return *m_model; }
    int SelectedRow() const;
    void SelectRow(int row);

    // Replaced by tests.
    ListPrompts Prompts;
    // Opens a web link; QDesktopServices unless replaced.
    std::function<void(const QUrl &link)> OpenLink;

    QTreeView *Urls = nullptr;
    QPushButton *VisitButton = nullptr;
    QPushButton *ClearButton = nullptr;
    QPushButton *CloseButton = nullptr;
    QMenu *ContextMenu = nullptr;
    QAction *DeleteUrlAction = nullptr;
    QAction *DeleteFromUserAction = nullptr;
    QAction *DeleteSameAction = nullptr;

private:
    void visit();
    void clearList();
    // One of the context menu's deletes: asks `question`, then runs `remove` on the row.
    void deleteRange(const QString &title, const QString &question, bool (UrlListModel::*remove)(int));
    void showContextMenu(const QPoint &pos);

    UrlListModel *m_model = nullptr;
};

} // namespace kivo
