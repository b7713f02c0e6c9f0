/*
 * Shows the window list model as a tree and turns clicks and menu choices into calls to
 * OnFocusWindow and OnCloseWindow. Both routes act on the current index, and the view itself
 * neither shows nor closes a window.
 */
#include "app/widgets/windowlistview.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>

namespace kivo {

WindowListView::WindowListView(WindowListModel &model, QWidget *parent) : QTreeView(parent), m_model(model)
{
    setModel(&model);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    // This covers the nodes present now; later ones open through expandRequested, and a model
    // reset loses the expansion state, so it is restored there.
    expandAll();
    connect(&model, &WindowListModel::expandRequested, this,
            [this](const QModelIndex &index) { expand(index); });
    connect(&model, &QAbstractItemModel::modelReset, this, [this] { expandAll(); });
    connect(this, &QTreeView::clicked, this, [this](const QModelIndex &) { FocusSelected(); });

    ContextMenu = new QMenu(this);
    FocusAction = ContextMenu->addAction(QStringLiteral("&Focus window"), this, [this] { FocusSelected(); });
    CloseAction = ContextMenu->addAction(QStringLiteral("&Close window"), this, [this] { CloseSelected(); });
}

void WindowListView::ApplyColours(const QColor &background, const QColor &text)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, background);
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::Text, text);
    setPalette(p);
}

ChildWindow *WindowListView::selectedWindow() const
{
    return m_model.WindowAt(currentIndex());
}

void WindowListView::FocusSelected()
{
    // Nothing happens without a window at the current index or while the callback is unset.
    if (ChildWindow *window = selectedWindow(); window && OnFocusWindow)
        OnFocusWindow(window);
}

void WindowListView::CloseSelected()
{
    if (ChildWindow *window = selectedWindow(); window && OnCloseWindow)
        OnCloseWindow(window);
}

void WindowListView::contextMenuEvent(QContextMenuEvent *event)
{
    const QModelIndex at = indexAt(event->pos());
    // A right-click on empty space keeps the current node, so the menu then acts on that one.
    if (at.isValid())
        setCurrentIndex(at);
    ContextMenu->popup(event->globalPos());
}

} // namespace kivo
