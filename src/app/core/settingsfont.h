#pragma once

#include <QFont>

namespace kivo {

struct settings;

// The font of the settings (font, fontsize, font_bold, font_italic, font_underline): every
// conversation view, input line, the window list and the info panel lists use it.
QFont settingsFont(const settings &record);
// The font dialog's choice written back into the five fields.
void storeSettingsFont(settings &record, const QFont &font);

} // namespace kivo
