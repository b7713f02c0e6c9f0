#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <memory>
#include <optional>

namespace kivo::dcc {

// One download: what the transfer dock shows and the receive worker reports. The worker
// writes Position, ReceivedBytes, Finished and the outcome; the user-interface thread the
// rest. Every field is read and written under DccState::Lock.
struct DCCClientObj
{
    QString FileName; // as offered (decoded)
    QString FilePath; // where it is stored
    qint64 FileSize = 0;
    qint64 Position = 0;      // bytes of the file present so far
    qint64 StartPosition = 0; // resume offset or 0
    QByteArray Nick;
    qint64 StartTick = 0; // monotonic milliseconds
    qint64 ReceivedBytes = 0;
    bool Active = false; // clearing it asks the worker to stop
    int Phase = 0;       // animation phase of the dock row: 0, 2, ..., 10
    qint64 Speed = 0;    // bytes per second
    bool Finished = false;
    // Outcome, set with Finished: the connection was never made (no completion is reported),
    // or the error that ended the transfer early (empty when it ended normally).
    bool ConnectFailed = false;
    QString Error;
    // Set when the user cancelled: nothing is reported as complete afterwards.
    bool Cancelled = false;
    // The worker stops at its next block when this is set (a cancel).
    std::atomic<bool> StopRequested{false};
};

inline constexpr int TransferSlots = 25;

// One row of the send monitor: a file send or chat of the DCC server.
struct SendRow
{
    QByteArray Nick = QByteArrayLiteral("-"); // "-": free
    QString Description;                      // file path, or "DCC Chat Session"
    int Percent = 0;
    qint64 BytesSent = 0;
    qint64 FileSize = 0;
    qint64 Seconds = 0; // seconds counted
    qint64 Speed = 0;   // bytes per second
    bool Used() const { return Nick != "-"; }
};

// The DCC state the main window shares between the user-interface thread and the transfer
// workers: the pending offer, the pending passive receive, the offer time-out flags, the 25
// transfer slots and the send-monitor rows. One lock guards all of it, held for single
// read-modify steps only, never across a socket or file operation.
class DccState
{
public:
    QMutex Lock;

    // This client's one pending offer: [path, nick] or [path, nick, position] for a file,
    // [the delimited text "@CHAT",nick] for a chat; empty when nothing is pending.
    QStringList PendingOffer;
    // The address the offered nick's connection comes from, when its host is known.
    std::optional<quint32> PendingPeer;

    // The pending passive receive (this client answered a passive offer).
    QByteArray PassiveFile; // the name as offered
    QString PassivePath;    // where it is stored
    qint64 PassiveSize = 0;
    QByteArray PassiveNick;
    std::optional<quint32> PassivePeer;

    bool OfferTick = false;
    bool OfferTimedOut = false;

    // Slot i + 1 is Slots[i]; an empty pointer is a free slot. A worker keeps its own
    // reference, so a cancelled slot is free again at once.
    std::array<std::shared_ptr<DCCClientObj>, TransferSlots> Slots;

    // Send-monitor rows (row number = index); starts with one free row.
    QList<SendRow> Rows{SendRow{}};
    qint64 TotalSendSpeed = 0;

    // Under Lock: the lowest free slot number 1..25, or -1.
    int FindFreeSlot() const;
    // Under Lock: add a row in the first free place; its number.
    int AddRow(const QByteArray &nick, const QString &description);
    bool RowStopped(int row) const;
    void FreeRow(int row);
    int UsedRows() const;
};

} // namespace kivo::dcc
