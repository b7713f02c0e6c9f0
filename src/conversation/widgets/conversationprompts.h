#pragma once

#include <QString>

class QWidget;

namespace kivo {

class Tchatwin;

// The questions a channel window asks the user, answered by the platform's dialogs (message
// box, input box, item chooser, file dialog) and its default handler for web addresses. The
// main window binds them once per channel window; tests leave them unset or set their own.
void BindConversationPrompts(Tchatwin &window, QWidget *dialogParent);

// Opens a web address the user agreed to open: only http and https addresses reach the
// system's handler; false for anything else.
bool OpenWebAddress(const QString &address);

} // namespace kivo
