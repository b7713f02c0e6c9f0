#pragma once

class QWidget;

namespace kivo {

class TMainForm;

// Gives the main window's behaviour its real dialogs: message boxes, the first-time wizard,
// the error report, the colour scheme, font and background picture dialogs, all modal over
// `parent`. The program calls this; tests set fakes instead, so nothing modal opens there.
void installDialogHooks(TMainForm &form, QWidget *parent);

} // namespace kivo
