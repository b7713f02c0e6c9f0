#include "app/core/settingsfont.h"

#include "settings/settings.h"

namespace kivo {

QFont settingsFont(const settings &s)
{
    QFont font(s.font);
    // A stored size of 0 or less gives 10 points.
    font.setPointSize(s.fontsize > 0 ? s.fontsize : 10);
    font.setBold(s.font_bold);
    font.setItalic(s.font_italic);
    font.setUnderline(s.font_underline);
    return font;
}

void storeSettingsFont(settings &s, const QFont &font)
{
    s.font = font.family();
    // A font sized in pixels reports -1 here, and the stored point size stays.
    if (font.pointSize() > 0)
        s.fontsize = font.pointSize();
    s.font_bold = font.bold();
    s.font_italic = font.italic();
    s.font_underline = font.underline();
}

} // namespace kivo
