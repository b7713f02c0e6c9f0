/*
 * Compares the time between timer ticks with the interval and records each new maximum.
 */
#include "app/core/timerlatenessprobe.h"

#include "base/atomicfile.h"

namespace kivo {

TimerLatenessProbe::TimerLatenessProbe(QString file, QObject *parent)
    : QObject(parent), m_file(std::move(file))
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &TimerLatenessProbe::tick);
    m_clock.start();
    m_timer.start();
}

void TimerLatenessProbe::tick()
{
    const qint64 now = m_clock.elapsed();
    // Ticks at 100 and 135 ms give 35 - 10 = 25; an early tick counts as 0.
    const qint64 lateness = qMax<qint64>(0, now - m_last - kIntervalMs);
    m_last = now;
    // The worst starts at -1, so even a punctual first tick writes the file.
    if (lateness <= m_worst)
        return;
    m_worst = lateness;
    writeFileAtomically(m_file, QByteArray(QByteArray::number(m_worst) + '\n'));
}

} // namespace kivo
