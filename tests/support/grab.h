#pragma once

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

// Pictures of windows for a look by eye: KIVO_GRAB_DIR=/tmp/grabs ctest -R <tests> (with
// QT_SCALE_FACTOR=2 for a high-density screen). Widget tests only.
namespace kivo::test {

// The folder pictures go to (made when missing); empty when KIVO_GRAB_DIR is not set.
inline QString grabFolder()
{
    const QString folder = qEnvironmentVariable("KIVO_GRAB_DIR");
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    return folder;
}

// Shows the widget, lets it lay out and paint, and saves it as <folder>/<name>@<ratio>x.png.
inline void saveGrab(QWidget &w, const QString &folder, const QString &name)
{
    w.show();
    QApplication::processEvents();
    const QPixmap shot = w.grab();
    const QString file = QStringLiteral("%1/%2@%3x.png").arg(folder, name).arg(shot.devicePixelRatio());
    EXPECT_TRUE(shot.save(file)) << file.toStdString();
}

} // namespace kivo::test
