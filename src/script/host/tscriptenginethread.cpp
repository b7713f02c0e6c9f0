/*
 * Runs queued jobs on one worker and lets that worker borrow the user-interface thread. One mutex
 * guards the queue, the gate flags and the single hand-over slot, and one condition variable
 * serves all the waits, so each waiter tests its own condition again after a wake. HandOver
 * publishes a task in the slot; a gate wait or the event loop picks it up, whichever comes first,
 * and the taken flag keeps it from running twice.
 */
#include "script/host/tscriptenginethread.h"

#include <QMetaObject>

#include <sys/eventfd.h>
#include <unistd.h>

namespace kivo::script {

TScriptEngineThread::TScriptEngineThread(Runner runner) : m_runner(std::move(runner))
{
    m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_wakeFd >= 0) {
        m_wake = std::make_unique<QSocketNotifier>(qintptr(m_wakeFd), QSocketNotifier::Read);
        QObject::connect(m_wake.get(), &QSocketNotifier::activated, m_wake.get(), [this] {
            eventfd_t count = 0;
            // Reading resets the counter; left unread, the descriptor would stay readable and the
            // notifier would fire again and again.
            eventfd_read(m_wakeFd, &count);
            RunHandOvers();
        });
    }
    m_worker = std::thread([this] { workerLoop(); });
}

TScriptEngineThread::~TScriptEngineThread()
{
    // The worker writes to the descriptor in HandOver, so it must have ended before the descriptor
    // is closed.
    Stop();
    m_wake.reset();
    if (m_wakeFd >= 0)
        close(m_wakeFd);
}

void TScriptEngineThread::Stop()
{
    std::unique_lock lock(m_mutex);
    m_queue.clear();
    m_stop = true;
    m_changed.notify_all();
    // Joining at once would hang if the running job needed a hand-over, since this thread has to
    // carry it out.
    waitWhile(lock, [this] { return m_workerHolds; });
    lock.unlock();
    if (m_worker.joinable())
        m_worker.join();
}

void TScriptEngineThread::Queue(Job job)
{
    std::lock_guard lock(m_mutex);
    if (m_stop)
        return;
    m_queue.push_back(std::move(job));
    m_changed.notify_all();
}

int TScriptEngineThread::DropQueued()
{
    std::lock_guard lock(m_mutex);
    const int dropped = int(m_queue.size());
    m_queue.clear();
    return dropped;
}

bool TScriptEngineThread::Idle() const
{
    std::lock_guard lock(m_mutex);
    return m_queue.empty() && !m_workerHolds;
}

bool TScriptEngineThread::ScriptThreadBusy() const
{
    std::lock_guard lock(m_mutex);
    return m_busy;
}

void TScriptEngineThread::AcquireGate()
{
    std::unique_lock lock(m_mutex);
    // While this is above zero the worker starts no job: with one job running and two queued, the
    // caller gets the gate after the first, not after all three.
    ++m_uiWaiting;
    waitWhile(lock, [this] { return m_busy; });
    --m_uiWaiting;
    m_busy = true;
}

bool TScriptEngineThread::TryAcquireGate()
{
    std::lock_guard lock(m_mutex);
    if (m_busy)
        return false;
    m_busy = true;
    return true;
}

void TScriptEngineThread::ReleaseGate()
{
    std::lock_guard lock(m_mutex);
    m_busy = false;
    m_changed.notify_all();
}

void TScriptEngineThread::waitWhile(std::unique_lock<std::mutex> &lock, const std::function<bool()> &busy)
{
    while (busy()) {
        if (m_task && !m_task->taken) {
            runTask(lock);
            continue;
        }
        m_changed.wait(lock);
    }
}

void TScriptEngineThread::runTask(std::unique_lock<std::mutex> &lock)
{
    Task *task = m_task;
    task->taken = true;
    // The work runs unlocked, since it may call methods here that lock the same non-recursive
    // mutex.
    lock.unlock();
    ++m_handOverDepth;
    try {
        (*task->work)();
    } catch (...) {
        task->error = std::current_exception();
    }
    --m_handOverDepth;
    lock.lock();
    // The task sits on the worker's stack and may vanish once HandOver sees done, so it is not
    // touched after the lock is released.
    task->done = true;
    m_task = nullptr;
    m_changed.notify_all();
}

void TScriptEngineThread::RunHandOvers()
{
    std::unique_lock lock(m_mutex);
    // A wake may come after a gate wait has served the task; then there is nothing to do.
    if (m_task && !m_task->taken)
        runTask(lock);
}

void TScriptEngineThread::HandOver(const std::function<void()> &work)
{
    if (!OnWorker()) {
        work();
        return;
    }
    Task task;
    task.work = &work;
    {
        std::lock_guard lock(m_mutex);
        m_task = &task;
        m_changed.notify_all(); // a user-interface thread waiting for the gate carries it out
    }
    // Otherwise the event loop does, woken here.
    if (m_wakeFd >= 0)
        eventfd_write(m_wakeFd, 1);
    else
        QMetaObject::invokeMethod(
            &m_fallback, [this] { RunHandOvers(); }, Qt::QueuedConnection);
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&task] { return task.done; });
    }
    if (task.error)
        std::rethrow_exception(task.error);
}

void TScriptEngineThread::workerLoop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stop || (!m_queue.empty() && !m_busy && m_uiWaiting == 0); });
        if (m_stop)
            return;
        Job job = std::move(m_queue.front());
        m_queue.pop_front();
        m_busy = true;
        m_workerHolds = true;
        lock.unlock();
        try {
            m_runner(job);
        } catch (...) {
            // the runner reports its own failures; nothing may end the worker
        }
        // Frees the arguments while the gate is still held, so their release does not overlap a
        // script run on the other thread.
        job = Job();
        lock.lock();
        m_busy = false;
        m_workerHolds = false;
        m_changed.notify_all();
    }
}

} // namespace kivo::script
