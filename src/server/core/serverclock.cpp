#include "server/core/serverclock.h"

#include <QTimer>

namespace kivo::server {

ServerTimer::~ServerTimer() = default;
ServerClock::~ServerClock() = default;

namespace {

class QtTimer : public ServerTimer
{
public:
    QtTimer(int intervalMs, bool singleShot, std::function<void()> onTimeout)
    {
        m_timer.setInterval(intervalMs);
        m_timer.setSingleShot(singleShot);
        m_timer.callOnTimeout(std::move(onTimeout));
    }
    void start() override { m_timer.start(); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }
    int interval() const override { return m_timer.interval(); }
    void setInterval(int intervalMs) override { m_timer.setInterval(intervalMs); }

private:
    QTimer m_timer;
};

class QtClock : public ServerClock
{
public:
    std::unique_ptr<ServerTimer> createTimer(int intervalMs, bool singleShot,
                                             std::function<void()> onTimeout) override
    {
        return std::make_unique<QtTimer>(intervalMs, singleShot, std::move(onTimeout));
    }
};

} // namespace

std::shared_ptr<ServerClock> eventLoopClock()
{
    return std::make_shared<QtClock>();
}

} // namespace kivo::server
