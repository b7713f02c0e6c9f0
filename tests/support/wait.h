#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <functional>

namespace kivo::test {

// Runs the event loop until `done` holds or `timeoutMs` passes; returns whether it held.
// This is the one way tests wait: never a fixed sleep.
inline bool waitUntil(const std::function<bool()> &done, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!done())
            QThread::msleep(1);
    }
    return true;
}

} // namespace kivo::test

// Polls `cond` with the event loop running; fails the test when it does not come true.
#define KIVO_TRY_VERIFY(cond) ASSERT_TRUE(::kivo::test::waitUntil([&] { return bool(cond); })) << #cond
#define KIVO_TRY_COMPARE(a, b)                                                                               \
    do {                                                                                                     \
        ::kivo::test::waitUntil([&] { return (a) == (b); });                                                 \
        ASSERT_EQ(a, b);                                                                                     \
    } while (0)
