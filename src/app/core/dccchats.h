#pragma once

#include "dcc/core/tdccchatwin.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace kivo {

class TMainForm;

// The DCC chat windows of the main window: made for an accepted chat offer (the window
// connects to the peer) or for a peer that connected through the DCC server for this client's
// offer (the window takes the connection over). Each is registered with the main window, so
// it gets its view and its window-list node "DCC Chat: " + nick under "Miscellaneous windows";
// a window that closes is taken out of the registry and deleted on the next turn of the event
// loop. User-interface thread only.
class DccChats
{
public:
    explicit DccChats(TMainForm &form);
    ~DccChats();
    DccChats(const DccChats &) = delete;
    DccChats &operator=(const DccChats &) = delete;

    // Outgoing: a window with `ownNick` that connects to host:port (it closes itself when
    // the connect fails).
    dcc::TDCCChatWin *Open(const QByteArray &ownNick, const QByteArray &nick, const QString &host,
                           quint16 port);
    // Incoming: the DCC server's connection for this client's offer. `sessionEnded` runs once
    // when the chat ends (the DCC server's row and its console line).
    dcc::TDCCChatWin *Attach(const QByteArray &ownNick, const QByteArray &nick, int fd,
                             std::function<void()> sessionEnded);

    std::vector<dcc::TDCCChatWin *> Windows() const;

private:
    std::unique_ptr<dcc::TDCCChatWin> make(const QByteArray &ownNick);
    dcc::TDCCChatWin *show(std::unique_ptr<dcc::TDCCChatWin> window);
    void close(dcc::TDCCChatWin *window);

    TMainForm &m_form;
    std::vector<std::unique_ptr<dcc::TDCCChatWin>> m_windows;
};

} // namespace kivo
