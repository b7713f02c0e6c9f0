#include "server/support/manualclock.h"

#include <QByteArray>

#include <algorithm>

namespace kivo::test {

class ManualClock::Timer : public kivo::server::ServerTimer
{
public:
    Timer(ManualClock &clock, int interval, bool singleShot, std::function<void()> onTimeout)
        : clock(&clock), intervalMs(interval), single(singleShot), handler(std::move(onTimeout))
    {
        clock.m_timers.push_back(this);
    }
    ~Timer() override
    {
        if (clock)
            std::erase(clock->m_timers, this);
    }
    void start() override
    {
        active = true;
        due = clock ? clock->m_now + intervalMs : 0;
        sequence = clock ? ++clock->m_sequence : 0;
    }
    void stop() override { active = false; }
    bool isActive() const override { return active; }
    int interval() const override { return intervalMs; }
    void setInterval(int ms) override { intervalMs = ms; }

    ManualClock *clock;
    int intervalMs;
    bool single;
    std::function<void()> handler;
    bool active = false;
    qint64 due = 0;
    quint64 sequence = 0;
};

ManualClock::~ManualClock()
{
    for (Timer *t : m_timers)
        t->clock = nullptr;
}

std::unique_ptr<kivo::server::ServerTimer> ManualClock::createTimer(int intervalMs, bool singleShot,
                                                                    std::function<void()> onTimeout)
{
    return std::make_unique<Timer>(*this, intervalMs, singleShot, std::move(onTimeout));
}

void ManualClock::advance(qint64 ms)
{
    const qint64 end = m_now + ms;
    for (;;) {
        Timer *next = nullptr;
        for (Timer *t : m_timers) {
            if (t->active && t->due <= end &&
                (!next || t->due < next->due || (t->due == next->due && t->sequence < next->sequence)))
                next = t;
        }
        if (!next)
            break;
        m_now = std::max(m_now, next->due);
        if (next->single || next->intervalMs <= 0) {
            next->active = false;
        } else {
            next->due += next->intervalMs;
            next->sequence = ++m_sequence;
        }
        const std::function<void()> handler = next->handler; // the timer may go in the handler
        handler();
    }
    m_now = end;
}

QByteArray ManualClock::describe() const
{
    QByteArray out = "clock at " + QByteArray::number(m_now) + " ms; active timers:";
    for (const Timer *t : m_timers) {
        if (t->active)
            out += ' ' + QByteArray::number(t->intervalMs) + "ms@" + QByteArray::number(t->due);
    }
    return out;
}

} // namespace kivo::test
