/*
 * Keeps a picture file, the picture read from it and a list position in step for a chooser. Only
 * the position is stored, and the orientation is worked out from it, one lower. When a read fails,
 * the position drops to 0 while the file name stays as given.
 */
#include "app/core/backgroundpicturemodel.h"

#include <algorithm>

namespace kivo {

QStringList BackgroundPictureModel::OrientationNames()
{
    return {QStringLiteral("Do not show an image"), QStringLiteral("Rightupper-corner"),
            QStringLiteral("Rightunder-corner"), QStringLiteral("Leftupper-corner"),
            QStringLiteral("Leftunder-corner")};
}

int BackgroundPictureModel::OrientationForPosition(int position)
{
    // Position 4 gives 3 and position 0 gives -1; a position of 9 is first clamped to 4.
    return std::clamp(position, 0, positionCount - 1) - 1;
}

int BackgroundPictureModel::PositionForOrientation(int orientation)
{
    return (orientation >= 0 && orientation < positionCount - 1) ? orientation + 1 : 0;
}

QImage BackgroundPictureModel::LoadPicture(const QString &file)
{
    if (file.isEmpty())
        return {};
    QImage picture;
    if (picture.load(file))
        return picture;
    if (picture.load(file, "JPEG"))
        return picture;
    return {};
}

void BackgroundPictureModel::Open(const QString &file, int orientation)
{
    // The stored orientation goes in first, so that a picture that cannot be read overrides it
    // below.
    m_position = PositionForOrientation(orientation);
    m_file = file;
    m_picture = LoadPicture(file);
    if (m_picture.isNull() && m_position != 0)
        m_position = 0;
}

bool BackgroundPictureModel::SetFile(const QString &file)
{
    m_file = file;
    m_picture = LoadPicture(file);
    if (m_picture.isNull()) {
        m_position = 0;
        return false;
    }
    return true;
}

void BackgroundPictureModel::SetPosition(int position)
{
    m_position = std::clamp(position, 0, positionCount - 1);
}

} // namespace kivo
