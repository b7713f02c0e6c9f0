// "Kivo Experience Center" against a real HTTPS server on loopback (the list, the selected
// add-on, the progress bar moving while a slow file arrives, the failure message) and "Kivo
// Script Store" (tree, editor, backup and restore). KIVO_GRAB_DIR=<folder> saves pictures.
#include "features/core/experiencedownloader.h"
#include "features/core/scriptstore.h"
#include "features/widgets/texpwin.h"
#include "features/widgets/twinss.h"

#include "base/inifile.h"

#include "support/grab.h"
#include "support/loopbackhttpsserver.h"
#include "support/qtprinters.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace kivo {
namespace {

class ExperienceWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        downloader.setCaCertificates({server.certificate()});
        window.ShowMessage = [this](const QString &, const QString &text) { messages.append(text); };
        window.show();
    }
    void serveCatalogue(const QByteArray &file, const QByteArray &sha256 = QByteArray())
    {
        const QByteArray ini = "[KivoExp]\r\nItems=2\r\n"
                               "name0=Greeter\r\nver0=1.2\r\ndesc0=Greets,\"on join\"\r\nauth0=jane\r\n"
                               "files0=scripts/greet.ps\r\nuri0=" +
                               server.url(QStringLiteral("/greet.ps")).toLatin1() +
                               "\r\nfolder0=scripts\r\n" +
                               (sha256.isEmpty() ? QByteArray() : "sha2560=" + sha256 + "\r\n") +
                               "name1=Smileys\r\nver1=2\r\nauth1=joe\r\n";
        server.route("/Kivo/experience.ini", {"200 OK", {}, ini, 0});
        server.route("/greet.ps", {"200 OK", {}, file, file.size() / 2});
        window.SourceEdit->setText(server.url(QString()));
        window.GetButton->click();
        ASSERT_TRUE(test::waitUntil([this] { return window.Updates->count() == 2; }, 20000));
    }

    test::LoopbackHttpsServer server;
    QTemporaryDir root;
    ExperienceDownloader downloader{AddonTargets{root.path(), root.path()}, root.path()};
    TExpWin window{downloader};
    QStringList messages;
};

TEST_F(ExperienceWindowTest, ListsTheCatalogueAndDownloadsWithAMovingProgressBar)
{
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Kivo Experience Center"));
    const QByteArray script = QByteArray("begin end.\n").repeated(20000);
    serveCatalogue(script);
    EXPECT_EQ(window.Updates->item(0)->text(), QStringLiteral("Greeter (1.2)"));
    EXPECT_EQ(window.Updates->item(1)->text(), QStringLiteral("Smileys (2)"));
    EXPECT_EQ(window.About->toPlainText(), QStringLiteral("Greets\non join"));
    EXPECT_EQ(window.Files->item(0)->text(), QStringLiteral("scripts/greet.ps"));
    EXPECT_EQ(window.AuthorLabel->text(), QStringLiteral("Author: jane"));
    window.Updates->setCurrentRow(1);
    EXPECT_EQ(window.AuthorLabel->text(), QStringLiteral("Author: joe"));
    EXPECT_TRUE(window.DownloadButton->isEnabled());

    window.Updates->item(0)->setCheckState(Qt::Checked);
    window.DownloadButton->click();
    EXPECT_FALSE(window.DownloadButton->isEnabled());
    // Half the file has come: the bar stands between its ends.
    ASSERT_TRUE(test::waitUntil([this] { return window.Progress->value() >= window.Progress->maximum() / 2; },
                                20000));
    EXPECT_LT(window.Progress->value(), window.Progress->maximum());
    if (const QString folder = test::grabFolder(); !folder.isEmpty())
        test::saveGrab(window, folder, QStringLiteral("experience_center"));
    server.release();
    ASSERT_TRUE(test::waitUntil([this] { return window.result() == QDialog::Accepted; }, 20000))
        << messages.join(u'\n').toStdString();
    EXPECT_EQ(window.Progress->value(), window.Progress->maximum());
    QFile stored(root.path() + QStringLiteral("/scripts/greet.ps"));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), script);
    EXPECT_EQ(messages, QStringList());
}

TEST_F(ExperienceWindowTest, AFailedDownloadSaysSoAndStoresNothing)
{
    serveCatalogue("begin end.\n", QByteArray(64, 'a'));
    window.Updates->item(0)->setCheckState(Qt::Checked);
    window.DownloadButton->click();
    ASSERT_TRUE(test::waitUntil([this] { return window.Progress->value() > 0; }, 20000));
    server.release();
    ASSERT_TRUE(test::waitUntil([this] { return !messages.isEmpty(); }, 20000));
    EXPECT_EQ(messages,
              QStringList{QStringLiteral(
                  "Download of one of the components failed! please restart Kivo\r\nand try again.")});
    EXPECT_FALSE(QFile::exists(root.path() + QStringLiteral("/scripts/greet.ps")));
    EXPECT_TRUE(window.isVisible());
}

TEST_F(ExperienceWindowTest, AServerWithoutACatalogueIsReported)
{
    window.SourceEdit->setText(server.url(QStringLiteral("/nothing")));
    window.GetButton->click();
    ASSERT_TRUE(test::waitUntil([this] { return !messages.isEmpty(); }, 20000));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Unable to get Experience updates from that server")});
    EXPECT_FALSE(window.DownloadButton->isEnabled());
}

TEST(ScriptStoreWindowTest, BrowsesEditsBacksUpAndRestores)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("ScriptFiles")));
    IniFile(dir.filePath(QStringLiteral("ScriptFiles/greeter.ini"))).writeString(u"greet", u"text", u"hello");
    IniFile(dir.filePath(QStringLiteral("Kivo.ini"))).writeString(u"general", u"nick", u"jane");
    ScriptStore store(dir.path());
    QStringList changed;
    store.OnChanged = [&changed](const QString &path) { changed.append(QFileInfo(path).fileName()); };
    TWinSS window(store);
    QStringList shown;
    window.ShowMessage = [&shown](const QString &title, const QString &) { shown.append(title); };
    window.AskItemName = [] { return std::optional(QStringLiteral("safe")); };
    window.AskOverwrite = [] { return true; };
    window.AskBackupItem = [](const QStringList &items) { return std::optional(items.front()); };
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Kivo Script Store"));
    EXPECT_EQ(window.Tree->headerItem()->text(0), QStringLiteral("Kivo Store"));
    ASSERT_EQ(window.Tree->topLevelItemCount(), 2) << "no BackupStore yet";
    EXPECT_EQ(window.Tree->topLevelItem(0)->text(0), QStringLiteral("ScriptFiles"));
    EXPECT_EQ(window.Tree->topLevelItem(1)->text(0), QStringLiteral("MainFiles (\\)"));

    ASSERT_TRUE(window.SelectFile(ScriptStore::Group::ScriptFiles, QStringLiteral("greeter.ini")));
    ASSERT_TRUE(window.SelectSection(QStringLiteral("greet")));
    ASSERT_EQ(window.Editor->rowCount(), 1);
    EXPECT_EQ(window.Editor->item(0, 0)->text(), QStringLiteral("text"));
    window.Editor->item(0, 1)->setText(QStringLiteral("hi there"));
    EXPECT_EQ(IniFile(dir.filePath(QStringLiteral("ScriptFiles/greeter.ini"))).readString(u"greet", u"text"),
              QStringLiteral("hi there"));

    ASSERT_TRUE(window.SelectFile(ScriptStore::Group::MainFiles, QStringLiteral("Kivo.ini")));
    window.CopyToBackupStore();
    ASSERT_EQ(window.Tree->topLevelItemCount(), 3);
    EXPECT_EQ(window.Tree->topLevelItem(2)->text(0), QStringLiteral("BackupStore (inactive)"));
    IniFile(dir.filePath(QStringLiteral("Kivo.ini"))).writeString(u"general", u"nick", u"bob");
    ASSERT_TRUE(window.SelectFile(ScriptStore::Group::MainFiles, QStringLiteral("Kivo.ini")));
    window.RestoreFromBackupStore();
    EXPECT_EQ(IniFile(dir.filePath(QStringLiteral("Kivo.ini"))).readString(u"general", u"nick"),
              QStringLiteral("jane"));
    EXPECT_EQ(shown, QStringList{QStringLiteral("Settings restored")});
    EXPECT_EQ(changed, (QStringList{QStringLiteral("greeter.ini"), QStringLiteral("Kivo.ini")}));
    if (const QString folder = test::grabFolder(); !folder.isEmpty()) {
        window.SelectFile(ScriptStore::Group::ScriptFiles, QStringLiteral("greeter.ini"));
        window.SelectSection(QStringLiteral("greet"));
        test::saveGrab(window, folder, QStringLiteral("script_store"));
    }
}

} // namespace
} // namespace kivo
