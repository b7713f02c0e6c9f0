// The query window's view: what is typed goes to the partner; no nick list, Tab types a tab.
#include "conversation/support/conversationtest.h"
#include "conversation/widgets/conversationinput.h"
#include "conversation/widgets/tquerywinview.h"
#include "textview/widgets/conversationframe.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

namespace kivo::test {
namespace {

class QueryView : public ConversationTest
{
protected:
    void SetUp() override
    {
        connectOnline();
        win = link.openQueryWindow("bob", "b@host");
        view = std::make_unique<TQueryWinView>(*win);
        view->resize(480, 300);
        view->show();
    }
    void TearDown() override
    {
        view.reset();
        ConversationTest::TearDown();
    }

    ConversationInput *input() const { return view->Input(); }
    TIRCTextBox *box() const { return view->Frame()->IRCTextBox1; }

    TQueryWin *win = nullptr;
    std::unique_ptr<TQueryWinView> view;
};

TEST_F(QueryView, KeysReachTheWindow)
{
    const struct
    {
        const char *name;
        QString typed;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QByteArrayList sent;
        QString inputAfter;
        QByteArray shown; // newest line of the text box without codes
    } cases[] = {
        {"enter", QStringLiteral("hi"), Qt::Key_Return, Qt::NoModifier, {"PRIVMSG bob :hi"}, {}, "<me> hi"},
        {"me_action",
         QStringLiteral("/me waves"),
         Qt::Key_Return,
         Qt::NoModifier,
         {"PRIVMSG bob :\x01"
          "ACTION waves\x01"},
         {},
         "> me waves"},
        {"alt_enter_is_enter",
         QStringLiteral("yo"),
         Qt::Key_Return,
         Qt::AltModifier,
         {"PRIVMSG bob :yo"},
         {},
         "<me> yo"},
        {"tab_types_a_tab",
         QStringLiteral("a"),
         Qt::Key_Tab,
         Qt::NoModifier,
         {},
         QStringLiteral("a\t"),
         "<me> yo"},
        {"ctrl_k",
         QStringLiteral("a"),
         Qt::Key_K,
         Qt::ControlModifier,
         {},
         QStringLiteral("a\x03"),
         "<me> yo"},
    };
    for (const auto &c : cases) {
        input()->clear();
        QTest::keyClicks(input(), c.typed);
        QTest::keyClick(input(), c.key, c.modifiers);
        EXPECT_EQ(fake->takeSent(), c.sent) << c.name;
        EXPECT_EQ(input()->toPlainText(), c.inputAfter) << c.name;
        EXPECT_EQ(StripCodes(box()->Lines().constLast()), c.shown) << c.name;
    }
}

TEST_F(QueryView, CaptionAndHandBack)
{
    win->UpdateCaption();
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Query from bob (b@host)"));
    EXPECT_EQ(&win->Lines(), &box()->Buffer());
    win->AddLine("one");
    view.reset();
    EXPECT_EQ(win->Lines().Line(win->Lines().Count() - 1), QByteArray("one"));
}

// With KIVO_GRAB_DIR set, saves the view as querywinview@<device pixel ratio>x.png.
TEST_F(QueryView, GrabOfAConversation)
{
    win->AddMessageLine("bob", "hi there");
    win->AddMessageLine("me", "hello \x02"
                              "bob\x02");
    win->AddActionLine("bob", "smiles");
    win->rndroptiTimer();
    QTest::keyClicks(input(), QStringLiteral("a reply"));
    const QPixmap picture = view->grab();
    EXPECT_EQ(picture.deviceIndependentSize().toSize(), QSize(480, 300));
    const QByteArray dir = qgetenv("KIVO_GRAB_DIR");
    if (!dir.isEmpty()) {
        const QString name = QStringLiteral("querywinview@%1x.png").arg(picture.devicePixelRatio());
        EXPECT_TRUE(picture.save(QDir(QString::fromLocal8Bit(dir)).filePath(name)));
    }
}

} // namespace
} // namespace kivo::test
