// Smileys in the main window: the shipped pack loaded by applying the settings, drawn in a
// channel window (also at device pixel ratio 2, where the pack's larger pictures are used), and
// offered by the channel's "Smileys" button.
#include "app/core/serverconnections.h"
#include "app/core/tmainform.h"
#include "app/widgets/connectionviews.h"
#include "app/widgets/tmainformview.h"
#include "conversation/core/tchatwin.h"
#include "conversation/widgets/tchatwinview.h"
#include "features/core/smileypack.h"
#include "server/support/fakesession.h"
#include "shownmainwindow.h"
#include "textview/widgets/conversationframe.h"
#include "textview/widgets/tirctextbox.h"

#include "support/grab.h"
#include "support/qtprinters.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

#include <gtest/gtest.h>

#include <iostream>

namespace kivo {
namespace {

const QString packName = QStringLiteral("Kivo.psm");

class SmileysTest : public test::ShownMainWindow
{
protected:
    void SetUp() override
    {
        // The shipped pack beside the program.
        const QString source =
            qEnvironmentVariable("KIVO_TEST_SOURCE_DIR") + QStringLiteral("/resources/") + packName;
        QDir().mkpath(programFolder() + u'/' + packName);
        for (const QString &file : QDir(source).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(source + u'/' + file, programFolder() + u'/' + packName + u'/' + file));
        ASSERT_NO_FATAL_FAILURE(start());
    }
    void enableSmileys(const QString &pack)
    {
        form->Settings().smileys_enabled = true;
        form->Settings().smileys_pack = pack;
        form->Store().ApplySettings();
    }
    TchatwinView *channelView(const QByteArray &name) const
    {
        QMdiSubWindow *sub = view->SubWindowFor(session->channel(name));
        return sub ? qobject_cast<TchatwinView *>(sub->widget()) : nullptr;
    }
};

// Pixels of the faces' yellow in a picture.
int yellowPixels(const QImage &picture)
{
    int n = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            n += c.red() > 230 && c.green() > 180 && c.green() < 230 && c.blue() < 80;
        }
    }
    return n;
}

TEST_F(SmileysTest, TheShippedPackIsDrawnInAChannelWindow)
{
    enableSmileys(packName);
    EXPECT_TRUE(consoleHas(QStringLiteral("Smileys: pack Kivo.psm successfully loaded")));
    openServer();
    session->join("#c", "me bob");
    TchatwinView *chat = channelView("#c");
    ASSERT_NE(chat, nullptr);
    view->MdiArea->setActiveSubWindow(view->SubWindowFor(session->channel("#c")));
    view->SubWindowFor(session->channel("#c"))->showMaximized();
    const QImage before = chat->Frame()->grab().toImage();
    session->recv(":bob!b@h PRIVMSG #c :hi :) there :D and :p");
    TIRCTextBox *box = chat->Frame()->IRCTextBox1;
    ASSERT_FALSE(box->Lines().isEmpty());
    const QByteArray line = box->Lines().last();
    EXPECT_TRUE(line.endsWith(" hi \a0 there \a1 and \a4")) << line.toStdString();
    // The view repaints after its burst throttle.
    EXPECT_TRUE(test::waitUntil([&] { return yellowPixels(chat->Frame()->grab().toImage()) > 0; }));

    const QPixmap shot = chat->Frame()->grab();
    if (const QString folder = test::grabFolder(); !folder.isEmpty())
        shot.save(folder + QStringLiteral("/smileys_frame@%1x.png").arg(shot.devicePixelRatio()));
    const qreal ratio = shot.devicePixelRatio();
    EXPECT_EQ(ratio, view->devicePixelRatioF());
    const QImage picture = shot.toImage();
    // Three faces of 16 x 16 logical pixels, most of each one yellow.
    EXPECT_EQ(yellowPixels(before), 0);
    const int perFace = yellowPixels(ConnectionViews::SmileyPixmaps(*form->Smileys(), ratio).at(0).toImage());
    EXPECT_GT(perFace, int(80 * ratio * ratio));
    EXPECT_GE(yellowPixels(picture), 3 * perFace * 9 / 10);
    if (const QString folder = test::grabFolder(); !folder.isEmpty())
        test::saveGrab(*view, folder, QStringLiteral("smileys_channel"));

    // The "Smileys" button offers every code of the pack with its icon.
    QMenu *menu = chat->SmileyList();
    ASSERT_EQ(menu->actions().size(), 8);
    EXPECT_EQ(menu->actions().at(0)->text(), QStringLiteral(":)"));
    EXPECT_FALSE(menu->actions().at(0)->icon().isNull());
}

TEST_F(SmileysTest, ABrokenPackLeavesLinesUnchanged)
{
    enableSmileys(QStringLiteral("../") + packName);
    EXPECT_TRUE(consoleHas(QStringLiteral("Smileys (../Kivo.psm): Cannot load pack.")));
    openServer();
    session->join("#c", "me bob");
    session->recv(":bob!b@h PRIVMSG #c :hi :) there");
    TchatwinView *chat = channelView("#c");
    ASSERT_NE(chat, nullptr);
    EXPECT_TRUE(chat->Frame()->IRCTextBox1->Lines().last().endsWith(" hi :) there"));
    EXPECT_TRUE(chat->SmileyList()->actions().isEmpty());
}

} // namespace
} // namespace kivo
