#include "app/core/backgroundpicturemodel.h"

#include "support/qtprinters.h"
#include "support/text.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kivo {
namespace {

using kivo::test::s;

class BackgroundPictureTest : public ::testing::Test
{
protected:
    // A small picture saved in `format` under `name`.
    QString picture(const char *name, const char *format, QSize size = QSize(40, 30)) const
    {
        // A 32-bit format without transparency.
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = dir.filePath(s(name));
        // The format is passed explicitly, so the file suffix has no say. This is how a JPEG can
        // be stored as "jpeg.bmp".
        EXPECT_TRUE(image.save(path, format)) << name;
        return path;
    }
    QString textFile(const char *name) const
    {
        const QString path = dir.filePath(s(name));
        // Closed and flushed when f goes out of scope, before the caller can use the returned
        // path.
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is no picture\n");
        return path;
    }
    QTemporaryDir dir;
};

TEST(BackgroundPictureModel, ListPositionIsOrientationPlusOne)
{
    EXPECT_EQ(BackgroundPictureModel::OrientationNames(),
              (QStringList{s("Do not show an image"), s("Rightupper-corner"), s("Rightunder-corner"),
                           s("Leftupper-corner"), s("Leftunder-corner")}));
    const std::pair<int, int> positionToOrientation[] = {{0, -1}, {1, 0}, {2, 1}, {3, 2}, {4, 3}};
    for (const auto &[position, orientation] : positionToOrientation) {
        EXPECT_EQ(BackgroundPictureModel::OrientationForPosition(position), orientation) << position;
        EXPECT_EQ(BackgroundPictureModel::PositionForOrientation(orientation), position) << orientation;
    }
    // A stored value outside -1..3 shows as "Do not show an image".
    EXPECT_EQ(BackgroundPictureModel::PositionForOrientation(4), 0);
    EXPECT_EQ(BackgroundPictureModel::PositionForOrientation(-7), 0);
}

TEST_F(BackgroundPictureTest, PicturesLoadAsAnyFormatThenAsJpeg)
{
    // Comparing the size shows that the picture was really decoded, not merely that a non-null
    // object came back.
    EXPECT_EQ(BackgroundPictureModel::LoadPicture(picture("a.bmp", "BMP")).size(), QSize(40, 30));
    EXPECT_EQ(BackgroundPictureModel::LoadPicture(picture("a.jpg", "JPEG")).size(), QSize(40, 30));
    EXPECT_EQ(BackgroundPictureModel::LoadPicture(picture("a.png", "PNG")).size(), QSize(40, 30));
    // A JPEG under a name that says otherwise still loads.
    EXPECT_EQ(BackgroundPictureModel::LoadPicture(picture("jpeg.bmp", "JPEG")).size(), QSize(40, 30));
    // Wrong content, a missing file and an empty path all give a null picture.
    EXPECT_TRUE(BackgroundPictureModel::LoadPicture(textFile("b.jpg")).isNull());
    EXPECT_TRUE(BackgroundPictureModel::LoadPicture(dir.filePath(s("missing.bmp"))).isNull());
    EXPECT_TRUE(BackgroundPictureModel::LoadPicture(QString()).isNull());
}

TEST_F(BackgroundPictureTest, UnreadableFileResetsTheChoice)
{
    BackgroundPictureModel model;
    model.Open(picture("a.bmp", "BMP"), 2);
    // Orientation 2 is list position 3, one higher, because position 0 stands for no image.
    EXPECT_EQ(model.Position(), 3);
    EXPECT_EQ(model.Orientation(), 2);
    EXPECT_FALSE(model.Picture().isNull());

    const QString bad = textFile("broken.jpg");
    // The failed load clears picture and choice together, yet File() keeps the rejected path.
    EXPECT_FALSE(model.SetFile(bad));
    EXPECT_EQ(model.Position(), 0);
    EXPECT_EQ(model.Orientation(), -1);
    EXPECT_TRUE(model.Picture().isNull());
    EXPECT_EQ(model.File(), bad);

    EXPECT_TRUE(model.SetFile(picture("b.jpg", "JPEG")));
    EXPECT_EQ(model.Position(), 0); // the choice stays where the user left it
    model.SetPosition(4);
    EXPECT_EQ(model.Orientation(), 3);
}

TEST_F(BackgroundPictureTest, StoredFileThatIsGoneOpensAsNoImage)
{
    BackgroundPictureModel model;
    // Orientation 1 is asked for but not kept, since its picture cannot be loaded.
    model.Open(dir.filePath(s("gone.bmp")), 1);
    EXPECT_EQ(model.Orientation(), -1);
    // Opening the same model again with no file and no orientation gives the "no image" position.
    model.Open(QString(), -1);
    EXPECT_EQ(model.Position(), 0);
}

} // namespace
} // namespace kivo
