#include "app/widgets/backgroundpicturedialog.h"

#include "support/qtprinters.h"
#include "support/text.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kivo {
namespace {

using kivo::test::s;

class BackgroundPictureDialogTest : public ::testing::Test
{
protected:
    // Saves a plain red 300 by 200 picture in the given format and returns its path. The save is
    // checked with EXPECT because ASSERT cannot be used in a function that returns a value.
    QString redPicture(const char *name, const char *format) const
    {
        QImage image(QSize(300, 200), QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = dir.filePath(s(name));
        EXPECT_TRUE(image.save(path, format));
        return path;
    }
    // Each test gets its own fixture object, so the folder and its pictures are new every time and
    // removed afterwards.
    QTemporaryDir dir;
};

TEST_F(BackgroundPictureDialogTest, TextsAndStartingChoice)
{
    const QString file = redPicture("a.bmp", "BMP");
    BackgroundPictureDialog dialog(file, 1);
    EXPECT_EQ(dialog.windowTitle(), s("Select a background bitmap"));
    EXPECT_EQ(dialog.BrowseButton->text(), s("&Browse"));
    EXPECT_EQ(dialog.OkButton->text(), s("&Ok"));
    QStringList groups;
    for (QGroupBox *g : dialog.findChildren<QGroupBox *>())
        groups << g->title();
    EXPECT_TRUE(groups.contains(s("Image Orientation:")));
    EXPECT_TRUE(groups.contains(s("Example:")));
    QStringList choices;
    for (QAbstractButton *b : dialog.Orientations->buttons())
        choices << b->text();
    EXPECT_EQ(choices, BackgroundPictureModel::OrientationNames());
    // Orientation 1 was passed in, and 1 + 1 gives id 2.
    EXPECT_EQ(dialog.Orientations->checkedId(), 2);
    EXPECT_EQ(dialog.FileEdit->text(), file);
    EXPECT_EQ(BackgroundPictureDialog::FileFilter(),
              s("Windows bitmap (*.bmp);;JPEG (*.jpg);;All supported fileformats (*.bmp *.jpg)"));
}

TEST_F(BackgroundPictureDialogTest, BrowsePreviewAndOk)
{
    BackgroundPictureDialog dialog(QString(), -1);
    dialog.show();
    EXPECT_EQ(dialog.Orientations->checkedId(), 0);

    // Cancelled chooser: nothing changes.
    dialog.AskFileName = [] { return QString(); };
    dialog.BrowseButton->click();
    EXPECT_EQ(dialog.File(), QString());

    const QString jpeg = redPicture("a.jpg", "JPEG");
    // Captures by reference, so the path must stay alive as long as the dialog may ask.
    dialog.AskFileName = [&] { return jpeg; };
    dialog.BrowseButton->click();
    dialog.Orientations->button(4)->click(); // "Leftunder-corner": orientation 3, bottom right
    EXPECT_EQ(dialog.Orientation(), 3);

    // About 0.3 of the 800 by 500 example window, so the picture shrinks to roughly 90 by 60 in
    // the bottom right corner, leaving the other corners white.
    dialog.Preview->resize(242, 152);
    const QImage shot = dialog.Preview->grab().toImage();
    // Allows some deviation because JPEG is lossy and pure red may not come back exactly.
    const auto isRed = [](QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; };
    EXPECT_TRUE(isRed(shot.pixelColor(shot.width() - 4, shot.height() - 4)));
    EXPECT_EQ(shot.pixelColor(4, 4), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(shot.width() - 4, 4), QColor(Qt::white));

    dialog.OkButton->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.File(), jpeg);
    EXPECT_EQ(dialog.Orientation(), 3);
}

TEST_F(BackgroundPictureDialogTest, UnreadableFileChoosesNoImage)
{
    BackgroundPictureDialog dialog(redPicture("a.bmp", "BMP"), 0);
    const QString bad = dir.filePath(s("bad.bmp"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Begins like a bitmap file but has no usable header after that, so loading must fail.
    f.write("BM but not really");
    f.close();
    dialog.AskFileName = [&] { return bad; };
    dialog.BrowseButton->click();
    // The dialog began with a readable picture at orientation 0, id 1; choosing the bad file moves
    // it to no image.
    EXPECT_EQ(dialog.Orientations->checkedId(), 0);
    EXPECT_EQ(dialog.Orientation(), -1);
    dialog.CancelButton->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(BackgroundPicturePreview, PlacesThePictureAsTheTextBoxDoes)
{
    // Half the window means half the picture: 100 by 50 becomes 50 by 25. The right-hand positions
    // then start at 400 - 50 = 350 and the lower ones at 250 - 25 = 225.
    const QRect area(0, 0, 400, 250); // half the example window
    const QSize picture(100, 50);
    EXPECT_EQ(BackgroundPicturePreview::PictureRect(area, picture, 0), QRect(0, 0, 50, 25));
    EXPECT_EQ(BackgroundPicturePreview::PictureRect(area, picture, 1), QRect(0, 225, 50, 25));
    EXPECT_EQ(BackgroundPicturePreview::PictureRect(area, picture, 2), QRect(350, 0, 50, 25));
    EXPECT_EQ(BackgroundPicturePreview::PictureRect(area, picture, 3), QRect(350, 225, 50, 25));
    EXPECT_TRUE(BackgroundPicturePreview::PictureRect(area, picture, -1).isEmpty());
}

} // namespace
} // namespace kivo
