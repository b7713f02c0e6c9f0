/*
 * Drives a colour-scheme dialog through its own widgets and checks the result in the widgets, the
 * preview and the ini file. Each test gives the window a path in its own temporary directory, so
 * no state passes between tests. The scheme list selects a section, the role boxes change palette
 * indexes in the preview, and OK writes them to the file. The questions behind New and Delete are
 * replaced by callables, so no modal prompt waits for input.
 */
#include "textview/widgets/tcolorwin.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kivo {
namespace {

TEST(TColorWin, OpensWithTheDefaultSchemeAndItsTexts)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/colors.ini");
    TColorWin win(path, QStringLiteral("Default Kivo Colors"));
    EXPECT_EQ(win.windowTitle(), QStringLiteral("Colors"));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(win.Schemes->count(), 1);
    EXPECT_EQ(win.Schemes->currentText(), QStringLiteral("Default Kivo Colors"));
    EXPECT_EQ(win.RoleBoxes[cAction]->currentIndex(), 13);
    EXPECT_EQ(win.RoleBoxes[cTimeStmp]->currentIndex(), 15);
    EXPECT_EQ(win.RoleBoxes[cAction]->count(), 16);
    EXPECT_EQ(win.NewButton->text(), QStringLiteral("&New"));
    EXPECT_EQ(win.DeleteButton->text(), QStringLiteral("&Delete"));
    EXPECT_EQ(win.ReloadButton->text(), QStringLiteral("&Reload"));
    EXPECT_EQ(win.OkButton->text(), QStringLiteral("&OK"));
    EXPECT_EQ(win.CancelButton->text(), QStringLiteral("&Cancel"));
    QStringList labels;
    for (QLabel *l : win.findChildren<QLabel *>())
        labels << l->text();
    for (const char *t : {"Color Scheme:", "Action:", "Listback:", "Timestmp:", "OthNick:"})
        EXPECT_TRUE(labels.contains(QString::fromLatin1(t))) << t;
    // Half-brightness frames: white is framed in 0x7F7F7F.
    EXPECT_EQ(PaletteComboBox::FrameColour(0), QColor(127, 127, 127));
}

TEST(TColorWin, RoleChangeRecoloursThePreviewAndOkWritesIt)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/colors.ini");
    {
        // The inner scope closes the file, which flushes it before the window reads it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Mine]\ncWinBack=1\n[Other]\n");
    }
    // Lower-case "mine" has to find the section "Mine": the lookup ignores case, and the list
    // shows the spelling from the file.
    TColorWin win(path, QStringLiteral("mine"));
    win.Preview->resize(win.Preview->sizeHint());
    EXPECT_EQ(win.Schemes->currentText(), QStringLiteral("Mine"));
    EXPECT_EQ(win.Preview->Roles()[cWinBack], 1);
    win.RoleBoxes[cWinBack]->setCurrentIndex(8);
    EXPECT_EQ(win.Preview->Roles()[cWinBack], 8);
    const QImage shot = win.Preview->grab().toImage();
    EXPECT_EQ(shot.pixelColor(2, shot.height() / 2), QColor(255, 255, 0)); // yellow window area

    // Switching the list loads that scheme; switching back reads the file again.
    win.Schemes->setCurrentIndex(1);
    // [Other] has no cWinBack key, so the role falls back to index 0.
    EXPECT_EQ(win.RoleBoxes[cWinBack]->currentIndex(), 0);
    win.Schemes->setCurrentIndex(0);
    // Switching back dropped the unsaved 8, so it is chosen again before OK.
    win.RoleBoxes[cWinBack]->setCurrentIndex(8);
    win.OkButton->click();
    EXPECT_EQ(win.result(), QDialog::Accepted);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("cWinBack=8"));
}

TEST(TColorWin, NewAndDeleteAskFirst)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/colors.ini");
    TColorWin win(path, QString());
    // An empty name counts as a cancelled prompt and adds no scheme.
    win.AskSchemeName = [] { return QString(); };
    win.NewButton->click();
    EXPECT_EQ(win.Schemes->count(), 1);
    win.AskSchemeName = [] { return QStringLiteral("Night"); };
    win.NewButton->click();
    EXPECT_EQ(win.Schemes->count(), 2);
    // The new scheme goes to the end and the selection stays on row 0, so the delete below removes
    // the first scheme and leaves "Night".
    EXPECT_EQ(win.Schemes->currentIndex(), 0);

    win.ConfirmDelete = [] { return false; };
    win.DeleteButton->click();
    EXPECT_EQ(win.Schemes->count(), 2);
    win.ConfirmDelete = [] { return true; };
    win.DeleteButton->click();
    EXPECT_EQ(win.Schemes->count(), 1);
    EXPECT_EQ(win.Schemes->currentText(), QStringLiteral("Night"));
    // ConfirmDelete still returns true here; even the last scheme can go, leaving an empty list.
    win.DeleteButton->click();
    EXPECT_EQ(win.Schemes->count(), 0);
}

} // namespace
} // namespace kivo
