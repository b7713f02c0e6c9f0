/*
 * A script editor window around a QScintilla widget, with file commands, code templates,
 * completion, parameter hints and a list of compiler messages. Commands act on m_editor and on two
 * pieces of shared state: m_fileName, empty for a script not yet saved, and m_utf8, the encoding
 * the text came in. Saving, compiling and closing all go through Save, whose false result stops
 * the caller. Questions to the user run through callable members filled in the constructor, so the
 * commands themselves name no dialog class. Compiling is such a callable too, but it stays unset
 * here and must be supplied.
 */
#include "script/editor/widgets/tscripteditor.h"

#include "base/codepage.h"
#include "script/editor/core/editortext.h"
#include "script/editor/core/paramhint.h"
#include "script/editor/core/scripttemplates.h"

#include <Qsci/qscilexerpascal.h>
#include <Qsci/qsciscintilla.h>

#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSaveFile>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>

namespace kivo::script {
namespace {

// Handed to showUserList and given back on activation, so that the handler can tell its own list
// from others.
constexpr int completionListId = 1;
constexpr int captionIntervalMs = 500;

// Pascal colours: comments green, directives and identifiers red, keywords purple, numbers
// blue, hexadecimal numbers and strings navy, symbols grey.
struct StyleColour
{
    // A style number of QsciLexerPascal.
    int style;
    Qt::GlobalColor colour;
};
// Styles missing from this table, apart from Default, keep the colour the lexer gives them.
constexpr StyleColour styleColours[] = {
    {QsciLexerPascal::Comment, Qt::darkGreen},           {QsciLexerPascal::CommentParenthesis, Qt::darkGreen},
    {QsciLexerPascal::CommentLine, Qt::darkGreen},       {QsciLexerPascal::PreProcessor, Qt::red},
    {QsciLexerPascal::PreProcessorParenthesis, Qt::red}, {QsciLexerPascal::Identifier, Qt::red},
    {QsciLexerPascal::Keyword, Qt::darkMagenta},         {QsciLexerPascal::Number, Qt::blue},
    {QsciLexerPascal::HexNumber, Qt::darkBlue},          {QsciLexerPascal::SingleQuotedString, Qt::darkBlue},
    {QsciLexerPascal::UnclosedString, Qt::darkBlue},     {QsciLexerPascal::Character, Qt::darkBlue},
    {QsciLexerPascal::Operator, Qt::darkGray},
};

QFont editorFont()
{
    QFont font(QStringLiteral("Lucida Console"), 10);
    // Qt silently substitutes a missing font, possibly with a proportional one, so the match is
    // checked and the system's fixed font taken instead. That font brings its own size, which is
    // why 10 points are set again.
    if (!QFontInfo(font).exactMatch()) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSize(10);
    }
    return font;
}

// Script files are UTF-8 or the system code page; the text is written back the way it came.
QString decodeScript(const QByteArray &bytes, bool *utf8)
{
    *utf8 = IsValidUtf8(bytes);
    // The flag goes into m_utf8 in LoadFile and later steers writeTo.
    return *utf8 ? QString::fromUtf8(bytes) : SystemCodePageToWide(bytes);
}

} // namespace

TScriptEditor::TScriptEditor(CodeCompletion completion, QString scriptsFolder, QWidget *parent)
    : QMainWindow(parent), m_completion(std::move(completion)), m_scriptsFolder(std::move(scriptsFolder))
{
    setObjectName(QStringLiteral("TScriptEditor"));
    // The window deletes itself once a close is accepted, so it must be created with new, and a
    // pointer to it is dangling afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    // buildEditor connects a handler that uses m_save, which exists only after buildCommands.
    // Nothing in buildEditor may therefore change the modified state of the text.
    buildEditor();
    buildCommands();

    AskOpenFile = [this](const QString &title, const QString &folder, const QString &filter) {
        return QFileDialog::getOpenFileName(this, title, folder, filter);
    };
    AskSaveFile = [this](const QString &title, const QString &folder, const QString &suffix,
                         const QString &filter) {
        // A dialog object is used because the default suffix has to be set on it: "test" with
        // suffix "ps" comes back as "test.ps". An empty result means cancelled.
        QFileDialog dialog(this, title, folder, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(suffix);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                   ? dialog.selectedFiles().constFirst()
                   : QString();
    };
    AskYesNo = [this](const QString &title, const QString &text) {
        return QMessageBox::question(this, title, text, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    };
    AskYesNoCancel = [this](const QString &title, const QString &text) {
        switch (QMessageBox::question(this, title, text,
                                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
        // Closing the box without choosing a button falls under default and counts as Cancel, so
        // no text is lost by it.
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        default:
            return Answer::Cancel;
        }
    };
    AskText = [this](const QString &title, const QString &prompt,
                     const QString &text) -> std::optional<QString> {
        bool ok = false;
        const QString answer = QInputDialog::getText(this, title, prompt, QLineEdit::Normal, text, &ok);
        // Cancelling gives nullopt, which differs from confirming an empty text.
        if (!ok)
            return std::nullopt;
        return answer;
    };
    ShowInformation = [this](const QString &title, const QString &text) {
        QMessageBox::information(this, title, text);
    };

    m_captionTimer.setInterval(captionIntervalMs);
    connect(&m_captionTimer, &QTimer::timeout, this, &TScriptEditor::UpdateCaption);
    m_captionTimer.start();
    UpdateCaption();
    updateCaret();
    resize(640, 480);
}

TScriptEditor::~TScriptEditor() = default;

void TScriptEditor::buildEditor()
{
    m_editor = new QsciScintilla(this);
    m_editor->setObjectName(QStringLiteral("paseditor"));
    // Scintilla then holds the text as UTF-8, and its raw messages count positions in bytes, while
    // the QScintilla line and index calls count characters.
    m_editor->setUtf8(true);
    auto *lexer = new QsciLexerPascal(m_editor);
    const QFont font = editorFont();
    lexer->setDefaultFont(font);
    // Style -1 stands for all styles. These calls come before the table below is applied, and they
    // also replace the bold and italic fonts the lexer would use for single styles.
    lexer->setFont(font, -1);
    lexer->setDefaultPaper(Qt::white);
    lexer->setPaper(Qt::white, -1);
    lexer->setColor(Qt::black, QsciLexerPascal::Default);
    for (const StyleColour &style : styleColours)
        lexer->setColor(style.colour, style.style);
    m_editor->setLexer(lexer);
    m_editor->setMarginType(0, QsciScintilla::NumberMargin);
    m_editor->setMarginLineNumbers(0, true);
    m_editor->setMarginsFont(font);
    // The margin is as wide as this sample text, so five digits fit.
    m_editor->setMarginWidth(0, QStringLiteral("00000"));
    m_editor->setAutoIndent(true);
    // The editor offers no words of its own; the only list is the one ShowCompletion opens. The
    // message below makes the selection in that list ignore letter case while the user types on.
    m_editor->setAutoCompletionSource(QsciScintilla::AcsNone);
    m_editor->SendScintilla(QsciScintillaBase::SCI_AUTOCSETIGNORECASE, 1);
    connect(m_editor, &QsciScintilla::cursorPositionChanged, this, [this] { updateCaret(); });
    // Follows typing and undo alike: undoing back to the saved state disables the button again.
    connect(m_editor, &QsciScintilla::modificationChanged, this,
            [this](bool changed) { m_save->setEnabled(changed); });
    connect(m_editor, &QsciScintillaBase::SCN_CHARADDED, this, &TScriptEditor::charAdded);
    connect(m_editor, &QsciScintilla::userListActivated, this, [this](int id, const QString &shown) {
        if (id != completionListId)
            return;
        // The list hands back only the displayed text, so the text to insert is looked up by it.
        // If two proposals display the same text, the first one wins.
        for (const CodeCompletion::Proposal &proposal : m_completion.Proposals()) {
            if (proposal.shown == shown) {
                m_editor->insert(proposal.insert);
                // insert leaves the caret in front of the new text, so it is moved past it by
                // hand. With the caret at index 4, inserting "Length" puts it at 10. Only the
                // index moves, so the inserted text is taken to be a single line.
                int line = 0;
                int index = 0;
                m_editor->getCursorPosition(&line, &index);
                m_editor->setCursorPosition(line, index + int(proposal.insert.size()));
                updateCaret();
                return;
            }
        }
    });

    m_messages = new QTreeWidget(this);
    m_messages->setObjectName(QStringLiteral("msgs"));
    m_messages->setRootIsDecorated(false);
    m_messages->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_messages->setHeaderLabels(
        {QStringLiteral("Filename"), QStringLiteral("Position"), QStringLiteral("Compiler Message")});
    m_messages->setColumnWidth(0, 100);
    m_messages->setColumnWidth(1, 75);
    m_messages->header()->setStretchLastSection(true);
    // Stays hidden until a compile returns messages.
    m_messages->hide();
    connect(m_messages, &QTreeWidget::itemDoubleClicked, this, &TScriptEditor::GoToMessage);
    // Covers the keyboard. Where a double click also activates an item, GoToMessage runs twice,
    // which ends at the same place.
    connect(m_messages, &QTreeWidget::itemActivated, this, &TScriptEditor::GoToMessage);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(m_editor);
    splitter->addWidget(m_messages);
    splitter->setStretchFactor(0, 4);
    splitter->setStretchFactor(1, 1);
    setCentralWidget(splitter);

    m_caret = new QLabel(this);
    m_caret->setObjectName(QStringLiteral("CaretPanel"));
    statusBar()->addWidget(m_caret, 1);
}

void TScriptEditor::buildCommands()
{
    QToolBar *bar = addToolBar(QStringLiteral("Editor"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addAction(QStringLiteral("&New"), this, &TScriptEditor::NewFile);
    bar->addAction(QStringLiteral("&Open File"), this, &TScriptEditor::OpenFile);
    m_save = bar->addAction(QStringLiteral("&Save"), this, &TScriptEditor::Save);
    // A fresh document is unmodified. This affects the button alone: the other commands call Save
    // directly, whatever its state.
    m_save->setEnabled(false);
    bar->addAction(QStringLiteral("Save &As"), this, &TScriptEditor::SaveAs);
    bar->addAction(QStringLiteral("&Find"), this, &TScriptEditor::Find);
    bar->addSeparator();
    bar->addAction(QStringLiteral("&Compile"), this, &TScriptEditor::CompileFile);

    QMenu *helper = menuBar()->addMenu(QStringLiteral("&Helper"));
    helper->addAction(QStringLiteral("&Add (/) command"), this, &TScriptEditor::AddCommand);
    QMenu *events = helper->addMenu(QStringLiteral("&Events"));
    const auto templates = EventTemplates();
    // The index is captured by copy, so each menu entry keeps its own.
    for (int i = 0; i < int(templates.size()); ++i)
        events->addAction(QLatin1String(templates[size_t(i)].name), this, [this, i] { InsertEvent(i); });
    helper->addAction(QStringLiteral("&Comment Line"), this, &TScriptEditor::CommentLine);
    helper->addAction(QStringLiteral("Comment &Block"), this, &TScriptEditor::CommentBlockCommand);
}

bool TScriptEditor::IsModified() const
{
    return m_editor->isModified();
}

void TScriptEditor::UpdateCaption()
{
    setWindowTitle(EditorCaption(m_fileName));
}

void TScriptEditor::updateCaret()
{
    int line = 0;
    int index = 0;
    m_editor->getCursorPosition(&line, &index);
    // QScintilla counts from 0 and the panel from 1, so the start of the text reads "1: 1".
    m_caret->setText(QString::number(line + 1) + QStringLiteral(": ") + QString::number(index + 1));
}

bool TScriptEditor::LoadFile(const QString &file)
{
    // Opened before anything is touched: if that fails, the text, name and encoding on screen stay
    // as they were.
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    m_editor->setText(decodeScript(in.readAll(), &m_utf8));
    m_editor->setModified(false);
    // modificationChanged is emitted only when the state changes, so the button is also set
    // directly.
    m_save->setEnabled(false);
    m_fileName = file;
    UpdateCaption();
    return true;
}

void TScriptEditor::NewFile()
{
    if (IsModified() &&
        AskYesNo(QStringLiteral("Confirm"), QStringLiteral("Save changes made to your script?")))
        Save();
    // Without a name, the next Save asks for one.
    m_fileName.clear();
    // There is no earlier encoding to preserve, so a new script is written as UTF-8.
    m_utf8 = true;
    m_editor->clear();
    m_editor->setModified(false);
    m_messages->clear();
    m_messages->hide();
    UpdateCaption();
}

void TScriptEditor::OpenFile()
{
    // The description already contains "(*.ps)", so QtFileFilter passes it on unchanged.
    // Cancelling gives an empty name, and nothing is loaded.
    const QString file =
        AskOpenFile(QString(), m_scriptsFolder, QtFileFilter(u"Kivo Pascal Script File (*.ps)|*.ps"));
    if (!file.isEmpty())
        LoadFile(file);
}

bool TScriptEditor::writeTo(const QString &file)
{
    const QString text = m_editor->text();
    // Written the way it was read; text the system code page cannot hold is written as UTF-8.
    const QByteArray bytes =
        !m_utf8 && SystemCodePageCanEncode(text) ? WideToSystemCodePage(text) : text.toUtf8();
    // QSaveFile writes to a temporary file and replaces the target only in commit. If opening,
    // writing or committing fails, the previous file stays intact, and the text remains marked as
    // modified because the function returns before the flag is cleared.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        ShowInformation(QStringLiteral("Save"), QStringLiteral("Unable to write ") + file);
        return false;
    }
    m_editor->setModified(false);
    m_save->setEnabled(false);
    return true;
}

// Returns true only when the text has reached the disk; a cancelled file dialog and a failed write
// both give false. CompileFile and closeEvent rely on this to stop.
bool TScriptEditor::Save()
{
    if (m_fileName.isEmpty()) {
        const QString file =
            AskSaveFile(QStringLiteral("Save script file as"), m_scriptsFolder, QStringLiteral("ps"),
                        QtFileFilter(u"Kivo Pascal Script Files|*.ps"));
        if (file.isEmpty())
            return false;
        m_fileName = file;
        UpdateCaption();
    }
    return writeTo(m_fileName);
}

bool TScriptEditor::SaveAs()
{
    const QString old = m_fileName;
    // An empty name makes Save ask for one. If that is cancelled or the write fails, the old name
    // is put back, so a script opened as "a.ps" remains "a.ps".
    m_fileName.clear();
    if (Save())
        return true;
    m_fileName = old;
    UpdateCaption();
    return false;
}

void TScriptEditor::Find()
{
    const std::optional<QString> what =
        AskText(QStringLiteral("Text to find"), QStringLiteral("Find:"), m_editor->selectedText());
    if (!what || what->isEmpty())
        return;
    const QString text = m_editor->text();
    int line = 0;
    int index = 0;
    m_editor->getCursorPosition(&line, &index);
    qsizetype position = 0;
    for (int i = 0; i < line; ++i)
        position += m_editor->text(i).size();
    position += index;
    const qsizetype found = FindNext(text, *what, position);
    if (found < 0)
        return;
    // The reverse conversion, from offset to line and index. In "ab\ncd", offset 4 has one break
    // before it, at 2, giving row 1 and column 4 - 2 - 1 = 1. On the first row lastIndexOf returns
    // -1, so the column equals the offset.
    const auto lineColumn = [&text](qsizetype at) {
        const QStringView before = QStringView(text).left(at);
        const int row = int(before.count(u'\n'));
        const qsizetype lastBreak = before.lastIndexOf(u'\n');
        return std::pair<int, int>(row, int(at - lastBreak - 1));
    };
    const auto [fromLine, fromIndex] = lineColumn(found);
    // The end lies one past the last matched character and is converted separately, as a match may
    // span lines.
    const auto [toLine, toIndex] = lineColumn(found + what->size());
    m_editor->setSelection(fromLine, fromIndex, toLine, toIndex);
}

void TScriptEditor::insertLines(const QStringList &lines)
{
    // The closing line break pushes whatever followed the caret onto a line of its own below the
    // skeleton.
    m_editor->insert(lines.join(u'\n') + u'\n');
}

void TScriptEditor::AddCommand()
{
    const std::optional<QString> name =
        AskText(QStringLiteral("Command identifier"), QStringLiteral("cname?"), {});
    // Cancelling and an empty name both stop here, before the second question.
    if (!name || name->isEmpty())
        return;
    const bool numeric = AskYesNo(QStringLiteral("Numeric input?"),
                                  QStringLiteral("Does your function accept numeric values?"));
    insertLines(CommandProcedureLines(*name, numeric));
}

void TScriptEditor::InsertEvent(int index)
{
    const auto templates = EventTemplates();
    // An index outside the table is ignored.
    if (index >= 0 && index < int(templates.size()))
        insertLines(EventProcedureLines(templates[size_t(index)]));
}

void TScriptEditor::CommentLine()
{
    // Inserted at the caret, so the rest of the line from there on becomes a comment.
    m_editor->insert(QStringLiteral("//"));
}

void TScriptEditor::CommentBlockCommand()
{
    if (!m_editor->hasSelectedText()) {
        ShowInformation(QStringLiteral("No selection"),
                        QStringLiteral("Please select a piece of code to comment out."));
        return;
    }
    m_editor->replaceSelectedText(CommentBlock(m_editor->selectedText(), u"\n"));
}

void TScriptEditor::CompileFile()
{
    // Compile receives only a file name, so the text on screen must be on disk first. An unnamed
    // script is saved even if unmodified, to get a name. If Save returns false, nothing is
    // compiled and the old messages stay.
    if ((IsModified() || m_fileName.isEmpty()) && !Save())
        return;
    if (!Compile)
        return;
    const std::vector<EditorMessage> rows = Compile(m_fileName);
    m_messages->clear();
    for (const EditorMessage &row : rows) {
        auto *item = new QTreeWidgetItem(m_messages);
        item->setText(0, QFileInfo(row.fileName).fileName());
        item->setText(1, QString::number(row.row) + u':' + QString::number(row.column));
        item->setText(2, row.text);
        // The columns show shortened or combined text, so the raw values are stored beside them
        // for GoToMessage: the row in column 0, the column in column 1 and the full file name in
        // column 2.
        item->setData(0, Qt::UserRole, row.row);
        item->setData(1, Qt::UserRole, row.column);
        item->setData(2, Qt::UserRole, row.fileName);
    }
    // A compile without messages hides the list again, which gives the space back to the editor.
    m_messages->setVisible(!rows.empty());
    if (!rows.empty())
        m_messages->setCurrentItem(m_messages->topLevelItem(0));
}

void TScriptEditor::GoToMessage(QTreeWidgetItem *item)
{
    if (!item)
        return;
    // A message of an included file opens nothing here: only this file's lines are shown.
    const QString file = item->data(2, Qt::UserRole).toString();
    // A message without a file name counts as belonging to the current script.
    if (!file.isEmpty() && QFileInfo(file).fileName() != QFileInfo(m_fileName).fileName())
        return;
    GoTo(item->data(0, Qt::UserRole).toInt(), item->data(1, Qt::UserRole).toInt());
}

void TScriptEditor::GoTo(int row, int column)
{
    const int line = qBound(0, row - 1, qMax(0, m_editor->lines() - 1));
    m_editor->setCursorPosition(line, qMax(0, column - 1));
    m_editor->ensureLineVisible(line);
    m_editor->setFocus();
    updateCaret();
}

// Runs after the character is in the text, so the scan in ShowParamHint already sees the "(" or
// "," just typed.
void TScriptEditor::charAdded(int character)
{
    if (character == '.')
        ShowCompletion();
    else if (character == '(' || character == ',')
        ShowParamHint();
    else if (character == ')')
        m_editor->SendScintilla(QsciScintillaBase::SCI_CALLTIPCANCEL);
}

void TScriptEditor::ShowCompletion()
{
    QStringList shown;
    for (const CodeCompletion::Proposal &proposal : m_completion.Proposals())
        shown.append(proposal.shown);
    // With no proposals, for instance when the completion file could not be read, no list opens.
    if (!shown.isEmpty())
        m_editor->showUserList(completionListId, shown);
}

void TScriptEditor::ShowParamHint()
{
    int line = 0;
    int index = 0;
    m_editor->getCursorPosition(&line, &index);
    QString text = m_editor->text(line);
    // text(line) includes the line end, which is not part of what the caret can be in.
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    const ParamHint hint = FindParamHint(text, index, m_completion.HintNames());
    // The caret is in no known call, so a tip left from an earlier one is taken down.
    if (hint.hintIndex < 0) {
        m_hintText.clear();
        m_editor->SendScintilla(QsciScintillaBase::SCI_CALLTIPCANCEL);
        return;
    }
    m_hintText = m_completion.HintTexts().at(hint.hintIndex);
    // Scintilla takes the tip as bytes and its highlight range as byte offsets, so the commas are
    // searched in the UTF-8 form and not in m_hintText.
    const QByteArray shown = m_hintText.toUtf8();
    const long position = m_editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    m_editor->SendScintilla(QsciScintillaBase::SCI_CALLTIPSHOW, static_cast<unsigned long>(position),
                            shown.constData());
    // Highlight the current argument: the text between the argument's commas.
    qsizetype start = shown.indexOf('(') + 1;
    // For "Foo(a, b)" and argument 1, start is first 4, just after "(", then 6, just after the
    // comma. Without a parenthesis start is 0, and with too few commas it becomes -1; both leave
    // the tip without a highlight.
    for (int i = 0; i < hint.argument && start > 0; ++i) {
        const qsizetype comma = shown.indexOf(',', start);
        start = comma < 0 ? -1 : comma + 1;
    }
    if (start > 0) {
        // The last argument has no comma after it and ends at ")", or at the end of the text. In
        // "Foo(a, b)" this gives 8, so bytes 6 and 7 are highlighted; end itself is excluded.
        qsizetype end = shown.indexOf(',', start);
        if (end < 0)
            end = shown.indexOf(')', start);
        if (end < 0)
            end = shown.size();
        m_editor->SendScintilla(QsciScintillaBase::SCI_CALLTIPSETHLT, static_cast<unsigned long>(start), end);
    }
}

void TScriptEditor::closeEvent(QCloseEvent *event)
{
    if (IsModified()) {
        switch (AskYesNoCancel(QStringLiteral("Save changes?"), QStringLiteral("Save current changes?"))) {
        case Answer::Yes:
            // A cancelled file dialog or a failed write keeps the window open, so the changes are
            // not lost.
            if (!Save()) {
                event->ignore();
                return;
            }
            break;
        case Answer::No:
            break;
        case Answer::Cancel:
            event->ignore();
            return;
        }
    }
    // Accepting also destroys the window, because of WA_DeleteOnClose. It is reached for an
    // unmodified text, after a successful save, or when the user chose to drop the changes.
    event->accept();
}

} // namespace kivo::script
