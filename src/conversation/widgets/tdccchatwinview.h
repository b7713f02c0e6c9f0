#pragma once

#include "dcc/core/tdccchatwin.h"

#include <QPointer>
#include <QWidget>

class QLineEdit;

namespace kivo {

class ConversationFrame;

// The view of a DCC chat window: the conversation text filling it (`IRCChat`, whose text box
// the window's conversation view writes into while this view lives) and the one-line input
// below it (`CMDInp`, in the scheme's cEditBack and cEdit colours). Enter goes to the window;
// releasing the left button over the text copies the selection.
//
// The window must outlive the view; should it go first anyway, the view stops taking input.
class TDCCChatWinView : public QWidget
{
    Q_OBJECT
public:
    explicit TDCCChatWinView(dcc::TDCCChatWin &window, QWidget *parent = nullptr);
    // Hands the text box back to the window (its lines stay with the window).
    ~TDCCChatWinView() override;

    dcc::TDCCChatWin *Window() const { return m_window; }
    ConversationFrame *Frame() const { return m_chat; }
    QLineEdit *Input() const { return m_input; }

    // The settings or the colour scheme changed: fonts and colours again; the lines stay.
    void ApplySettings();

private:
    void enter();

    QPointer<dcc::TDCCChatWin> m_window;
    ConversationFrame *m_chat = nullptr;
    QLineEdit *m_input = nullptr;
};

} // namespace kivo
