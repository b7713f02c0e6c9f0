#include "app/widgets/scripteditorwindow.h"

#include "script/editor/widgets/tscripteditor.h"

namespace kivo {

ScriptEditorWindow::ScriptEditorWindow(script::TScriptEditor &editor, WindowRegistry &windows, QObject *owner)
    : QObject(owner), m_editor(&editor), m_windows(windows)
{
    connect(&editor, &QObject::destroyed, this, [this] {
        if (m_windows.contains(this))
            m_windows.remove(this);
        deleteLater();
    });
}

script::TScriptEditor *ScriptEditorWindow::Editor() const
{
    return m_editor;
}

QString ScriptEditorWindow::Caption() const
{
    return m_editor ? m_editor->windowTitle() : QString();
}

void ScriptEditorWindow::SetCaption(const QString &caption)
{
    if (m_editor)
        m_editor->setWindowTitle(caption);
}

void ScriptEditorWindow::RequestClose()
{
    // The editor asks about unsaved changes; once closed it deletes itself.
    if (m_editor)
        m_editor->close();
}

} // namespace kivo
