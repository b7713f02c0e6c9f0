#pragma once

#include "server/core/serverclock.h"

#include <QtGlobal>

#include <vector>

namespace kivo::test {

// A clock for server windows that moves only when the test says so: advance() fires every
// timer that falls due, in the order of their due times, with the clock set to that time.
class ManualClock : public kivo::server::ServerClock
{
public:
    ~ManualClock() override;

    std::unique_ptr<kivo::server::ServerTimer> createTimer(int intervalMs, bool singleShot,
                                                           std::function<void()> onTimeout) override;

    qint64 now() const { return m_now; }
    // Moves the clock `ms` forward, firing what falls due on the way (also timers started by
    // a handler, when they fall due before the end).
    void advance(qint64 ms);
    // Fires what is due now (zero-interval timers).
    void runDue() { advance(0); }
    // Active timers and their intervals, for failure messages.
    QByteArray describe() const;

private:
    class Timer;
    friend class Timer;
    std::vector<Timer *> m_timers;
    qint64 m_now = 0;
    quint64 m_sequence = 0;
};

} // namespace kivo::test
