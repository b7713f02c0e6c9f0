#include "support/qtprinters.h"
#include "support/wait.h"
#include "textview/core/tircrtfview.h"
#include "textview/widgets/conversationframe.h"
#include "textview/widgets/fixedfont.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

// A frame whose text box a conversation view writes into, as a window's widget hands it over;
// the tests tick the view by hand.
class View : public ::testing::Test
{
protected:
    View()
    {
        DisplaySettings s;
        s.font = QStringLiteral("DejaVu Sans Mono");
        frame.ApplyDisplaySettings(s);
        view.setSettings(s.conversation);
        view.Lines().Append(QByteArray()); // a new view holds one empty line
        view.attachTextBox(frame.IRCTextBox1, &frame.IRCTextBox1->Buffer());
        frame.resize(400, 300);
        frame.show();
    }
    ~View() override { view.attachTextBox(nullptr, nullptr); }
    TIRCTextBox &box() { return *frame.IRCTextBox1; }
    ConversationFrame frame;
    Tircrtfview view;
};

TEST_F(View, NewViewHoldsOneEmptyLineInTheSchemeColours)
{
    EXPECT_EQ(box().Lines(), QList<QByteArray>{QByteArray()});
    EXPECT_EQ(view.ViewKind, 0);
    EXPECT_EQ(box().BackGroundColor(), QColor(255, 255, 255)); // cWinBack 0
    EXPECT_EQ(box().FontColor(), QColor(0, 0, 0));             // cMsg 1
    EXPECT_EQ(box().Font().family(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_TRUE(box().IsAtBottom());
}

// The font face is text in any script, not a Windows-1252 name.
TEST(ViewFont, FaceNamesInAnyScriptReachTheTextBox)
{
    const QString faces[] = {QStringLiteral("文泉驿等宽微米黑"), QStringLiteral("Noto Sans Devanagari"),
                             QStringLiteral("लोहित देवनागरी"), QStringLiteral("Lucida Console")};
    for (const QString &face : faces) {
        ConversationFrame frame;
        DisplaySettings s;
        s.font = face;
        frame.ApplyDisplaySettings(s);
        EXPECT_EQ(frame.IRCTextBox1->Font().family(), face);
    }
}

TEST_F(View, FirstLineIsPaintedAtOnceTheNextAtTheTick)
{
    view.AddLine("one");
    EXPECT_EQ(box().DisplayedRows().last(), QByteArray("one"));
    view.AddLine("two");
    EXPECT_FALSE(box().PaintingEnabled());
    EXPECT_EQ(box().DisplayedRows().last(), QByteArray("one"));
    view.rndroptiTimer();
    EXPECT_TRUE(box().PaintingEnabled());
    EXPECT_EQ(box().DisplayedRows().last(), QByteArray("two"));
    EXPECT_TRUE(box().IsAtBottom());
}

TEST_F(View, ScrolledUpViewIsStillScrolledUpAfterTheBurst)
{
    for (int i = 0; i < 60; ++i)
        view.AddLine("line " + QByteArray::number(i));
    view.rndroptiTimer();
    box().SetScrollPos(box().MaxScroll() - 10);
    const int pos = box().ScrollPos();
    view.AddLine("new");
    view.AddLine("newer");
    view.rndroptiTimer();
    EXPECT_EQ(box().ScrollPos(), pos);
    EXPECT_FALSE(box().IsAtBottom());
}

} // namespace
} // namespace kivo
