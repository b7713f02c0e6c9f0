// The channel list window's view: joining from the list, and topics drawn in colour only when
// colored_lists is on.
#include "session/core/tlistwin.h"
#include "session/support/servertest.h"
#include "session/widgets/shots.h"
#include "session/widgets/tlistwinview.h"

#include <QHeaderView>
#include <QTest>

namespace kivo::test {
namespace {

using kivo::session::TListWin;
using kivo::session::TListWinView;

// Builds the list window the way a session does: the server's listing arrives as raw lines, the
// session's host keeps it in lastChannelList, and a TListWin made from that feeds the view. Tests
// then work on the rows through the model and the view together.
class ListView : public ServerWindowTest
{
protected:
    void open(bool colored)
    {
        // The setting is in place before the list and the view are made, so both are built under
        // it.
        session.settings.colored_lists = colored;
        session.connect();
        RECV(":irc.example.net 321 me Channel :Users  Name");
        // The literal is split after \x03 because a hex escape takes in every hex digit that
        // follows; unsplit, the "4" would become part of the escape and no longer be the colour
        // number.
        RECV(":irc.example.net 322 me #zeta 5 :\x03"
             "4red topic\x03 plain");
        RECV(":irc.example.net 322 me #alpha 12 :[+nt] first one");
        RECV(":irc.example.net 323 me :End of /LIST");
        // Drops what connecting has sent, so that a later CHECK_NO_SENT sees only what the test
        // itself caused.
        session.takeSent();
        list = std::make_unique<TListWin>(session.win(), QStringLiteral("Channels @ irc.example.net"),
                                          session.host.lastChannelList);
        view = std::make_unique<TListWinView>(*list);
        view->resize(560, 200);
        view->show();
        // Lets the pending show and layout events run; the cell rectangles and pictures taken
        // later depend on them.
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The view goes first because it refers to the list, and the list in turn was made from
        // the session's window, which the base class still needs for its dump.
        view.reset();
        list.reset();
        ServerWindowTest::TearDown();
    }

    // Whether the topic cell of the row shows any strongly red pixel.
    bool topicHasRed(int row)
    {
        // visualRect gives viewport coordinates, so the picture is taken of the viewport and not
        // of the whole view, whose header would shift the rows.
        const QRect cell = view->visualRect(list->index(row, TListWin::TopicColumn));
        const QImage image = view->viewport()->grab().toImage();
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            // The topic cell may reach past the right edge of the viewport, so the scan also stops
            // at the width of the picture.
            for (int x = cell.left(); x <= cell.right() && x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // White has too much green and blue, and black too little red, so neither
                // background nor ordinary text counts. Softened glyph edges may miss the limits;
                // one strongly red pixel is enough.
                if (c.red() > 180 && c.green() < 80 && c.blue() < 80)
                    return true;
            }
        }
        return false;
    }

    std::unique_ptr<TListWin> list;
    std::unique_ptr<TListWinView> view;
};

TEST_F(ListView, LayoutOfTheList)
{
    open(true);
    EXPECT_EQ(view->windowTitle(), "Channels @ irc.example.net");
    EXPECT_EQ(view->header()->sectionSize(TListWin::ChannelColumn), 160);
    EXPECT_EQ(view->header()->sectionSize(TListWin::UsersColumn), 60);
    EXPECT_EQ(view->font().family(), "Courier New");
    EXPECT_EQ(view->font().pixelSize(), 13);
    saveShot(*view, QStringLiteral("channel_list_colored"));
}

TEST_F(ListView, JoinsFromTheSelectedRowOnly)
{
    open(false);
    // No row is selected yet, so Return must not join anything.
    QTest::keyClick(view.get(), Qt::Key_Return);
    CHECK_NO_SENT();

    // Selecting through the selection model leaves the current index alone, so the join has to
    // follow the selection. Row 1 is #zeta and row 0 is #alpha, although #zeta arrived first.
    view->selectionModel()->select(list->index(1, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QTest::keyClick(view.get(), Qt::Key_Return);
    CHECK_SENT("JOIN #zeta");

    const QRect first = view->visualRect(list->index(0, 0));
    // The single click moves the selection from #zeta to row 0 before the double click, which must
    // then join #alpha.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, first.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, first.center());
    CHECK_SENT("JOIN #alpha");
}

TEST_F(ListView, TopicColoursFollowTheSetting)
{
    open(true);
    // Row 1 is #zeta, whose topic carries the colour code; row 0 has none and shows that the pixel
    // test does not fire on plain text.
    EXPECT_TRUE(topicHasRed(1));
    EXPECT_FALSE(topicHasRed(0));

    // Both objects are rebuilt from the same stored listing, view before list, so the setting is
    // the only thing that differs from the first half.
    view.reset();
    list.reset();
    session.settings.colored_lists = false;
    list = std::make_unique<TListWin>(session.win(), QStringLiteral("Channels @ irc.example.net"),
                                      session.host.lastChannelList);
    view = std::make_unique<TListWinView>(*list);
    view->resize(560, 200);
    view->show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(topicHasRed(1));
    saveShot(*view, QStringLiteral("channel_list_plain"));
}

} // namespace
} // namespace kivo::test
