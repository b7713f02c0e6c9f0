#include "server/core/channellists.h"

#include "base/childwindow.h"

namespace kivo::server {

ChannelLists::ChannelLists(WindowRegistry *windows) : m_windows(windows) {}

ChannelLists::~ChannelLists()
{
    for (const std::unique_ptr<TListWin> &list : m_lists) {
        if (m_windows && m_windows->contains(list.get()))
            m_windows->remove(list.get());
    }
}

TListWin &ChannelLists::Open(ServerLink &server, const QString &caption, QList<ChannelListRow> rows)
{
    m_lists.push_back(std::make_unique<TListWin>(server, caption, std::move(rows)));
    TListWin &list = *m_lists.back();
    list.OnCloseRequested = [this](TListWin &l) { Close(l); };
    if (m_windows)
        m_windows->add(&list);
    return list;
}

void ChannelLists::CloseFor(const ServerLink &server)
{
    for (TListWin *list : Lists()) {
        if (&list->ServerWindow() == &server)
            Close(*list);
    }
}

void ChannelLists::Close(TListWin &list)
{
    const auto it = std::find_if(m_lists.begin(), m_lists.end(),
                                 [&list](const std::unique_ptr<TListWin> &l) { return l.get() == &list; });
    if (it == m_lists.end())
        return;
    TListWin *closing = it->release();
    m_lists.erase(it);
    closing->OnCloseRequested = nullptr;
    if (m_windows && m_windows->contains(closing))
        m_windows->remove(closing);
    closing->deleteLater();
}

std::vector<TListWin *> ChannelLists::Lists() const
{
    std::vector<TListWin *> lists;
    for (const std::unique_ptr<TListWin> &list : m_lists)
        lists.push_back(list.get());
    return lists;
}

} // namespace kivo::server
