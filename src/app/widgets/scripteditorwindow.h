#pragma once

#include "base/childwindow.h"

#include <QObject>
#include <QPointer>

namespace kivo {

namespace script {
class TScriptEditor;
}

// A script editor as one of the main window's child windows: listed under "Miscellaneous
// windows" and in "&Windows", shown in the window area by the view factory of its kind, and named
// by a handle for scripts. Its caption is the editor's. Closing asks the editor (unsaved changes
// may keep it open); when the editor is gone the window leaves the registry and is deleted.
// Owned by `owner` (the main window's behaviour), so it never outlives the registry.
// User-interface thread only.
class ScriptEditorWindow : public QObject, public ChildWindow
{
    Q_OBJECT
public:
    ScriptEditorWindow(script::TScriptEditor &editor, WindowRegistry &windows, QObject *owner);

    script::TScriptEditor *Editor() const;

    Kind WindowKind() const override { return Kind::ScriptEditor; }
    QString Caption() const override;
    // The editor's caption timer puts its own caption back.
    void SetCaption(const QString &caption) override;
    void RequestClose() override;

private:
    QPointer<script::TScriptEditor> m_editor;
    WindowRegistry &m_windows;
};

} // namespace kivo
