/*
 * Counts named script timers and delayed sends in heartbeats: EnableTimer takes a free slot or
 * fails, and Heartbeat gives the caller the timer names that are due and at most one send.
 */
#include "script/host/scripttimers.h"

namespace kivo::script {

bool ScriptTimers::EnableTimer(const QString &name, int msec)
{
    for (timerobj &timer : m_timers) {
        if (timer.Enabled)
            continue;
        timer.Enabled = true;
        // Rounds down to whole heartbeats; anything shorter than one gives 0 and fires on every
        // beat.
        timer.Interval = msec / HeartbeatMs;
        timer.Count = 0;
        timer.Name = name;
        return true;
    }
    return false;
}

bool ScriptTimers::DisableTimer(const QString &name)
{
    for (timerobj &timer : m_timers) {
        if (timer.Name.compare(name, Qt::CaseInsensitive) == 0 && !timer.Name.isNull()) {
            timer.Enabled = false;
            return true;
        }
    }
    return false;
}

void ScriptTimers::DisableAll()
{
    for (timerobj &timer : m_timers)
        timer.Enabled = false;
}

ScriptTimers::Fired ScriptTimers::Heartbeat()
{
    Fired fired;
    for (timerobj &timer : m_timers) {
        if (!timer.Enabled)
            continue;
        // With an Interval of 3 the name is reported on beats 3, 6 and 9.
        if (++timer.Count >= timer.Interval) {
            timer.Count = 0;
            fired.timers.append(timer.Name);
        }
    }
    for (qsizetype k = 0; k < m_sends.size(); ++k) {
        if (--m_sends[k].Ticks <= 0) {
            fired.send = m_sends.takeAt(k);
            break;
        }
    }
    return fired;
}

} // namespace kivo::script
