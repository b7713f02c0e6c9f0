#pragma once

class QWidget;

namespace kivo {

class TMainForm;
class TMainFormView;

// "&Experience" of the "&Network" menu opens the experience downloader over the data folder
// (add-ons go there), and "&Show ScriptStore" the store browser; a file of the data folder
// that the store browser changes or restores makes the settings load again, so the running
// record does not write the old values back.
void installAddonWindows(TMainFormView &view);

// The experience downloader over `parent` (window-modal, deleted when closed); the menu item
// and the first-time wizard open it.
void openExperienceCenter(TMainForm &form, QWidget *parent);

} // namespace kivo
