#pragma once

namespace kivo {

class ServerConnections;
class TMainFormView;

// The main window's script dialogs: "&Run custom Script" (and the toolbar's "Run Script") with
// its "Run custom script" dialog, and the window shown while a script's main block runs.
void installScriptDialogs(TMainFormView &view, ServerConnections &sessions);

} // namespace kivo
