// The window shown while a script's main block runs, offscreen: it follows its model, paints
// each new line at once (the event loop does not run during the main block, so the window gets
// on the screen when it is shown) and cannot be closed while the run goes on. KIVO_GRAB_DIR=<folder> saves a
// picture of it.
#include "script/host/prescriptmodel.h"
#include "script/widgets/prescriptview.h"

#include "scripthostfixture.h"
#include "support/grab.h"
#include "support/qtprinters.h"

#include <QApplication>
#include <QEvent>
#include <QListWidget>

#include <gtest/gtest.h>

namespace kivo::script::test {
namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

QStringList items(const QListWidget &list)
{
    QStringList out;
    for (int i = 0; i < list.count(); ++i)
        out.append(list.item(i)->text());
    return out;
}

TEST(PreScriptView, FollowsTheRunAndPaintsEachLineAtOnce)
{
    PreScriptModel model;
    PreScriptView view(model);
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Running user-init script section."));
    EXPECT_TRUE(view.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(view.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(view.isVisible());

    model.Show();
    EXPECT_TRUE(view.isVisible());

    PaintCounter counter;
    view.Messages->viewport()->installEventFilter(&counter);
    model.AddLine(QStringLiteral("loading nick list"));
    EXPECT_GT(counter.paints, 0) << "painted without the event loop";
    model.AddLine(QStringLiteral("connecting"));
    EXPECT_EQ(items(*view.Messages),
              (QStringList{QStringLiteral("loading nick list"), QStringLiteral("connecting")}));
    EXPECT_EQ(view.Messages->currentRow(), 1);
    EXPECT_TRUE(view.Messages->item(1)->isSelected());

    EXPECT_FALSE(view.close());
    EXPECT_TRUE(view.isVisible()) << "the user cannot close it during the run";
    model.AddLine(QStringLiteral("joined #kivo, #linux and #qt; waiting for the server's MOTD"));
    if (const QString folder = kivo::test::grabFolder(); !folder.isEmpty())
        kivo::test::saveGrab(view, folder, QStringLiteral("prescript"));

    model.Hide();
    EXPECT_FALSE(view.isVisible());
    model.AddLine(QStringLiteral("after the run"));
    EXPECT_EQ(view.Messages->count(), 3);

    model.Show();
    EXPECT_EQ(view.Messages->count(), 0) << "each run starts empty";
    model.Hide();
}

// With the host: the lines of a real main block, and the window gone when it failed.
TEST(PreScriptView, ShowsTheMainBlocksLines)
{
    HostFixture f;
    PreScriptView view(f.host->PreScript());
    f.writeScript(QStringLiteral("boot.ps"),
                  "begin writecon('one'); writecon('two'); RaiseException(erCustomError, 'stop'); end.\n");
    ASSERT_TRUE(f.host->LoadScript(QStringLiteral("boot")));
    EXPECT_FALSE(f.host->RunUserInit());
    EXPECT_FALSE(view.isVisible());
    EXPECT_EQ(items(*view.Messages), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
}

} // namespace
} // namespace kivo::script::test
