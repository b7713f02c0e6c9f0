#pragma once

#include "base/childwindow.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace kivo {

// The window items of the "&Windows" menu, rebuilt each time the menu opens: one per child
// window in window order. A caption longer than 30 characters shows as its first 25 followed
// by " ... ".
struct WindowsMenuItem
{
    QString caption;
    ChildWindow *window = nullptr;
};

QString windowsMenuCaption(QStringView caption);
std::vector<WindowsMenuItem> windowsMenuItems(const WindowRegistry &registry);

} // namespace kivo
