#pragma once

#include "base/commandhistory.h"

#include <QLineEdit>

#include <functional>

namespace kivo {

// A one-line command input over a history: Enter hands a non-empty line to OnEnter (which
// puts it into the history and runs it) and clears the input; Up and Down walk the history.
class CommandLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit CommandLineEdit(CommandHistory &history, QWidget *parent = nullptr);

    std::function<void(const QString &line)> OnEnter;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    CommandHistory &m_history;
};

} // namespace kivo
