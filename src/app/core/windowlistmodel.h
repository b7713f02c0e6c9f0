#pragma once

#include "base/childwindow.h"

#include <QAbstractItemModel>
#include <QColor>

#include <cstdint>
#include <memory>
#include <vector>

namespace kivo {

// The window list of the main window: a tree with three roots, "Server & Channels",
// "Console" and "Miscellaneous windows" (which holds "DCC Server" first). Server windows sit
// under the first root with their channel and query windows under them; script user windows,
// script editors and DCC chats under the third.
//
// A node is bound to a child window by pointer and handle together, so a node whose window
// was closed never matches a new window that happens to reuse its address. A node whose text
// begins with "*" (unread activity) is drawn in red, every other one in the text colour of the
// scheme (cEdit); the view draws the selected node in the highlight-text colour itself.
// User-interface thread only.
class WindowListModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Root { ServerRoot, ConsoleRoot, MiscRoot };
    static constexpr int rootCount = 3;
    static QString RootText(Root root);
    static QString TransferNodeText() { return QStringLiteral("DCC Server"); }

    explicit WindowListModel(const WindowRegistry &registry, QObject *parent = nullptr);
    ~WindowListModel() override;

    // Start-up: the three roots again, "Console" bound to `console`, "DCC Server" bound to
    // `transfer` (either may be null), then every registered window placed.
    void Rebuild(ChildWindow *console, ChildWindow *transfer);

    // Gives a registered window its node, or updates the node's text when it has one: a server
    // window under "Server & Channels" (the root is then expanded), a channel or query window
    // under its server's node (skipped while that has none), a script user window, script
    // editor or DCC chat under "Miscellaneous windows" (a chat's node expands that root), the transfer window
    // onto "DCC Server" and the console onto "Console". Other windows get no node.
    void Place(ChildWindow *window);

    // The one-second refresh: drops nodes whose window no longer exists, places every
    // registered window (adding the missing nodes, updating the texts) and returns the number
    // of server windows whose connection is up.
    int Refresh();

    // The bound window of a node while it still exists; null otherwise.
    ChildWindow *WindowAt(const QModelIndex &index) const;
    QModelIndex IndexOf(const ChildWindow *window) const;
    QModelIndex RootIndex(Root root) const;
    QString NodeText(const QModelIndex &index) const;

    // The scheme's text colour (cEdit) of ordinary nodes.
    void SetTextColour(const QColor &colour);
    static QColor ActivityColour() { return QColor(Qt::red); }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

signals:
    // A node was added under this root: the view expands it.
    void expandRequested(const QModelIndex &index);

private:
    struct Node
    {
        QString text;
        ChildWindow *window = nullptr;
        std::int32_t handle = 0;
        Node *parent = nullptr;
        std::vector<std::unique_ptr<Node>> children;
    };

    bool exists(const Node &node) const;
    Node *find(const ChildWindow *window) const;
    Node *findIn(Node &node, const ChildWindow *window) const;
    QModelIndex indexOf(const Node *node) const;
    int rowOf(const Node *node) const;
    void bind(Node &node, ChildWindow *window);
    Node &addNode(Node &parent, ChildWindow *window);
    void removeDead(Node &node);
    void setText(Node &node, const QString &text);

    const WindowRegistry &m_registry;
    Node m_invisibleRoot;
    std::vector<Node *> m_roots;
    Node *m_transferNode = nullptr;
    QColor m_textColour = Qt::black;
};

} // namespace kivo
