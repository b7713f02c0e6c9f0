#pragma once

#include <functional>
#include <memory>

namespace kivo::server {

// One timer of a server window. start() (re)starts it with its interval from now; a single
// shot timer stops after firing once.
class ServerTimer
{
public:
    virtual ~ServerTimer();
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual int interval() const = 0;
    // The interval of the next start(); set while the timer is stopped.
    virtual void setInterval(int intervalMs) = 0;
};

// Where the server windows get their timers from. The application uses the event loop's
// timers; tests use a clock they advance by hand, so nothing waits on real time.
// User-interface thread only.
class ServerClock
{
public:
    virtual ~ServerClock();
    // A stopped timer; `onTimeout` runs on every expiry. The timer must not outlive the clock.
    virtual std::unique_ptr<ServerTimer> createTimer(int intervalMs, bool singleShot,
                                                     std::function<void()> onTimeout) = 0;
};

// The event loop's clock (QTimer).
std::shared_ptr<ServerClock> eventLoopClock();

} // namespace kivo::server
