#pragma once

#include "app/core/windowlistmodel.h"

#include <QTreeView>

#include <functional>

class QMenu;

namespace kivo {

// The window list's tree. A click on a node (or "&Focus window") asks for its window to be
// shown; "&Close window" asks for it to be closed. Opening the context menu over a node
// selects that node first.
class WindowListView : public QTreeView
{
    Q_OBJECT
public:
    explicit WindowListView(WindowListModel &model, QWidget *parent = nullptr);

    std::function<void(ChildWindow *window)> OnFocusWindow;
    std::function<void(ChildWindow *window)> OnCloseWindow;

    QMenu *ContextMenu = nullptr;
    QAction *FocusAction = nullptr;
    QAction *CloseAction = nullptr;

    // Background cEditBack and text cEdit (ordinary nodes take the model's colour).
    void ApplyColours(const QColor &background, const QColor &text);

    void FocusSelected();
    void CloseSelected();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    ChildWindow *selectedWindow() const;
    WindowListModel &m_model;
};

} // namespace kivo
