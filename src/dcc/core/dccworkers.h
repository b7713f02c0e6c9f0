#pragma once

#include "dcc/core/dccstate.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

// The bulk data of DCC file transfers, moved on worker threads over plain sockets: the
// receiving side (one worker per download) and the sending side of the DCC server (one
// worker per send). Neither touches anything but its socket, its file and, under the DCC
// lock, its slot or row; what the user-interface thread must hear comes back through the
// `done` callbacks, which run on the worker and must only post.
namespace kivo::dcc {

// The wire: 16,384-byte receive blocks, each acknowledged with the absolute position as a
// 4-byte unsigned number in network order (modulo 2^32); 32,768-byte send blocks.
inline constexpr int ReceiveBlock = 16384;
inline constexpr int SendBlock = 32768;
// How much a fast send keeps in flight before the next acknowledgement.
inline constexpr int FastSendWindow = 4 * 1024 * 1024;
inline constexpr int ConnectTimeoutMs = 5000;
// A connection that moves no byte for this long is given up.
inline constexpr int DefaultIdleTimeoutMs = 120000;

struct ReceiveJob
{
    std::shared_ptr<DCCClientObj> slot;
    DccState *state = nullptr;
    // A connected socket the worker takes over, or -1 to connect to host:port first.
    int fd = -1;
    quint32 host = 0;
    quint16 port = 0;
    QString path;
    qint64 fileSize = 0;
    qint64 start = 0;
    // Open the existing file at `path` and cut it to `start` (a resume the user chose);
    // otherwise the file is created and must not exist yet.
    bool resume = false;
    // Bytes of the file that arrived before the worker took the socket over.
    QByteArray initialData;
    int idleTimeoutMs = DefaultIdleTimeoutMs;
    int connectTimeoutMs = ConnectTimeoutMs;
};

enum class SendOutcome {
    OpenFailed,      // the file could not be opened: nothing was sent
    Completed,       // the last acknowledgement reported the whole size
    EarlyDisconnect, // everything was sent, the peer closed before acknowledging it all
    Stopped,         // the row was freed (StopDCC)
    Broken           // the connection broke or stalled before everything was sent
};

struct SendJob
{
    DccState *state = nullptr;
    int fd = -1;
    QString path;
    qint64 start = 0;
    int row = -1; // send-monitor row updated as acknowledgements arrive
    // 0: one block in flight (the plain sender); else bytes kept in flight (fast send).
    int window = 0;
    int idleTimeoutMs = DefaultIdleTimeoutMs;
};

// Runs the jobs on threads of their own and joins them all when destroyed (after asking
// every one to stop). User-interface thread only.
class DccWorkers
{
public:
    DccWorkers() = default;
    ~DccWorkers();
    DccWorkers(const DccWorkers &) = delete;
    DccWorkers &operator=(const DccWorkers &) = delete;

    // `done` runs on the worker when the download has ended (its outcome is in the slot).
    void StartReceive(ReceiveJob job, std::function<void()> done = {});
    void StartSend(SendJob job, std::function<void(SendOutcome, qint64 position)> done);
    // Finished threads are joined; the number still running.
    int Running();

private:
    struct Worker
    {
        std::thread thread;
        std::atomic<bool> ended{false};
    };
    std::atomic<bool> m_shutdown{false};
    std::list<Worker> m_workers;
};

// The blocking bodies, for tests that run them on a thread of their own.
void RunReceive(const ReceiveJob &job, const std::atomic<bool> &shutdown);
SendOutcome RunSend(const SendJob &job, const std::atomic<bool> &shutdown, qint64 &position);

// Connects a TCP socket to address:port (host order) within the time-out, without blocking
// beyond it; the connected descriptor, or -1.
int ConnectTcp(quint32 address, quint16 port, int timeoutMs, const std::atomic<bool> &shutdown);

} // namespace kivo::dcc
