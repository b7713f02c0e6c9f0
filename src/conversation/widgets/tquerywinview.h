#pragma once

#include "conversation/core/tquerywin.h"
#include "conversation/widgets/conversationpane.h"

namespace kivo {

// The view of a query window: the conversation text filling it and the input line at the
// bottom. Enter, Up, Down and Ctrl+B/K/I/U go to the window; Tab types a tab and Alt+Enter
// is Enter. Releasing the left button over the text copies the selection.
class TQueryWinView : public ConversationPane
{
    Q_OBJECT
public:
    explicit TQueryWinView(TQueryWin &window, QWidget *parent = nullptr);

    TQueryWin *Window() const;
};

} // namespace kivo
