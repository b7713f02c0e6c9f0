/*
 * Gives Enter, Up and Down their command history meaning and leaves other keys to QLineEdit.
 */
#include "app/widgets/commandlineedit.h"

#include <QKeyEvent>

namespace kivo {

CommandLineEdit::CommandLineEdit(CommandHistory &history, QWidget *parent)
    : QLineEdit(parent), m_history(history)
{}

void CommandLineEdit::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        const QString line = text();
        if (line.isEmpty())
            break;
        // The callback gets its own copy of the text, and the input is cleared after it returns.
        if (OnEnter)
            OnEnter(line);
        clear();
        return;
    }
    case Qt::Key_Up:
        // Without an entry the typed text stays.
        if (const auto entry = m_history.Up())
            setText(*entry);
        return;
    case Qt::Key_Down:
        setText(m_history.Down());
        return;
    default:
        break;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace kivo
