/*
 * Fills the alias, ignore and URL windows with sample data and saves a picture of each into the
 * folder named by the environment. Nothing is compared, so a run only shows that the windows can
 * be built and drawn.
 */
#include "features/core/aliasstore.h"
#include "features/core/ignorelist.h"
#include "features/core/urlcatcher.h"
#include "features/widgets/tfrmalias.h"
#include "features/widgets/tfrmignore.h"
#include "features/widgets/tfrmurls.h"

#include "support/grab.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kivo {
namespace {

// Pictures of the user-list windows for a look by eye: KIVO_GRAB_DIR=/tmp/grabs ctest -R
// features_widgets. Skipped otherwise.
class ListScreenshots : public ::testing::Test
{
protected:
    // A skip raised in SetUp also keeps the test body from running, so no window is built when
    // there is no folder.
    void SetUp() override
    {
        folder = test::grabFolder();
        if (folder.isEmpty())
            GTEST_SKIP() << "KIVO_GRAB_DIR not set";
    }
    void save(QWidget &w, const char *name) { test::saveGrab(w, folder, QLatin1String(name)); }
    QString folder;
    QTemporaryDir dir;
};

// Each window has its own block, with its data object declared first. The window is therefore
// destroyed before the object it was built on. All three share one directory.
TEST_F(ListScreenshots, EveryWindow)
{
    {
        AliasStore store(dir.path());
        store.load();
        TfrmAlias window(store);
        window.SelectRow(2);
        save(window, "alias-editor");
    }
    {
        IgnoreList list(dir.path());
        list.add("bob", "bobuser@bob.host.example.org");
        list.addMask("example.org");
        TfrmIgnore window(list);
        window.SelectRow(0);
        save(window, "ignored-users");
    }
    {
        UrlCatcher catcher(dir.path());
        catcher.CatchUrls("Bob", "look http://a.example/some/long/path?query=1 and www.b.example");
        catcher.CatchUrls("carol", "https://www.kernel.org/doc/html/latest/");
        TfrmURLs window(catcher);
        window.SelectRow(1);
        save(window, "catched-urls");
    }
}

} // namespace
} // namespace kivo
