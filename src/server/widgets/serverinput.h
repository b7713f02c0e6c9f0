#pragma once

#include <QLineEdit>

namespace kivo::server {

class TservWin;

// The server window's input line (`CMDInp`): Enter hands the line to the window's typed-command
// entry, Up and Down walk its history, Ctrl+B/K/I/U insert the formatting codes 0x02, 0x03,
// 0x16 and 0x1F at the caret. Everything else is ordinary editing.
//
// The window must outlive the input, or Detach() must be called before it goes.
class ServerInput : public QLineEdit
{
    Q_OBJECT
public:
    explicit ServerInput(TservWin &window, QWidget *parent = nullptr);

    // The window is going: keys are no longer forwarded.
    void Detach() { m_window = nullptr; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void show(const QString &text);

    TservWin *m_window;
};

} // namespace kivo::server
