#include "conversation/widgets/tquerywinview.h"

#include "conversation/widgets/conversationinput.h"
#include "textview/widgets/conversationframe.h"

#include <QVBoxLayout>

namespace kivo {

TQueryWinView::TQueryWinView(TQueryWin &window, QWidget *parent) : ConversationPane(window, parent)
{
    setObjectName(QStringLiteral("TQueryWin"));
    setProperty("languageData", true); // the caption names the connection or conversation
    m_chat->setObjectName(QStringLiteral("IRCChat"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_chat, 1);
    layout->addWidget(m_input);
}

TQueryWin *TQueryWinView::Window() const
{
    // The constructor takes only a TQueryWin for the base class, which is what this unchecked
    // downcast relies on.
    return static_cast<TQueryWin *>(m_window.data());
}

} // namespace kivo
