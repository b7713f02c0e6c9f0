// The DCC views in the main window: the transfer dock's painter in its dock and the send
// monitor bound to the "DCC Server" node.
#include "app/widgets/dccviews.h"

#include "../core/mainformfixture.h"
#include "app/core/dccsession.h"
#include "app/core/serverconnections.h"
#include "app/core/tmainform.h"
#include "app/widgets/connectionviews.h"
#include "app/widgets/tmainformview.h"
#include "conversation/core/tchatwin.h"
#include "dcc/widgets/tdccsrvwinview.h"
#include "dcc/widgets/transferdockview.h"

#include "support/grab.h"
#include "support/wait.h"

#include <QDockWidget>
#include <QMdiSubWindow>
#include <QMutexLocker>

#include <gtest/gtest.h>

namespace kivo {
namespace {

class DccViewsTest : public test::MainFormFixture
{
protected:
    void SetUp() override
    {
        form = makeForm();
        view = std::make_unique<TMainFormView>(*form);
        sessions = std::make_unique<ServerConnections>(*form);
        sessionViews = std::make_unique<ConnectionViews>(*view, *sessions);
        ASSERT_TRUE(form->Create());
        bool shown = false;
        QObject::connect(form.get(), &TMainForm::firstShowFinished, [&shown] { shown = true; });
        view->show();
        ASSERT_TRUE(test::waitUntil([&] { return shown; }));
    }
    void TearDown() override
    {
        if (view)
            view->close();
        sessionViews.reset();
        sessions.reset();
        view.reset();
        form.reset();
    }
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TMainFormView> view;
    std::unique_ptr<ServerConnections> sessions;
    std::unique_ptr<ConnectionViews> sessionViews;
};

TEST_F(DccViewsTest, TheSendMonitorIsMadeBeforeTheConsoleAndBoundToItsNode)
{
    dcc::TDCCSrvWin &monitor = form->TransferWindow();
    ASSERT_TRUE(form->Windows().contains(&monitor));
    EXPECT_LT(monitor.Handle(), form->Console().Handle());
    EXPECT_EQ(monitor.Dcc(), &sessions->Dcc().System());
    const QModelIndex misc = form->WindowList().RootIndex(WindowListModel::MiscRoot);
    const QModelIndex node = form->WindowList().index(0, 0, misc);
    EXPECT_EQ(form->WindowList().NodeText(node), QStringLiteral("DCC Server"));
    EXPECT_EQ(form->WindowForNode(node), &monitor);

    // Out of the way until asked for; closing only hides it again.
    QMdiSubWindow *sub = view->SubWindowFor(&monitor);
    ASSERT_NE(sub, nullptr);
    EXPECT_NE(qobject_cast<dcc::TDCCSrvWinView *>(sub->widget()), nullptr);
    EXPECT_FALSE(sub->isVisible());
    EXPECT_EQ(sub->windowTitle(), QStringLiteral("DCC Server Window"));
    view->FocusWindow(form->WindowForNode(node));
    EXPECT_TRUE(sub->isVisible());
    sub->close();
    EXPECT_FALSE(sub->isVisible());
    EXPECT_TRUE(form->Windows().contains(&monitor));
}

TEST_F(DccViewsTest, TheTransferDockShowsTheDownloadsPicture)
{
    auto *dock = qobject_cast<dcc::TransferDockView *>(view->TransferDock->widget());
    ASSERT_NE(dock, nullptr);
    dcc::DccSystem &dcc = sessions->Dcc().System();
    dcc.UpdaterTimer.stop();
    {
        QMutexLocker lock(&dcc.State().Lock);
        const struct
        {
            const char *name, *nick;
            qint64 size, position, speed;
        } rows[] = {{"ubuntu-24.04.1-desktop-amd64.iso", "bob", 3145728, 1572864, 1536},
                    {"holiday photos 2026.zip", "carol", qint64(700) << 20, qint64(412) << 20, 2621440},
                    {"notes.txt", "dave", 90000, 81000, 900}};
        int slot = 0;
        for (const auto &r : rows) {
            auto obj = std::make_shared<dcc::DCCClientObj>();
            obj->FileName = QString::fromLatin1(r.name);
            obj->Nick = r.nick;
            obj->FileSize = r.size;
            obj->Position = obj->ReceivedBytes = r.position;
            obj->Speed = r.speed;
            obj->Phase = 2 * slot;
            obj->StartTick = dcc.Now() - 60'000;
            obj->Active = true;
            dcc.State().Slots[slot++] = obj;
        }
    }
    dcc.ClientWinUpdaterTimer(); // the updater's pass repaints the dock
    const QList<dcc::transferdock::DockRow> rows = dcc::transferdock::Snapshot(dcc.State());
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[0].Shown());
    if (const QString folder = test::grabFolder(); !folder.isEmpty())
        test::saveGrab(*view, folder, QStringLiteral("mainwindow-transfers"));
    {
        QMutexLocker lock(&dcc.State().Lock);
        for (auto &slot : dcc.State().Slots)
            slot.reset();
    }
}

} // namespace
} // namespace kivo
