#pragma once

namespace kivo {

class TMainFormView;

// "&Experience" of the "&Network" menu opens the experience downloader over the data folder
// (add-ons go there), and "&Show ScriptStore" the store browser; a file of the data folder
// that the store browser changes or restores makes the settings load again, so the running
// record does not write the old values back.
void installAddonWindows(TMainFormView &view);

} // namespace kivo
