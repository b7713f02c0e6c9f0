#pragma once

#include "script/engine/scriptengine.h"

#include <QSocketNotifier>
#include <QString>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kivo::script {

// The script call thread of the threaded mode: one worker that runs queued script calls one at a
// time, in the order they were queued, each while holding the one-at-a-time gate
// (ScriptThreadBusy). Synchronous calls on the user-interface thread take the same gate, so a
// script never runs on two threads at once.
//
// Whatever a threaded call needs of the client runs on the user-interface thread: the worker
// hands it over (HandOver) and waits. The user-interface thread carries out hand-overs from its
// event loop and also while it waits for the gate, so a thread waiting on a hand-over never
// deadlocks with the user-interface thread waiting on the gate.
//
// Made, used and destroyed on the user-interface thread, except HandOver (worker only) and the
// runner (runs on the worker).
class TScriptEngineThread
{
public:
    struct Job
    {
        QString name;
        std::vector<Variant> arguments;
    };
    // Runs one job on the worker, holding the gate.
    using Runner = std::function<void(Job &job)>;

    explicit TScriptEngineThread(Runner runner);
    // Drops the queued jobs and waits for the running one, carrying out its hand-overs.
    ~TScriptEngineThread();
    TScriptEngineThread(const TScriptEngineThread &) = delete;
    TScriptEngineThread &operator=(const TScriptEngineThread &) = delete;

    // ---- user-interface thread ----
    // Drops the queued jobs, waits for the running one (carrying out its hand-overs) and ends
    // the worker; later jobs are ignored.
    void Stop();
    void Queue(Job job);
    // Forgets the jobs that have not started; returns how many.
    int DropQueued();
    // Nothing queued and no job running.
    bool Idle() const;
    // Takes the gate, waiting (and carrying out hand-overs) while a threaded call holds it.
    void AcquireGate();
    // Takes the gate when it is free.
    bool TryAcquireGate();
    void ReleaseGate();
    // One call holds the gate: a threaded one, or a synchronous one on the user-interface thread.
    bool ScriptThreadBusy() const;
    // A hand-over's work is running here (anything it calls is nested into the threaded call).
    bool InHandOver() const { return m_handOverDepth > 0; }
    // Carries out a hand-over that is waiting (the event loop does this by itself).
    void RunHandOvers();

    // ---- worker ----
    // Runs work on the user-interface thread and returns when it has run; rethrows what it threw.
    // On the user-interface thread itself (a nested call) it runs at once.
    void HandOver(const std::function<void()> &work);
    bool OnWorker() const { return std::this_thread::get_id() == m_worker.get_id(); }

private:
    struct Task
    {
        const std::function<void()> *work = nullptr;
        std::exception_ptr error;
        bool taken = false;
        bool done = false;
    };

    void workerLoop();
    // Waits while busy() holds, carrying out hand-overs; the lock is held on return.
    void waitWhile(std::unique_lock<std::mutex> &lock, const std::function<bool()> &busy);
    void runTask(std::unique_lock<std::mutex> &lock);

    Runner m_runner;
    // Wakes the user-interface thread's event loop for a hand-over: the worker only writes to
    // the event descriptor, the notifier lives on the user-interface thread.
    int m_wakeFd = -1;
    std::unique_ptr<QSocketNotifier> m_wake;
    QObject m_fallback; // without an event descriptor, hand-overs are posted to it
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Job> m_queue;
    bool m_busy = false;        // the gate (ScriptThreadBusy)
    bool m_workerHolds = false; // the worker holds the gate (a job runs)
    int m_uiWaiting = 0;        // the user-interface thread waits for the gate: jobs let it go first
    bool m_stop = false;
    Task *m_task = nullptr;  // the hand-over waiting to be carried out
    int m_handOverDepth = 0; // user-interface thread only
    std::thread m_worker;
};

} // namespace kivo::script
