#pragma once

#include "server/core/tservwin.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace kivo::server {

// The main window's server windows: each made from one shared environment, destroyed from the
// event loop once it has closed (never from inside one of its own calls). User-interface
// thread only.
class ServerWindows
{
public:
    explicit ServerWindows(TservWin::Environment environment);
    ~ServerWindows();
    ServerWindows(const ServerWindows &) = delete;
    ServerWindows &operator=(const ServerWindows &) = delete;

    const TservWin::Environment &environment() const { return m_env; }
    TservWin::Environment &Environment() { return m_env; }
    // The services and the prompts of new windows and of every open one (closed ones waiting to
    // be destroyed too); null: the defaults.
    void setServices(WindowServices *services);
    void setPrompts(ServerPrompts *prompts);

    // A new server window for `host` (registered, not shown yet).
    TservWin &spawn(const QString &host);
    // Shows a new window (its view is made) before it connects.
    void show(TservWin &window);
    // Destroys a window that was never shown (an invalid port).
    void discard(TservWin &window);

    // The open server windows in the main window's child order (creation order without a
    // window registry).
    std::vector<TservWin *> windows() const;
    // The stored-session entries of the open windows, in that order.
    QStringList sessionEntries() const;

private:
    void reap();

    TservWin::Environment m_env;
    std::vector<std::unique_ptr<TservWin>> m_windows;
    std::vector<TservWin *> m_closed;
    std::unique_ptr<ServerTimer> m_reaper;
};

} // namespace kivo::server
