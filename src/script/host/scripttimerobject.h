#pragma once

#include "script/engine/scriptengine.h"

#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <memory>

namespace kivo::script {

class ScriptHost;

// TTimer: a timer a script made, driven by a Qt timer on the user-interface thread. It runs while
// Enabled is on, Interval is above 0 and an OnTimer handler is assigned, and calls the handler
// with the timer as Sender every Interval ms. The Qt timer belongs to the script that made it:
// when another script is loaded the timer is destroyed at its next tick, and every later use of
// the script object writes "[Execute Error]: KSI: TTimer.<Member> invoked @ destroyed timer"
// and gives an empty or zero result. User-interface thread only.
class ScriptTimerObject : public NativeObject, public std::enable_shared_from_this<ScriptTimerObject>
{
public:
    explicit ScriptTimerObject(ScriptHost &host);
    ~ScriptTimerObject() override;

    // The Qt timer, or null after the error line.
    QTimer *Live(const char *member) const;
    QTimer *Timer() const { return m_timer.data(); }

    int Interval = 1000;
    bool Enabled = true;
    void SetHandler(const Variant &handler);
    Variant Handler() const { return m_handler; }
    // Starts or stops the Qt timer after a change.
    void Apply();

    static void Register(ScriptHost &host, Engine &engine);

private:
    void tick();

    ScriptHost &m_host;
    QPointer<QTimer> m_timer;
    Variant m_handler;
    std::uint64_t m_generation = 0;
};

} // namespace kivo::script
