#pragma once

#include "script/editor/core/codecompletion.h"
#include "script/editor/core/editormessage.h"

#include <QMainWindow>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QsciScintilla;
class QTreeWidget;
class QTreeWidgetItem;

namespace kivo::script {

// The script editor window: a Pascal editor with file commands, the "&Helper" templates, the
// completion list of codecomplete.ini (after ".") and parameter hints (after "("), and
// compiling the edited file with its compiler messages listed below the text (a double-click
// goes to the message's line). Several may be open; a closed one is deleted.
//
// The questions and file dialogs are members, set to the real dialogs; tests replace them.
class TScriptEditor : public QMainWindow
{
    Q_OBJECT
public:
    enum class Answer { Yes, No, Cancel };

    TScriptEditor(CodeCompletion completion, QString scriptsFolder, QWidget *parent = nullptr);
    ~TScriptEditor() override;

    // Questions and dialogs. An empty file name is a cancelled dialog.
    std::function<QString(const QString &title, const QString &folder, const QString &filter)> AskOpenFile;
    std::function<QString(const QString &title, const QString &folder, const QString &defaultSuffix,
                          const QString &filter)>
        AskSaveFile;
    std::function<bool(const QString &title, const QString &text)> AskYesNo;
    std::function<Answer(const QString &title, const QString &text)> AskYesNoCancel;
    std::function<std::optional<QString>(const QString &title, const QString &prompt, const QString &text)>
        AskText;
    std::function<void(const QString &title, const QString &text)> ShowInformation;
    // Compiles the saved file; the compiler messages (none: it compiled cleanly).
    std::function<std::vector<EditorMessage>(const QString &file)> Compile;

    // The edited file; empty for a new file.
    const QString &FileName() const { return m_fileName; }
    bool LoadFile(const QString &file);
    QsciScintilla *Editor() const { return m_editor; }
    QTreeWidget *Messages() const { return m_messages; }
    QLabel *CaretLabel() const { return m_caret; }
    QAction *SaveAction() const { return m_save; }
    bool IsModified() const;

    // The commands.
    void NewFile();
    void OpenFile();
    bool Save();
    bool SaveAs();
    void Find();
    void AddCommand();
    void InsertEvent(int index);
    void CommentLine();
    void CommentBlockCommand();
    void CompileFile();
    // Puts the caret at a compiler message's position (row and column counted from 1).
    void GoToMessage(QTreeWidgetItem *item);
    void GoTo(int row, int column);

    // The completion list and the parameter hint, as "." and "(" open them.
    void ShowCompletion();
    void ShowParamHint();
    // The parameter hint shown last (empty: none).
    const QString &ParamHintText() const { return m_hintText; }

    void UpdateCaption();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildEditor();
    void buildCommands();
    void insertLines(const QStringList &lines);
    bool writeTo(const QString &file);
    void updateCaret();
    void charAdded(int character);

    CodeCompletion m_completion;
    QString m_scriptsFolder;
    QString m_fileName;
    QsciScintilla *m_editor = nullptr;
    QTreeWidget *m_messages = nullptr;
    QLabel *m_caret = nullptr;
    QAction *m_save = nullptr;
    QTimer m_captionTimer;
    QString m_hintText;
    bool m_utf8 = true; // how the file was read
};

} // namespace kivo::script
