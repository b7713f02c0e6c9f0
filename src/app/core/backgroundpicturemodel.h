#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace kivo {

// What the "Select a background bitmap" dialog does, without the dialog: the orientation
// choices, the chosen file and the picture read from it for the preview.
//
// The choice list and the stored orientation (background/orientation) differ by one: list
// position 0 is "Do not show an image" (orientation -1), positions 1..4 are orientations 0..3,
// which the text boxes draw top left, bottom left, top right and bottom right.
class BackgroundPictureModel
{
public:
    static constexpr int positionCount = 5;

    // "Do not show an image", "Rightupper-corner", "Rightunder-corner", "Leftupper-corner",
    // "Leftunder-corner".
    static QStringList OrientationNames();
    static int OrientationForPosition(int position);
    // An orientation outside -1..3 shows as "Do not show an image".
    static int PositionForOrientation(int orientation);

    // Reads a picture as any supported format, else as JPEG; a null image when neither works.
    static QImage LoadPicture(const QString &file);

    // The dialog opens with the stored file and orientation; the file is read for the preview.
    void Open(const QString &file, int orientation);

    // "&Browse" picked a file: it is read for the preview. A file that cannot be read resets
    // the choice to "Do not show an image". Returns whether the picture could be read.
    bool SetFile(const QString &file);
    void SetPosition(int position);

    const QString &File() const { return m_file; }
    int Position() const { return m_position; }
    int Orientation() const { return OrientationForPosition(m_position); }
    const QImage &Picture() const { return m_picture; }

private:
    QString m_file;
    int m_position = 0;
    QImage m_picture;
};

} // namespace kivo
