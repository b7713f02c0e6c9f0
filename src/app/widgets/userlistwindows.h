#pragma once

namespace kivo {

class ServerConnections;
class TMainFormView;

// Connects the main window's commands for the user lists to their windows, each opened
// modally over the lists the connections use: "&Ignore list" (Ignored Users), "&Edit
// aliases" (Alias editor) and "Catched &URLs" with the toolbar's URLs button (Catched URLs).
void installUserListWindows(TMainFormView &view, ServerConnections &sessions);

} // namespace kivo
