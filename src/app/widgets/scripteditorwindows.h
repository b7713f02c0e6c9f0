#pragma once

#include <QString>

namespace kivo {

class TMainForm;
class TMainFormView;

namespace script {
class TScriptEditor;
}

// The script commands' dialogs and windows: the file dialogs of "&Save encrypted source" and
// "&Compute CRC32 of a file", and script editor windows in the view's area (completion from
// codecomplete.ini of the program folder, compiling through the script host).
void installScriptHooks(TMainForm &form, TMainFormView &view);

// A new editor window in the view's area with the file loaded (empty: a new file).
script::TScriptEditor *openScriptEditor(TMainForm &form, TMainFormView &view, const QString &file);

// A compiler message of the console: an editor with the file (relative to the scripts folder)
// and the caret at the message's row and column (counted from 1).
script::TScriptEditor *openScriptEditorAt(TMainForm &form, TMainFormView &view, const QString &fileName,
                                          int row, int column);

} // namespace kivo
