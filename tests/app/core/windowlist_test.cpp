#include "app/core/windowlistmodel.h"
#include "app/core/windowsmenu.h"

#include "support/qtprinters.h"

#include <gtest/gtest.h>

#include <memory>

namespace kivo {
namespace {

// A child window with a settable caption and connection state.
class FakeWindow : public ChildWindow
{
public:
    // The owner is the window below which this one appears in the tree, as a channel does below
    // its server; null means it has none.
    FakeWindow(Kind kind, QString caption, ChildWindow *owner = nullptr)
        : m_kind(kind), m_caption(std::move(caption)), m_owner(owner)
    {}
    Kind WindowKind() const override { return m_kind; }
    QString Caption() const override { return m_caption; }
    // Falls back to the caption until a test sets m_nodeText, so the text in the tree can differ
    // from the caption.
    QString NodeText() const override { return m_nodeText.isEmpty() ? m_caption : m_nodeText; }
    bool IsConnected() const override { return connected; }
    ChildWindow *OwnerWindow() const override { return m_owner; }

    // Tests switch this directly; Refresh picks it up when it counts connections.
    bool connected = false;
    QString m_nodeText;

private:
    Kind m_kind;
    QString m_caption;
    ChildWindow *m_owner;
};

// The tree as indented text: one node per line, two blanks per level.
QString dump(const WindowListModel &model, const QModelIndex &parent = {}, int depth = 0)
{
    QString text;
    // Walks depth first and writes a node before its children, so the text shows order as well as
    // nesting. The default parent is an invalid index, which stands for the top level. A channel
    // at depth 2 gets four blanks.
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        text += QString(depth * 2, u' ') + model.NodeText(index) + u'\n';
        text += dump(model, index, depth + 1);
    }
    return text;
}

class WindowListTest : public ::testing::Test
{
protected:
    // Must stay above model, which is built from it: members are constructed in this order and
    // destroyed in reverse, so the registry outlives the model.
    WindowRegistry registry;
    WindowListModel model{registry};
};

TEST_F(WindowListTest, ThreeRootsInOrderWithDccServerNode)
{
    // No window is registered yet: the three roots and the DCC Server node are there from the
    // start.
    EXPECT_EQ(dump(model),
              QStringLiteral("Server & Channels\nConsole\nMiscellaneous windows\n  DCC Server\n"));
}

TEST_F(WindowListTest, PlacesEachKindUnderItsRoot)
{
    FakeWindow console(ChildWindow::Kind::Console, QStringLiteral("Console"));
    FakeWindow server(ChildWindow::Kind::Server, QStringLiteral("irc.example.net"));
    FakeWindow channel(ChildWindow::Kind::Channel, QStringLiteral("#chat"), &server);
    FakeWindow query(ChildWindow::Kind::Query, QStringLiteral("bob"), &server);
    FakeWindow user(ChildWindow::Kind::ScriptUser, QStringLiteral("My window"));
    FakeWindow chat(ChildWindow::Kind::DccChat, QStringLiteral("DCC chat bob"));
    for (ChildWindow *w :
         std::initializer_list<ChildWindow *>{&console, &server, &channel, &query, &user, &chat})
        registry.add(w);
    model.Rebuild(&console, nullptr);
    EXPECT_EQ(dump(model), QStringLiteral("Server & Channels\n"
                                          "  irc.example.net\n"
                                          "    #chat\n"
                                          "    bob\n"
                                          "Console\n"
                                          "Miscellaneous windows\n"
                                          "  DCC Server\n"
                                          "  My window\n"
                                          "  DCC chat bob\n"));
    EXPECT_EQ(model.WindowAt(model.RootIndex(WindowListModel::ConsoleRoot)), &console);
    EXPECT_EQ(model.WindowAt(model.IndexOf(&channel)), &channel);
    EXPECT_EQ(model.WindowAt(model.RootIndex(WindowListModel::ServerRoot)), nullptr);
}

TEST_F(WindowListTest, RefreshDropsClosedWindowsCountsConnectionsAndUpdatesTexts)
{
    FakeWindow a(ChildWindow::Kind::Server, QStringLiteral("a.example"));
    FakeWindow b(ChildWindow::Kind::Server, QStringLiteral("b.example"));
    FakeWindow chan(ChildWindow::Kind::Channel, QStringLiteral("#x"), &b);
    registry.add(&a);
    registry.add(&b);
    registry.add(&chan);
    a.connected = true;
    b.connected = true;
    EXPECT_EQ(model.Refresh(), 2);

    registry.remove(&chan);
    registry.remove(&a);
    b.m_nodeText = QStringLiteral("* b.example");
    EXPECT_EQ(model.Refresh(), 1);
    EXPECT_EQ(dump(model), QStringLiteral("Server & Channels\n  * b.example\nConsole\nMiscellaneous windows\n"
                                          "  DCC Server\n"));
}

TEST_F(WindowListTest, ActivityNodesAreRedOthersInTheSchemeColour)
{
    FakeWindow server(ChildWindow::Kind::Server, QStringLiteral("quiet"));
    FakeWindow busy(ChildWindow::Kind::Server, QStringLiteral("*busy"));
    registry.add(&server);
    registry.add(&busy);
    model.Refresh();
    model.SetTextColour(QColor(Qt::blue));
    EXPECT_EQ(model.data(model.IndexOf(&busy), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(model.data(model.IndexOf(&server), Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
}

TEST_F(WindowListTest, NodeOfAClosedWindowNeverMatchesAWindowAtTheSameAddress)
{
    auto first = std::make_unique<FakeWindow>(ChildWindow::Kind::ScriptUser, QStringLiteral("old"));
    registry.add(first.get());
    const QModelIndex node = model.IndexOf(first.get());
    registry.remove(first.get());
    // Same address, new window: the stale node must not take it as its own.
    FakeWindow *reused = first.get();
    registry.add(reused);
    EXPECT_EQ(model.WindowAt(node), nullptr);
    model.Refresh();
    EXPECT_EQ(dump(model).count(QStringLiteral("old")), 1);
}

TEST(WindowsMenu, LongCaptionsShowTheirFirst25CharactersAndAnEllipsis)
{
    // The cut starts at 31 characters, not at 26: the first 25 plus the five of " ... " make 30,
    // so a shortened caption is as long as the longest one left whole.
    struct Case
    {
        const char *name;
        int length;
        const char *expected; // "" for the caption unchanged
    } cases[] = {
        {"thirty_unchanged", 30, ""},
        {"thirty_one_cut", 31, "abcdefghijklmnopqrstuvwxy ... "},
        {"empty", 0, ""},
    };
    const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString caption = alphabet.left(c.length);
        const QString expected = *c.expected ? QString::fromLatin1(c.expected) : caption;
        EXPECT_EQ(windowsMenuCaption(caption), expected);
    }
}

TEST(WindowsMenu, OneItemPerChildWindowInWindowOrder)
{
    WindowRegistry registry;
    FakeWindow a(ChildWindow::Kind::Console, QStringLiteral("Console"));
    FakeWindow b(ChildWindow::Kind::Server, QStringLiteral("irc.a-rather-long-network-name.example"));
    registry.add(&a);
    registry.add(&b);
    const auto items = windowsMenuItems(registry);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].caption, QStringLiteral("Console"));
    EXPECT_EQ(items[1].caption, QStringLiteral("irc.a-rather-long-network ... "));
    EXPECT_EQ(items[1].window, &b);
}

} // namespace
} // namespace kivo
