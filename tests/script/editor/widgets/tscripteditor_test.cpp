/*
 * Drives the script editor window through its commands, with dialogs and compiler replaced by
 * callbacks. The fixture writes a script into a temporary folder, creates the editor and records
 * every question in one list, while each test sets the answers in advance. The tests then compare
 * that list, the text, the caret and the files on disk. They cover opening, saving, compiling,
 * inserting templates, searching, closing and completion.
 */
#include "script/editor/widgets/tscripteditor.h"

#include "support/tempdatadir.h"
#include "support/wait.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace kivo::script {
namespace {

constexpr char bootScript[] = "program Boot;\n"
                              "{ says hello }\n"
                              "Procedure onConnect (ServWin: LongInt);\n"
                              "begin\n"
                              "  SendCMD ('/echo hello ' + IntToStr ($FF + 12));\n"
                              "end;\n"
                              "// main block\n"
                              "begin\n"
                              "  unknownword;\n"
                              "end.\n";

// SendCMD has both a proposal and a hint, while the other two have a proposal only.
CodeCompletion sampleCompletion()
{
    return CodeCompletion::Parse("[QUICKHELP]\nCOUNT=3\n"
                                 "n0=SendCMD,\"SendCMD (cmd: string)\"\n"
                                 "n1=IntToStr,\"IntToStr (value: Integer): string\"\n"
                                 "n2=WriteText,\"WriteText (win: LongInt; text: string)\"\n"
                                 "[CODEHINT]\nCOUNT=1\nn0=SENDCMD,\"(cmd: string)\"\n");
}

// An editor whose questions are answered by the test; any question not expected fails.
class EditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scripts = dir.path() + QStringLiteral("/scripts");
        QDir().mkpath(scripts);
        bootFile = scripts + QStringLiteral("/boot.ps");
        QFile file(bootFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bootScript);
        file.close();

        editor = new TScriptEditor(sampleCompletion(), scripts);
        // Each hook notes what was asked and returns a field of the fixture. The field is read at
        // the time of the call, so a test can change its answer between two commands.
        editor->AskOpenFile = [this](const QString &, const QString &folder, const QString &filter) {
            asked << QStringLiteral("open ") + folder + u' ' + filter;
            return openAnswer;
        };
        // The proposed path is left out of the note; title, suffix and filter are recorded.
        editor->AskSaveFile = [this](const QString &title, const QString &, const QString &suffix,
                                     const QString &filter) {
            asked << title + u' ' + suffix + u' ' + filter;
            return saveAnswer;
        };
        editor->AskYesNo = [this](const QString &title, const QString &text) {
            asked << title + u' ' + text;
            return yesNoAnswer;
        };
        editor->AskYesNoCancel = [this](const QString &title, const QString &text) {
            asked << title + u' ' + text;
            return closeAnswer;
        };
        editor->AskText = [this](const QString &title, const QString &prompt,
                                 const QString &) -> std::optional<QString> {
            asked << title + u' ' + prompt;
            return textAnswer;
        };
        editor->ShowInformation = [this](const QString &title, const QString &text) {
            asked << title + u' ' + text;
        };
    }
    // The pointer is null if the editor has already deleted itself on closing, and deleting null
    // does nothing.
    void TearDown() override { delete editor.data(); }

    test::TempDataDir dir;
    QString scripts;
    QString bootFile;
    QPointer<TScriptEditor> editor;
    QStringList asked;
    // Left as they are, the answers decline: an empty path is a cancelled file dialog, and an
    // empty optional is a cancelled text prompt.
    QString openAnswer;
    QString saveAnswer;
    bool yesNoAnswer = false;
    TScriptEditor::Answer closeAnswer = TScriptEditor::Answer::Cancel;
    std::optional<QString> textAnswer;
};

TEST_F(EditorTest, NewEditorCaptionAndCaret)
{
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("editor: new file.."));
    EXPECT_EQ(editor->CaretLabel()->text(), QStringLiteral("1: 1"));
    EXPECT_FALSE(editor->SaveAction()->isEnabled());
}

TEST_F(EditorTest, OpenFileLoadsTheScript)
{
    openAnswer = bootFile;
    editor->OpenFile();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.at(0),
              QStringLiteral("open ") + scripts + QStringLiteral(" Kivo Pascal Script File (*.ps)"));
    EXPECT_EQ(editor->FileName(), bootFile);
    EXPECT_EQ(editor->Editor()->text(), QString::fromLatin1(bootScript));
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("editor: [") + bootFile + u']');
    // Loading puts text into the editor but must not count as a change; only the insertion after
    // it enables saving.
    EXPECT_FALSE(editor->SaveAction()->isEnabled());
    editor->Editor()->insert(QStringLiteral("x"));
    EXPECT_TRUE(editor->SaveAction()->isEnabled());
}

TEST_F(EditorTest, CompileListsMessagesAndGoesToTheLine)
{
    ASSERT_TRUE(editor->LoadFile(bootFile));
    QStringList compiled;
    editor->Compile = [&compiled, this](const QString &file) {
        compiled << file;
        return std::vector<EditorMessage>{
            {bootFile, 9, 3, QStringLiteral("[Error] (9:3): Unknown identifier 'unknownword'")}};
    };
    editor->CompileFile();
    EXPECT_EQ(compiled, QStringList{bootFile});
    QTreeWidget *messages = editor->Messages();
    ASSERT_FALSE(messages->isHidden());
    ASSERT_EQ(messages->topLevelItemCount(), 1);
    QTreeWidgetItem *item = messages->topLevelItem(0);
    EXPECT_EQ(item->text(0), QStringLiteral("boot.ps"));
    EXPECT_EQ(item->text(1), QStringLiteral("9:3"));
    // Emitting the signal stands in for a real double click, which would need the row's position
    // on screen.
    emit messages->itemDoubleClicked(item, 0);
    int line = -1;
    int index = -1;
    editor->Editor()->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 8);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(editor->CaretLabel()->text(), QStringLiteral("9: 3"));
}

TEST_F(EditorTest, CompileSavesANewFileFirstAndACancelledDialogCompilesNothing)
{
    bool compiled = false;
    editor->Compile = [&compiled](const QString &) {
        compiled = true;
        return std::vector<EditorMessage>{};
    };
    // The text has no file yet and saveAnswer is still empty, so the save dialog counts as
    // cancelled and the compiler must not run.
    editor->Editor()->setText(QStringLiteral("begin end."));
    editor->CompileFile();
    EXPECT_FALSE(compiled);
    EXPECT_EQ(asked, QStringList{QStringLiteral("Save script file as ps Kivo Pascal Script Files (*.ps)")});

    // With a path given, the same command saves and then compiles. The compiler returns no
    // messages, so the list stays hidden.
    saveAnswer = scripts + QStringLiteral("/new.ps");
    editor->CompileFile();
    EXPECT_TRUE(compiled);
    EXPECT_TRUE(editor->Messages()->isHidden());
    QFile saved(saveAnswer);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("begin end."));
}

TEST_F(EditorTest, AddCommandInsertsTheProcedure)
{
    textAnswer = QStringLiteral("greet");
    yesNoAnswer = false;
    editor->AddCommand();
    EXPECT_EQ(asked,
              (QStringList{QStringLiteral("Command identifier cname?"),
                           QStringLiteral("Numeric input? Does your function accept numeric values?")}));
    EXPECT_EQ(editor->Editor()->text(), QStringLiteral("Procedure GREET (param: string);\nbegin\n\nend;\n"));
}

TEST_F(EditorTest, AddCommandWithoutANameInsertsNothing)
{
    // An empty name, unlike the missing value of a cancelled prompt. One question is expected, so
    // the one about numeric input is never reached.
    textAnswer = QString();
    editor->AddCommand();
    EXPECT_EQ(asked.size(), 1);
    EXPECT_TRUE(editor->Editor()->text().isEmpty());
}

TEST_F(EditorTest, CommentBlock)
{
    editor->Editor()->setText(QStringLiteral("a;\nb;\n"));
    editor->CommentBlockCommand();
    EXPECT_EQ(asked,
              QStringList{QStringLiteral("No selection Please select a piece of code to comment out.")});
    // Selects from the start of the first line to behind b; on the second. The last line end lies
    // outside the selection and therefore follows the closing brace.
    editor->Editor()->setSelection(0, 0, 1, 2);
    editor->CommentBlockCommand();
    EXPECT_EQ(editor->Editor()->text(), QStringLiteral("{\na;\nb;\n}\n"));
}

TEST_F(EditorTest, FindSelectsTheNextMatchIgnoringCase)
{
    ASSERT_TRUE(editor->LoadFile(bootFile));
    textAnswer = QStringLiteral("BEGIN");
    editor->Find();
    EXPECT_EQ(asked, QStringList{QStringLiteral("Text to find Find:")});
    int fromLine = -1, fromIndex = -1, toLine = -1, toIndex = -1;
    editor->Editor()->getSelection(&fromLine, &fromIndex, &toLine, &toIndex);
    EXPECT_EQ(fromLine, 3);
    EXPECT_EQ(fromIndex, 0);
    EXPECT_EQ(toIndex, 5);
}

TEST_F(EditorTest, ClosingAnUnchangedEditorAsksNothing)
{
    editor->show();
    EXPECT_TRUE(editor->close());
    EXPECT_TRUE(asked.isEmpty());
    // Closing also destroys the editor, but deletion may come only once events are processed, so
    // the check waits for the pointer to become null.
    KIVO_TRY_VERIFY(editor.isNull());
}

TEST_F(EditorTest, ClosingWithChangesAsks)
{
    editor->show();
    editor->Editor()->setText(QStringLiteral("x"));
    closeAnswer = TScriptEditor::Answer::Cancel;
    EXPECT_FALSE(editor->close());
    EXPECT_EQ(asked, QStringList{QStringLiteral("Save changes? Save current changes?")});
    // Yes leads on to the save dialog because the text has no file name. With saveAnswer empty
    // nothing can be saved, and closing anyway would lose the text.
    closeAnswer = TScriptEditor::Answer::Yes; // the save dialog is cancelled: stays open
    EXPECT_FALSE(editor->close());
    closeAnswer = TScriptEditor::Answer::No;
    EXPECT_TRUE(editor->close());
}

TEST_F(EditorTest, NewAsksToSaveChanges)
{
    ASSERT_TRUE(editor->LoadFile(bootFile));
    editor->Editor()->insert(QStringLiteral("// changed\n"));
    // The script already has a file, so Yes writes to it without a save dialog, and the
    // confirmation is the single question. The editor is emptied only after that.
    yesNoAnswer = true;
    editor->NewFile();
    EXPECT_EQ(asked, QStringList{QStringLiteral("Confirm Save changes made to your script?")});
    EXPECT_TRUE(editor->FileName().isEmpty());
    EXPECT_TRUE(editor->Editor()->text().isEmpty());
    QFile saved(bootFile);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().startsWith("// changed\n"));
}

TEST_F(EditorTest, DotOpensTheCompletionListAndParenthesisTheHint)
{
    editor->show();
    editor->Editor()->setFocus();
    editor->Editor()->setText(QStringLiteral("begin\n  x"));
    // Puts the caret behind the x, since the dot is typed at the end of the second line.
    editor->Editor()->setCursorPosition(1, 3);
    editor->activateWindow();
    // Sends a real key event, because the list opens in response to typing.
    QTest::keyClick(editor->Editor(), Qt::Key_Period);
    EXPECT_TRUE(editor->Editor()->isListActive());
    // Closes the list first, so that the letters typed next do not steer it.
    editor->Editor()->SendScintilla(QsciScintillaBase::SCI_AUTOCCANCEL);
    QTest::keyClicks(editor->Editor(), QStringLiteral("SendCMD ("));
    EXPECT_EQ(editor->ParamHintText(), QStringLiteral("(cmd: string)"));
    EXPECT_TRUE(editor->Editor()->isCallTipActive());
}

TEST_F(EditorTest, ChoosingAProposalInsertsItsText)
{
    editor->Editor()->setText(QStringLiteral("x := ."));
    editor->Editor()->setCursorPosition(0, 6);
    // The signal carries the text shown in the list, which has to be traced back to its proposal
    // to insert IntToStr alone. Eight letters after index 6 put the caret at index 14, shown as
    // column 15.
    emit editor->Editor()->userListActivated(1, QStringLiteral("IntToStr (value: Integer): string"));
    EXPECT_EQ(editor->Editor()->text(), QStringLiteral("x := .IntToStr"));
    EXPECT_EQ(editor->CaretLabel()->text(), QStringLiteral("1: 15"));
}

// A picture of the editor with highlighted Pascal and the completion list open.
TEST_F(EditorTest, Picture)
{
    const QString folder = qEnvironmentVariable("KIVO_GRAB_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "KIVO_GRAB_DIR not set";
    QDir().mkpath(folder);
    ASSERT_TRUE(editor->LoadFile(bootFile));
    editor->Compile = [this](const QString &) {
        return std::vector<EditorMessage>{
            {bootFile, 9, 3, QStringLiteral("[Error] (9:3): Unknown identifier 'unknownword'")}};
    };
    editor->move(0, 0);
    editor->resize(720, 520);
    editor->show();
    // Compiling fills the message list, so that it appears in the picture too.
    editor->CompileFile();
    editor->activateWindow();
    editor->Editor()->setFocus();
    // Index 9 is right behind SendCMD: two blanks and seven letters. The dot typed there opens the
    // completion list.
    editor->Editor()->setCursorPosition(4, 9);
    QTest::keyClicks(editor->Editor(), QStringLiteral("."));
    // Gives the windows about 100 ms to appear and paint before the pictures are taken.
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QTest::qWait(20);
    }
    EXPECT_TRUE(editor->grab().save(folder + QStringLiteral("/script-editor.png")));
    // The completion list is a window of its own: the screen shows both.
    const QPixmap screen = QApplication::primaryScreen()->grabWindow(0, 0, 0, 800, 600);
    EXPECT_TRUE(screen.save(folder + QStringLiteral("/script-editor-completion.png")));
}

} // namespace
} // namespace kivo::script
