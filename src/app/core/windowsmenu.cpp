#include "app/core/windowsmenu.h"

namespace kivo {

QString windowsMenuCaption(QStringView caption)
{
    // A caption of 30 characters stays whole; one of 31 becomes 25 + 5 = 30.
    if (caption.size() > 30)
        return caption.left(25).toString() + QStringLiteral(" ... ");
    return caption.toString();
}

std::vector<WindowsMenuItem> windowsMenuItems(const WindowRegistry &registry)
{
    std::vector<WindowsMenuItem> items;
    for (ChildWindow *window : registry.windows())
        items.push_back({windowsMenuCaption(window->Caption()), window});
    return items;
}

} // namespace kivo
