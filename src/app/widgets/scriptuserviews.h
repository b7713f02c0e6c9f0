#pragma once

namespace kivo {

class ServerConnections;
class TMainFormView;

// Shows what scripts build in the main window: a user window a script spawns gets its view in
// the window area like any other child window (closing it raises the form's close event; a
// destroyed form closes its view) and takes new display settings as the conversation views do;
// the script entries of the main menu's "Script&menu" and of each channel window's "&Script"
// submenu are drawn again whenever scripts change them; choosing one calls the script's click
// event.
void installScriptUserViews(TMainFormView &view, ServerConnections &sessions);

} // namespace kivo
