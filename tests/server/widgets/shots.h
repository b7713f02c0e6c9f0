#pragma once

#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace kivo::test {

// With KIVO_SHOT_DIR set, a picture of the widget goes there as <name>.png, for looking at
// what the offscreen platform drew. Without it nothing is written.
inline void saveShot(QWidget &widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("KIVO_SHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    widget.grab().save(folder + u'/' + name + QStringLiteral(".png"));
}

} // namespace kivo::test
