#pragma once

#include "base/sendkind.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace kivo::script {

// One script timer ("onTimer_" + Name fires every Interval heartbeat ticks of 100 ms).
struct timerobj
{
    QString Name;
    int Interval = 0; // heartbeat ticks
    int Count = 0;    // ticks since it last fired
    bool Enabled = false;
};

// One delayed send of a script.
struct timedMsgObj
{
    SendKind Kind = SendKind::Raw;
    QByteArray Content;
    QByteArray Target; // empty for a raw line
    int Ticks = 0;     // heartbeat ticks still to wait
    qint32 Window = 0; // the server window's handle, checked when the send fires
};

// The script timers and delayed sends, counted down by the host's heartbeat. Plain state: the
// heartbeat says what fires, the host raises and sends it. User-interface thread only.
class ScriptTimers
{
public:
    static constexpr int TimerCount = 50;
    static constexpr int HeartbeatMs = 100;

    // The first free timer takes the name; false when all 50 are enabled. An already running
    // name gets a second timer.
    bool EnableTimer(const QString &name, int msec);
    // Disables the first timer of that name (letter case ignored), enabled or not; false when
    // no timer has the name.
    bool DisableTimer(const QString &name);
    void DisableAll();

    void AddTimedSend(const timedMsgObj &send) { m_sends.append(send); }
    const QList<timedMsgObj> &TimedSends() const { return m_sends; }

    struct Fired
    {
        QStringList timers;              // names, in timer number order
        std::optional<timedMsgObj> send; // at most one delayed send per tick
    };
    // One heartbeat tick: every enabled timer counts; the delayed sends count down from the
    // first, and the first that falls due is taken out and ends the walk (the entries after it
    // are not counted down in this tick).
    Fired Heartbeat();

    const std::array<timerobj, TimerCount> &Timers() const { return m_timers; }

private:
    std::array<timerobj, TimerCount> m_timers;
    QList<timedMsgObj> m_sends;
};

} // namespace kivo::script
