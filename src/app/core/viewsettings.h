#pragma once

#include "base/colorroles.h"
#include "settings/settings.h"
#include "textview/core/displaysettings.h"

#include <memory>

namespace kivo {

class SmileyTable;

// The one conversion from the settings record and the colour roles of the current scheme to
// what conversation views read. `smileys` is the loaded smiley pack, or null when none is
// loaded. Texts become display bytes (UTF-8 when parseutf8 is on, else Windows-1252).
ConversationSettings conversationSettingsFrom(const settings &record, const ColorRoles &roles,
                                              std::shared_ptr<const SmileyTable> smileys);
DisplaySettings displaySettingsFrom(const settings &record, const ColorRoles &roles,
                                    std::shared_ptr<const SmileyTable> smileys);

} // namespace kivo
