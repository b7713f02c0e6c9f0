#pragma once

namespace kivo {

class ServerConnections;
class TMainFormView;

// Connects the main window's script debugging commands: "&Variable tracer" (Ctrl+T, toolbar
// "Tracer") shows the tracer window made here at start-up, "&Profile script-functions" (Ctrl+P,
// toolbar "Profiler") opens the profiler modally, and "eS&I Plugins" opens the modules manager,
// whose Ok loads the chosen modules again and keeps the libraries chosen there for scripts.
void installScriptDebugWindows(TMainFormView &view, ServerConnections &sessions);

} // namespace kivo
