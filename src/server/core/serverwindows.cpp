#include "server/core/serverwindows.h"

#include <algorithm>

namespace kivo::server {

ServerWindows::ServerWindows(TservWin::Environment environment) : m_env(std::move(environment))
{
    if (!m_env.Clock)
        m_env.Clock = eventLoopClock();
    m_reaper = m_env.Clock->createTimer(0, true, [this] { reap(); });
}

ServerWindows::~ServerWindows()
{
    m_reaper->stop();
    m_windows.clear();
}

TservWin &ServerWindows::spawn(const QString &host)
{
    auto window = std::make_unique<TservWin>(m_env, host);
    TservWin &ref = *window;
    ref.OnClosed = [this](TservWin &closed) {
        m_closed.push_back(&closed);
        m_reaper->start();
    };
    m_windows.push_back(std::move(window));
    return ref;
}

void ServerWindows::show(TservWin &window)
{
    window.services().windowOpened(window);
}

void ServerWindows::setServices(WindowServices *services)
{
    m_env.Services = services;
    for (const auto &w : m_windows)
        w->SetServices(services);
}

void ServerWindows::setPrompts(ServerPrompts *prompts)
{
    m_env.Prompts = prompts;
    for (const auto &w : m_windows)
        w->SetPrompts(prompts);
}

void ServerWindows::discard(TservWin &window)
{
    std::erase_if(m_windows, [&](const std::unique_ptr<TservWin> &w) { return w.get() == &window; });
}

void ServerWindows::reap()
{
    const std::vector<TservWin *> closed = std::exchange(m_closed, {});
    for (TservWin *window : closed) {
        window->services().windowClosing(*window);
        discard(*window);
    }
}

std::vector<TservWin *> ServerWindows::windows() const
{
    std::vector<TservWin *> list;
    for (const auto &w : m_windows) {
        if (std::find(m_closed.begin(), m_closed.end(), w.get()) == m_closed.end())
            list.push_back(w.get());
    }
    if (m_env.Windows) {
        const std::vector<ChildWindow *> &order = m_env.Windows->windows();
        const auto position = [&order](TservWin *w) {
            return std::find(order.begin(), order.end(), static_cast<ChildWindow *>(w)) - order.begin();
        };
        std::stable_sort(list.begin(), list.end(),
                         [&](TservWin *a, TservWin *b) { return position(a) < position(b); });
    }
    return list;
}

QStringList ServerWindows::sessionEntries() const
{
    QStringList entries;
    for (TservWin *w : windows())
        entries.append(w->SessionEntry());
    return entries;
}

} // namespace kivo::server
