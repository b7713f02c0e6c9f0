#include "server/widgets/serverinput.h"

#include "server/core/tservwin.h"

#include <QKeyEvent>

#include <array>

namespace kivo::server {

namespace {

enum class Key { Enter, Up, Down, Bold, Color, Italic, Underline, None };

struct KeyBinding
{
    int key;
    Qt::KeyboardModifiers modifiers; // exactly these (Shift and the keypad flag ignored)
    Key meaning;
};

const std::array<KeyBinding, 8> kKeys = {{
    {Qt::Key_Return, Qt::NoModifier, Key::Enter},
    {Qt::Key_Enter, Qt::NoModifier, Key::Enter},
    {Qt::Key_Up, Qt::NoModifier, Key::Up},
    {Qt::Key_Down, Qt::NoModifier, Key::Down},
    {Qt::Key_B, Qt::ControlModifier, Key::Bold},
    {Qt::Key_K, Qt::ControlModifier, Key::Color},
    {Qt::Key_I, Qt::ControlModifier, Key::Italic},
    {Qt::Key_U, Qt::ControlModifier, Key::Underline},
}};

Key keyFor(int key, Qt::KeyboardModifiers modifiers)
{
    Qt::KeyboardModifiers mods = modifiers & ~Qt::KeypadModifier;
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        mods &= ~Qt::ShiftModifier;
    for (const KeyBinding &b : kKeys) {
        if (b.key == key && b.modifiers == mods)
            return b.meaning;
    }
    return Key::None;
}

} // namespace

ServerInput::ServerInput(TservWin &window, QWidget *parent) : QLineEdit(parent), m_window(&window)
{
    setObjectName(QStringLiteral("CMDInp"));
    setFrame(false);
}

void ServerInput::show(const QString &text)
{
    setText(text);
    end(false);
}

void ServerInput::keyPressEvent(QKeyEvent *event)
{
    if (!m_window) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    switch (keyFor(event->key(), event->modifiers())) {
    case Key::Enter:
        show(m_window->InputEnter(text()));
        break;
    case Key::Up:
        if (const std::optional<QString> line = m_window->HistoryUp())
            show(*line);
        break;
    case Key::Down:
        show(m_window->HistoryDown());
        break;
    case Key::Bold:
        insert(QString(QChar(0x02)));
        break;
    case Key::Color:
        insert(QString(QChar(0x03)));
        break;
    case Key::Italic:
        insert(QString(QChar(0x16)));
        break;
    case Key::Underline:
        insert(QString(QChar(0x1F)));
        break;
    case Key::None:
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
}

} // namespace kivo::server
