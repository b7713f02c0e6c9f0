/*
 * Gives scripts a TTimer object backed by a QTimer. Property setters change the fields and then
 * call Apply, the one place that starts or stops the Qt timer; each timeout lands in tick, which
 * calls the script's handler. The compile generation ties a timer to its script: tick compares it
 * with the host's and retires the timer when they differ. Objects must be owned by a shared_ptr,
 * as the registered constructor arranges, because tick calls shared_from_this.
 */
#include "script/host/scripttimerobject.h"

#include "script/host/scripthost.h"

#include <algorithm>
#include <limits>

namespace kivo::script {

namespace {

// The timer a TTimer member was called on, when it is still there; null after the error line.
// A script may hard-cast any object to TTimer: anything else is refused too.
ScriptTimerObject *live(NativeObject *o, ScriptHost &host, const char *member)
{
    // The cast gives null for a null object as well as for one of another class.
    auto *t = dynamic_cast<ScriptTimerObject *>(o);
    if (!t) {
        host.ExecuteError(QStringLiteral("TTimer.") + QLatin1String(member) +
                          QStringLiteral(" invoked @ an object that is no timer"));
        return nullptr;
    }
    return t->Live(member) ? t : nullptr;
}

} // namespace

ScriptTimerObject::ScriptTimerObject(ScriptHost &host)
    : m_host(host), m_timer(new QTimer), m_generation(host.CompileGeneration())
{
    // The timer is also the context object, so the connection and its captured this end when the
    // timer is deleted.
    QObject::connect(m_timer.data(), &QTimer::timeout, m_timer.data(), [this] { tick(); });
}

ScriptTimerObject::~ScriptTimerObject()
{
    // The QPointer is null if tick already had the timer deleted, and deleting null does nothing.
    delete m_timer.data();
}

QTimer *ScriptTimerObject::Live(const char *member) const
{
    if (!m_timer)
        m_host.ExecuteError(QStringLiteral("TTimer.") + QLatin1String(member) +
                            QStringLiteral(" invoked @ destroyed timer"));
    return m_timer.data();
}

void ScriptTimerObject::SetHandler(const Variant &handler)
{
    // Any value that is not callable clears the handler, and the Apply that follows in the OnTimer
    // setter then stops the timer.
    m_handler = handler.kind() == Variant::Kind::Callable ? handler : Variant();
    // The timer now counts as belonging to the script that set the handler.
    m_generation = m_host.CompileGeneration();
}

void ScriptTimerObject::Apply()
{
    QTimer *timer = m_timer.data();
    if (!timer)
        return;
    // Enabled starts on and Interval at 1000, so assigning OnTimer alone sets it running. start on
    // a running timer begins the wait again: a change 900 ms into a 1000 ms interval puts the next
    // tick 1000 ms after the change.
    if (Enabled && Interval > 0 && m_handler.kind() == Variant::Kind::Callable)
        timer->start(Interval);
    else
        timer->stop();
}

void ScriptTimerObject::tick()
{
    if (m_generation != m_host.CompileGeneration()) {
        // The script that made the timer is gone.
        m_timer->stop();
        // This runs inside the timer's own signal, so deletion waits for the event loop. The
        // QPointer then turns null, which is what Live reports.
        m_timer->deleteLater();
        return;
    }
    ScriptHost::GateHold hold(m_host); // held until the copies below are gone
    // The handler may free or reassign the timer: keep this object alive for the call.
    const std::shared_ptr<ScriptTimerObject> keep = shared_from_this();
    // A copy, so the callable survives if the handler assigns OnTimer during the call.
    const Variant fn = m_handler;
    if (fn.kind() == Variant::Kind::Callable)
        m_host.CallHandler(QStringLiteral("TTimer.OnTimer"), fn.toCallable(), m_generation,
                           {Variant(std::static_pointer_cast<NativeObject>(keep))});
}

void ScriptTimerObject::Register(ScriptHost &host, Engine &engine)
{
    NativeClass &cls = engine.registerClass("TTimer", "TObject");
    cls.constructor("constructor Create(AOwner: TObject);", [&host](NativeArgs &) {
        return std::static_pointer_cast<NativeObject>(std::make_shared<ScriptTimerObject>(host));
    });
    cls.property(
        "property Interval: Cardinal;",
        [&host](NativeObject *o, NativeArgs &) {
            ScriptTimerObject *t = live(o, host, "Interval");
            return Variant(static_cast<std::int64_t>(t ? t->Interval : 0));
        },
        [&host](NativeObject *o, NativeArgs &, const Variant &v) {
            if (ScriptTimerObject *t = live(o, host, "Interval")) {
                // Out-of-range values are pinned to what an int holds: -5 becomes 0, which stops
                // the timer, and 3000000000 becomes 2147483647.
                t->Interval = static_cast<int>(
                    std::clamp<std::int64_t>(v.toInt(), 0, std::numeric_limits<std::int32_t>::max()));
                t->Apply();
            }
        });
    cls.property(
        "property Enabled: Boolean;",
        [&host](NativeObject *o, NativeArgs &) {
            ScriptTimerObject *t = live(o, host, "Enabled");
            return Variant(t && t->Enabled);
        },
        [&host](NativeObject *o, NativeArgs &, const Variant &v) {
            if (ScriptTimerObject *t = live(o, host, "Enabled")) {
                t->Enabled = v.toBool();
                t->Apply();
            }
        });
    cls.property(
        "property OnTimer: TNotifyEvent;",
        [&host](NativeObject *o, NativeArgs &) {
            ScriptTimerObject *t = live(o, host, "OnTimer");
            return t ? t->Handler() : Variant();
        },
        [&host](NativeObject *o, NativeArgs &, const Variant &v) {
            if (ScriptTimerObject *t = live(o, host, "OnTimer")) {
                t->SetHandler(v);
                t->Apply();
            }
        });
}

} // namespace kivo::script
