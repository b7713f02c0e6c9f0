#include "app/widgets/scripteditorwindows.h"

#include "app/core/tmainform.h"
#include "app/widgets/scripteditorwindow.h"
#include "app/widgets/tmainformview.h"
#include "script/editor/core/editortext.h"
#include "script/editor/widgets/tscripteditor.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

namespace kivo {

void installScriptHooks(TMainForm &form, TMainFormView &view)
{
    QPointer<TMainFormView> owner(&view);
    form.Prompts.AskSaveFileName = [owner](const QString &title, const QString &suffix,
                                           const QString &filter) {
        QFileDialog dialog(owner, title, QString(), script::QtFileFilter(filter));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(suffix);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                   ? dialog.selectedFiles().constFirst()
                   : QString();
    };
    form.Prompts.AskOpenFileName = [owner](const QString &title, const QString &filter) {
        // "&" of a title is not a mnemonic here.
        QString shown = title;
        shown.remove(u'&');
        return QFileDialog::getOpenFileName(owner, shown, QString(), script::QtFileFilter(filter));
    };
    form.Prompts.OpenScriptEditor = [&form, owner](const QString &file) {
        if (owner)
            openScriptEditor(form, *owner, file);
    };
}

script::TScriptEditor *openScriptEditor(TMainForm &form, TMainFormView &view, const QString &file)
{
    auto *editor = new script::TScriptEditor(
        script::CodeCompletion::Load(form.Folders().program + QStringLiteral("/codecomplete.ini")),
        form.Folders().scripts);
    if (!file.isEmpty())
        editor->LoadFile(file);
    editor->Compile = [&form](const QString &path) {
        std::vector<script::EditorMessage> messages;
        if (!form.Scripts.CompileScriptFile)
            return messages;
        for (const script::CompilerMessageRow &row : form.Scripts.CompileScriptFile(path))
            messages.push_back({row.FileName, row.Row, row.Column, row.Message});
        return messages;
    };
    // A child window like the others: registered, it gets its place in the window area and the
    // window lists.
    auto *window = new ScriptEditorWindow(*editor, form.Windows(), &form);
    form.Windows().add(window);
    view.FocusWindow(window);
    return editor;
}

script::TScriptEditor *openScriptEditorAt(TMainForm &form, TMainFormView &view, const QString &fileName,
                                          int row, int column)
{
    // With the scripts folder /s, the name a.txt becomes /s/a.txt, while /t/a.txt is used
    // unchanged.
    const QString path =
        QFileInfo(fileName).isAbsolute() ? fileName : form.Folders().scripts + u'/' + fileName;
    script::TScriptEditor *editor = openScriptEditor(form, view, path);
    // The caret can move only now, since openScriptEditor() has loaded the text.
    editor->GoTo(row, column);
    return editor;
}

} // namespace kivo
