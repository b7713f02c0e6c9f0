#pragma once

#include "server/core/tlistwin.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace kivo {
class ServerLink;
class WindowRegistry;
} // namespace kivo

namespace kivo::server {

// The open channel list windows of every server window: what the server windows' prompts
// need for OpenChannelList and CloseChannelLists. Each list is registered with the main
// window's registry (its view is made there) while it is open. User-interface thread only.
class ChannelLists
{
public:
    explicit ChannelLists(WindowRegistry *windows = nullptr);
    ~ChannelLists();
    ChannelLists(const ChannelLists &) = delete;
    ChannelLists &operator=(const ChannelLists &) = delete;

    // A new list window for a finished listing of `server`.
    TListWin &Open(ServerLink &server, const QString &caption, QList<ChannelListRow> rows);
    // Closes the lists of `server`; those of other servers stay.
    void CloseFor(const ServerLink &server);
    // Closes one list: it leaves the registry now and is destroyed from the event loop, so
    // this may be called from inside the list's own calls.
    void Close(TListWin &list);

    std::vector<TListWin *> Lists() const;

private:
    WindowRegistry *m_windows;
    std::vector<std::unique_ptr<TListWin>> m_lists;
};

} // namespace kivo::server
