// Script timers and delayed sends, counted by the heartbeat.
#include "script/host/scripttimers.h"

#include "support/qtprinters.h"

#include <gtest/gtest.h>

namespace {

using kivo::script::ScriptTimers;
using kivo::script::timedMsgObj;

// Each entry is "tick:name" with ticks counted from 1, so a single list shows when a timer fired
// and, within one tick, in which order the heartbeat gave the names.
QStringList firedOver(ScriptTimers &timers, int ticks)
{
    QStringList out;
    for (int t = 1; t <= ticks; ++t) {
        for (const QString &name : timers.Heartbeat().timers)
            out.append(QString::number(t) + u':' + name);
    }
    return out;
}

TEST(ScriptTimers, IntervalsCountInWholeTicks)
{
    ScriptTimers timers;
    ASSERT_TRUE(timers.EnableTimer(QStringLiteral("slow"), 250)); // every 2 ticks
    ASSERT_TRUE(timers.EnableTimer(QStringLiteral("fast"), 50));  // every tick
    // Both timers are due on ticks 2 and 4, and slow comes first because it was enabled first.
    EXPECT_EQ(firedOver(timers, 4),
              (QStringList{QStringLiteral("1:fast"), QStringLiteral("2:slow"), QStringLiteral("2:fast"),
                           QStringLiteral("3:fast"), QStringLiteral("4:slow"), QStringLiteral("4:fast")}));
}

TEST(ScriptTimers, DisablingFindsTheFirstTimerOfTheName)
{
    ScriptTimers timers;
    timers.EnableTimer(QStringLiteral("t"), 100);
    timers.EnableTimer(QStringLiteral("t"), 100);
    // The capital T still matches, so names are compared without regard to case.
    EXPECT_TRUE(timers.DisableTimer(QStringLiteral("T")));
    EXPECT_TRUE(timers.DisableTimer(QStringLiteral("t"))); // the first again, already disabled
    // Both calls hit the first timer, so the second stays enabled and gives the single entry.
    EXPECT_EQ(firedOver(timers, 1), QStringList{QStringLiteral("1:t")});
    EXPECT_FALSE(timers.DisableTimer(QStringLiteral("other")));
}

TEST(ScriptTimers, FiftyTimersAtMost)
{
    ScriptTimers timers;
    for (int k = 0; k < ScriptTimers::TimerCount; ++k)
        ASSERT_TRUE(timers.EnableTimer(QString::number(k), 100));
    EXPECT_FALSE(timers.EnableTimer(QStringLiteral("one more"), 100));
    // Disabling frees the places: the same name that was refused a moment ago is accepted
    // afterwards.
    timers.DisableAll();
    EXPECT_TRUE(timers.EnableTimer(QStringLiteral("one more"), 100));
}

TEST(ScriptTimers, DueSendsLeaveOnePerTickInOrder)
{
    ScriptTimers timers;
    for (const char *text : {"a", "b", "c"})
        timers.AddTimedSend({kivo::SendKind::Raw, text, {}, 1, 1});
    timers.AddTimedSend({kivo::SendKind::Message, "zero", "#c", 0, 1}); // 0 seconds: the next tick
    QByteArrayList sent;
    for (int t = 0; t < 5; ++t) {
        if (auto send = timers.Heartbeat().send)
            sent.append(send->Content);
    }
    EXPECT_EQ(sent, (QByteArrayList{"a", "b", "c", "zero"}));
    EXPECT_TRUE(timers.TimedSends().isEmpty());
}

} // namespace
