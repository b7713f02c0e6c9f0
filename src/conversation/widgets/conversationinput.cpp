#include "conversation/widgets/conversationinput.h"

#include "conversation/core/conversationwindow.h"

#include <QKeyEvent>
#include <QTextBlock>

#include <array>

namespace kivo {

namespace {

struct KeyBinding
{
    int key;
    Qt::KeyboardModifiers modifiers; // exactly these (Shift and the keypad flag ignored)
    ConversationInput::Key meaning;
};

const std::array<KeyBinding, 10> kKeys = {{
    {Qt::Key_Return, Qt::NoModifier, ConversationInput::Key::Enter},
    {Qt::Key_Enter, Qt::NoModifier, ConversationInput::Key::Enter},
    {Qt::Key_Return, Qt::AltModifier, ConversationInput::Key::AltEnter},
    {Qt::Key_Enter, Qt::AltModifier, ConversationInput::Key::AltEnter},
    {Qt::Key_Up, Qt::NoModifier, ConversationInput::Key::Up},
    {Qt::Key_Down, Qt::NoModifier, ConversationInput::Key::Down},
    {Qt::Key_B, Qt::ControlModifier, ConversationInput::Key::Bold},
    {Qt::Key_K, Qt::ControlModifier, ConversationInput::Key::Color},
    {Qt::Key_I, Qt::ControlModifier, ConversationInput::Key::Italic},
    {Qt::Key_U, Qt::ControlModifier, ConversationInput::Key::Underline},
}};

// Lets keyPressEvent pass over a modifier pressed on its own; otherwise Ctrl+B would call
// OnOtherKey twice, once for Ctrl and once for B.
bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr;
}

} // namespace

ConversationInput::ConversationInput(ConversationWindow &window, QWidget *parent)
    : QPlainTextEdit(parent), m_window(&window)
{
    setObjectName(QStringLiteral("CMDInp"));
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // Keeps Tab coming to keyPressEvent instead of moving the focus to another widget.
    setTabChangesFocus(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    document()->setDocumentMargin(2);
    connect(this, &QPlainTextEdit::textChanged, this, &ConversationInput::mirrorToWindow);
    // Moving the caret without editing emits no textChanged, so Caret would go stale without this
    // second connection.
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &ConversationInput::mirrorToWindow);
    connect(&window, &ConversationWindow::inputChanged, this, &ConversationInput::ShowWindowInput);
    connect(&window, &ConversationWindow::inputFocusRequested, this,
            [this] { setFocus(Qt::OtherFocusReason); });
    ShowWindowInput();
}

ConversationInput::Key ConversationInput::KeyFor(int key, Qt::KeyboardModifiers modifiers)
{
    // Tab is settled before the table. With Ctrl or Alt held it finds no row there either and ends
    // as Key::None.
    if (key == Qt::Key_Tab && !(modifiers & (Qt::ControlModifier | Qt::AltModifier)))
        return Key::Tab;
    Qt::KeyboardModifiers mods = modifiers & ~Qt::KeypadModifier;
    // Shift is dropped for Enter alone: Shift+Return matches the plain Return row, while
    // Ctrl+Shift+B keeps its Shift, matches no row and is left to the editor.
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        mods &= ~Qt::ShiftModifier;
    for (const KeyBinding &b : kKeys) {
        if (b.key == key && b.modifiers == mods)
            return b.meaning;
    }
    return Key::None;
}

void ConversationInput::ApplyFont(const QFont &font)
{
    setFont(font);
    document()->setDefaultFont(font);
    // The extra 4 pixels equal the document margin of 2 above and 2 below the line; a text height
    // of 16 gives a height of 20.
    setFixedHeight(QFontMetrics(font).size(Qt::TextSingleLine, QStringLiteral("|")).height() + 4);
}

void ConversationInput::SetColors(const QColor &background, const QColor &text)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, background);
    p.setColor(QPalette::Text, text);
    setPalette(p);
}

void ConversationInput::ShowWindowInput()
{
    if (!m_window)
        return;
    const InputLine &in = m_window->CMDInp;
    // setPlainText emits signals while the caret is at 0. Without this flag mirrorToWindow would
    // write that 0 into CMDInp, and since "in" is a reference, the caret wanted below would be
    // lost.
    m_showing = true;
    // Setting equal text again would clear the undo history for nothing.
    if (toPlainText() != in.Text)
        setPlainText(in.Text);
    QTextCursor cursor = textCursor();
    // characterCount includes the closing paragraph mark: "abc" counts 4, so the caret is held
    // within 0 to 3.
    cursor.setPosition(qBound(0, in.Caret, document()->characterCount() - 1));
    setTextCursor(cursor);
    m_showing = false;
}

void ConversationInput::mirrorToWindow()
{
    if (m_showing || !m_window)
        return;
    m_window->CMDInp.Text = toPlainText();
    m_window->CMDInp.Caret = textCursor().position();
}

void ConversationInput::keyPressEvent(QKeyEvent *event)
{
    if (!m_window) {
        event->ignore();
        return;
    }
    mirrorToWindow();
    const Key meaning = KeyFor(event->key(), event->modifiers());
    if (meaning != Key::Tab && OnOtherKey && !isModifierKey(event->key()))
        OnOtherKey();
    ConversationWindow &w = *m_window;
    switch (meaning) {
    case Key::Enter:
        w.enterPressed();
        break;
    case Key::AltEnter:
        if (OnAltEnter)
            OnAltEnter();
        else
            w.enterPressed();
        break;
    case Key::Tab:
        if (!OnTab) {
            QPlainTextEdit::keyPressEvent(event);
            return;
        }
        OnTab();
        break;
    case Key::Up:
        w.upPressed();
        break;
    case Key::Down:
        w.downPressed();
        break;
    case Key::Bold:
        w.insertCode(0x02);
        break;
    case Key::Color:
        w.insertCode(0x03);
        break;
    case Key::Italic:
        w.insertCode(0x16);
        break;
    case Key::Underline:
        w.insertCode(0x1F);
        break;
    case Key::None:
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    event->accept();
}

} // namespace kivo
