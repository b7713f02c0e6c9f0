#include "app/core/windowlistmodel.h"

namespace kivo {

QString WindowListModel::RootText(Root root)
{
    switch (root) {
    case ServerRoot:
        return QStringLiteral("Server & Channels");
    case ConsoleRoot:
        return QStringLiteral("Console");
    case MiscRoot:
        break;
    }
    return QStringLiteral("Miscellaneous windows");
}

WindowListModel::WindowListModel(const WindowRegistry &registry, QObject *parent)
    : QAbstractItemModel(parent), m_registry(registry)
{
    // Fills m_roots at once, since the other methods index it without a check. The registry is
    // held by reference and must outlive the model.
    Rebuild(nullptr, nullptr);
}

WindowListModel::~WindowListModel() = default;

void WindowListModel::Rebuild(ChildWindow *console, ChildWindow *transfer)
{
    beginResetModel();
    m_invisibleRoot.children.clear();
    m_roots.clear();
    for (int r = 0; r < rootCount; ++r) {
        auto node = std::make_unique<Node>();
        node->text = RootText(Root(r));
        node->parent = &m_invisibleRoot;
        m_roots.push_back(node.get());
        m_invisibleRoot.children.push_back(std::move(node));
    }
    auto transferNode = std::make_unique<Node>();
    transferNode->text = TransferNodeText();
    transferNode->parent = m_roots[MiscRoot];
    m_transferNode = transferNode.get();
    m_roots[MiscRoot]->children.push_back(std::move(transferNode));
    if (console)
        bind(*m_roots[ConsoleRoot], console);
    if (transfer)
        bind(*m_transferNode, transfer);
    endResetModel();
    for (ChildWindow *window : m_registry.windows())
        Place(window);
}

void WindowListModel::Place(ChildWindow *window)
{
    if (!window || !m_registry.contains(window))
        return;
    if (Node *node = find(window)) {
        // The roots and "DCC Server" keep their own texts.
        if (node->parent != &m_invisibleRoot && node != m_transferNode)
            setText(*node, window->NodeText());
        return;
    }
    switch (window->WindowKind()) {
    case ChildWindow::Kind::Server: {
        addNode(*m_roots[ServerRoot], window);
        emit expandRequested(indexOf(m_roots[ServerRoot]));
        break;
    }
    case ChildWindow::Kind::Channel:
    case ChildWindow::Kind::Query: {
        Node *owner = find(window->OwnerWindow());
        if (owner && owner->parent == m_roots[ServerRoot]) {
            addNode(*owner, window);
            emit expandRequested(indexOf(owner));
        }
        break;
    }
    case ChildWindow::Kind::ScriptUser:
    case ChildWindow::Kind::ScriptEditor:
    case ChildWindow::Kind::StoreBrowser:
        addNode(*m_roots[MiscRoot], window);
        break;
    case ChildWindow::Kind::Transfer:
        bind(*m_transferNode, window);
        break;
    case ChildWindow::Kind::Console:
        bind(*m_roots[ConsoleRoot], window);
        break;
    case ChildWindow::Kind::DccChat:
        addNode(*m_roots[MiscRoot], window);
        emit expandRequested(indexOf(m_roots[MiscRoot]));
        break;
    case ChildWindow::Kind::Other:
        break;
    }
}

int WindowListModel::Refresh()
{
    removeDead(*m_roots[MiscRoot]);
    removeDead(*m_roots[ServerRoot]);
    for (ChildWindow *window : m_registry.windows())
        Place(window);
    int connections = 0;
    for (const auto &node : m_roots[ServerRoot]->children) {
        if (exists(*node) && node->window->IsConnected())
            ++connections;
    }
    return connections;
}

ChildWindow *WindowListModel::WindowAt(const QModelIndex &index) const
{
    // An index of another model, such as a proxy, holds a foreign internal pointer, so it is
    // turned away before the cast.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    const Node *node = static_cast<const Node *>(index.internalPointer());
    return exists(*node) ? node->window : nullptr;
}

QModelIndex WindowListModel::IndexOf(const ChildWindow *window) const
{
    const Node *node = find(window);
    return node ? indexOf(node) : QModelIndex();
}

QModelIndex WindowListModel::RootIndex(Root root) const
{
    return indexOf(m_roots[root]);
}

QString WindowListModel::NodeText(const QModelIndex &index) const
{
    return data(index, Qt::DisplayRole).toString();
}

void WindowListModel::SetTextColour(const QColor &colour)
{
    if (colour == m_textColour)
        return;
    m_textColour = colour;
    // Every node may change colour; a reset is the simplest honest signal for a small tree.
    beginResetModel();
    endResetModel();
}

QModelIndex WindowListModel::index(int row, int column, const QModelIndex &parent) const
{
    // An invalid parent index stands for the invisible root, whose children are the top-level
    // rows.
    const Node *p = parent.isValid() ? static_cast<const Node *>(parent.internalPointer()) : &m_invisibleRoot;
    if (column != 0 || row < 0 || row >= int(p->children.size()))
        return {};
    return createIndex(row, 0, p->children[size_t(row)].get());
}

QModelIndex WindowListModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    const Node *node = static_cast<const Node *>(child.internalPointer());
    // The invisible root has no index of its own, so its children report an invalid parent.
    return node->parent == &m_invisibleRoot ? QModelIndex() : indexOf(node->parent);
}

int WindowListModel::rowCount(const QModelIndex &parent) const
{
    // By Qt's convention only column 0 has children.
    if (parent.column() > 0)
        return 0;
    const Node *p = parent.isValid() ? static_cast<const Node *>(parent.internalPointer()) : &m_invisibleRoot;
    return int(p->children.size());
}

int WindowListModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant WindowListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const Node *node = static_cast<const Node *>(index.internalPointer());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return node->text;
    case Qt::ForegroundRole:
        return QVariant::fromValue(node->text.startsWith(u'*') ? ActivityColour() : m_textColour);
    default:
        return {};
    }
}

bool WindowListModel::exists(const Node &node) const
{
    return node.window && node.handle != 0 && m_registry.findHandle(node.handle) == node.window;
}

WindowListModel::Node *WindowListModel::find(const ChildWindow *window) const
{
    if (!window)
        return nullptr;
    return findIn(const_cast<Node &>(m_invisibleRoot), window);
}

WindowListModel::Node *WindowListModel::findIn(Node &node, const ChildWindow *window) const
{
    // A stale node does not match, but the search still goes down into its children.
    if (node.window == window && exists(node))
        return &node;
    for (const auto &child : node.children) {
        if (Node *found = findIn(*child, window))
            return found;
    }
    return nullptr;
}

QModelIndex WindowListModel::indexOf(const Node *node) const
{
    if (!node || node == &m_invisibleRoot)
        return {};
    return createIndex(rowOf(node), 0, const_cast<Node *>(node));
}

int WindowListModel::rowOf(const Node *node) const
{
    // Needs a node with a parent; indexOf filters out the invisible root, which has none.
    const auto &siblings = node->parent->children;
    for (size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == node)
            return int(i);
    }
    return -1;
}

void WindowListModel::bind(Node &node, ChildWindow *window)
{
    node.window = window;
    // The handle is stored while the window is alive, because it could not be read from a closed
    // one.
    node.handle = window->Handle();
}

WindowListModel::Node &WindowListModel::addNode(Node &parent, ChildWindow *window)
{
    const int row = int(parent.children.size());
    // Qt needs this call before the vector changes. New nodes go to the end, so "DCC Server" stays
    // first under its root.
    beginInsertRows(indexOf(&parent), row, row);
    auto node = std::make_unique<Node>();
    node->text = window->NodeText();
    node->parent = &parent;
    bind(*node, window);
    // The node lives on the heap, so the reference stays valid when the vector of pointers moves
    // or grows.
    Node &added = *node;
    parent.children.push_back(std::move(node));
    endInsertRows();
    return added;
}

void WindowListModel::removeDead(Node &node)
{
    // From the last child to the first, so the rows still to visit keep their numbers.
    for (int row = int(node.children.size()) - 1; row >= 0; --row) {
        Node &child = *node.children[size_t(row)];
        // This node is unbound instead of removed, which keeps m_transferNode valid and its row in
        // place.
        if (&child == m_transferNode) {
            if (child.window && !exists(child)) {
                child.window = nullptr;
                child.handle = 0;
            }
            continue;
        }
        // Erasing a server node takes its whole subtree along. Channel windows that still exist
        // get nodes again once their owner has one.
        if (child.window && !exists(child)) {
            beginRemoveRows(indexOf(&node), row, row);
            node.children.erase(node.children.begin() + row);
            endRemoveRows();
        } else {
            removeDead(child);
        }
    }
}

void WindowListModel::setText(Node &node, const QString &text)
{
    // Refresh comes through here for each placed window, so unchanged texts must not trigger a
    // repaint.
    if (node.text == text)
        return;
    node.text = text;
    const QModelIndex at = indexOf(&node);
    // The colour depends on a leading "*" in the text, so the foreground role is announced too.
    emit dataChanged(at, at, {Qt::DisplayRole, Qt::ToolTipRole, Qt::ForegroundRole});
}

} // namespace kivo
