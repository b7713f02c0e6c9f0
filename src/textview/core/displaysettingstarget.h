#pragma once

#include "textview/core/displaysettings.h"

namespace kivo {

// A window that keeps conversation views (server, channel, query, DCC chat, script user
// windows). The main window hands it the display settings when it is registered and again
// whenever the settings change (options dialog, "/OPTION", font and colour dialogs), so every
// open view follows them. Applying keeps the text the views already hold.
class DisplaySettingsTarget
{
public:
    virtual ~DisplaySettingsTarget() = default;
    virtual void ApplyDisplaySettings(const DisplaySettings &settings) = 0;
};

} // namespace kivo
