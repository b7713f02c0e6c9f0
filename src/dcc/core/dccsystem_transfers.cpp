// DCC file transfers: the 25 slots, starting and resuming downloads, the 200 ms updater.
#include "dcc/core/dccsystem.h"
#include "dcc/core/dccvalues.h"
#include "settings/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

#include <cmath>

namespace kivo::dcc {

int DccSystem::FindFreeSlot()
{
    QMutexLocker lock(&m_state.Lock);
    return m_state.FindFreeSlot();
}

QString DccSystem::DownloadFolder()
{
    const QString folder = m_env.Settings ? QDir::cleanPath(m_env.Settings->dccpath) : QString();
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        console(QStringLiteral("[DCC]: cannot create the download folder \"%1\".").arg(folder));
        return {};
    }
    return QFileInfo(folder).absoluteFilePath();
}

int DccSystem::StartDownload(tDCCClient &client, const QString &name, quint32 host, quint16 port, qint64 size)
{
    client.Failed = false;
    const QString folder = DownloadFolder();
    const QString local = LocalFileName(name.toUtf8());
    if (folder.isEmpty()) {
        client.Failed = true;
        return -1;
    }
    auto slotObj = std::make_shared<DCCClientObj>();
    {
        QMutexLocker lock(&m_state.Lock);
        const int slot = m_state.FindFreeSlot();
        client.Slot = slot;
        if (slot < 0) {
            lock.unlock();
            console(
                QByteArrayLiteral("DCC Client V2: No free slots for download available. Please wait till the "
                                  "current download(s) are finished."));
            client.Failed = true;
            return -1;
        }
        m_state.Slots[slot - 1] = slotObj;
    }
    // An existing regular file of some length may be resumed; anything else there (a link,
    // an empty file, a folder) is left alone and the download takes a free name.
    QString path = folder + u'/' + local;
    const QFileInfo existing(path);
    const bool resumable =
        existing.exists() && !existing.isSymLink() && existing.isFile() && existing.size() > 0;
    if (!resumable)
        path = folder + u'/' + FreeFileName(folder, local);
    client.Host = host;
    client.Port = port;
    client.FileSize = size;
    client.FilePath = path;
    client.FileName = name;
    {
        QMutexLocker lock(&m_state.Lock);
        slotObj->FileName = name;
        slotObj->FilePath = path;
        slotObj->FileSize = size;
        slotObj->Nick = client.Nick;
        slotObj->StartTick = now();
        slotObj->Active = true;
    }
    if (resumable)
        return int(std::min<qint64>(existing.size(), std::numeric_limits<int>::max()));
    client.StartPosition = 0;
    ReceiveJob job;
    job.host = host;
    job.port = port;
    job.path = path;
    job.fileSize = size;
    job.idleTimeoutMs = IdleTimeoutMs;
    ReceiveInto(client.Slot, job);
    return 0;
}

void DccSystem::startFresh(tDCCClient &client, const QString &name, quint32 host, quint16 port, qint64 size)
{
    // StartDownload finds the existing file again and would ask once more: take the free
    // name at once.
    const QString folder = DownloadFolder();
    if (folder.isEmpty())
        return;
    auto slotObj = std::make_shared<DCCClientObj>();
    int slot;
    {
        QMutexLocker lock(&m_state.Lock);
        slot = m_state.FindFreeSlot();
        if (slot > 0)
            m_state.Slots[slot - 1] = slotObj;
    }
    if (slot < 0) {
        console(QByteArrayLiteral("DCC Client V2: No free slots for download available. Please wait till the "
                                  "current download(s) are finished."));
        return;
    }
    const QString path = folder + u'/' + FreeFileName(folder, LocalFileName(name.toUtf8()));
    client.Slot = slot;
    client.FilePath = path;
    client.StartPosition = 0;
    {
        QMutexLocker lock(&m_state.Lock);
        slotObj->FileName = name;
        slotObj->FilePath = path;
        slotObj->FileSize = size;
        slotObj->Nick = client.Nick;
        slotObj->StartTick = now();
        slotObj->Active = true;
    }
    ReceiveJob job;
    job.host = host;
    job.port = port;
    job.path = path;
    job.fileSize = size;
    job.idleTimeoutMs = IdleTimeoutMs;
    ReceiveInto(slot, job);
}

void DccSystem::ResumeDownload(tDCCClient &client, qint64 position)
{
    client.Failed = false;
    {
        QMutexLocker lock(&m_state.Lock);
        if (client.Slot < 1 || client.Slot > TransferSlots || !m_state.Slots[client.Slot - 1]) {
            client.Failed = true;
            return;
        }
        DCCClientObj &s = *m_state.Slots[client.Slot - 1];
        s.Position = position;
        s.StartPosition = position;
        s.ReceivedBytes = 0;
        s.StartTick = now();
    }
    client.StartPosition = position;
    ReceiveJob job;
    job.host = client.Host;
    job.port = client.Port;
    job.path = client.FilePath;
    job.fileSize = client.FileSize;
    job.start = position;
    job.resume = true;
    job.idleTimeoutMs = IdleTimeoutMs;
    ReceiveInto(client.Slot, job);
}

void DccSystem::ReceiveInto(int slot, ReceiveJob job)
{
    {
        QMutexLocker lock(&m_state.Lock);
        if (slot < 1 || slot > TransferSlots || !m_state.Slots[slot - 1])
            return;
        job.slot = m_state.Slots[slot - 1];
    }
    job.state = &m_state;
    m_workers.StartReceive(std::move(job));
}

void DccSystem::CancelDownload(int slot)
{
    std::shared_ptr<DCCClientObj> obj;
    QVariantList args;
    {
        QMutexLocker lock(&m_state.Lock);
        if (slot < 1 || slot > TransferSlots || !m_state.Slots[slot - 1] || !m_state.Slots[slot - 1]->Active)
            return;
        obj = m_state.Slots[slot - 1];
        obj->Active = false;
        obj->Cancelled = true;
        obj->StopRequested = true;
        m_state.Slots[slot - 1].reset();
        args << QString::fromUtf8(obj->Nick) << obj->FileName << obj->FilePath
             << QString::number(obj->Position) << QString::number(obj->FileSize);
    }
    raise(QStringLiteral("OnDCCClientCancel"), args);
    emit slotsUpdated();
}

int DccSystem::SlotOf(const DCCClientObj *transfer)
{
    QMutexLocker lock(&m_state.Lock);
    for (int i = 0; i < TransferSlots; ++i) {
        if (transfer && m_state.Slots[i].get() == transfer)
            return i + 1;
    }
    return -1;
}

qint64 DccSystem::IncomingKilobytesPerSecond()
{
    QMutexLocker lock(&m_state.Lock);
    qint64 sum = 0;
    for (const auto &s : m_state.Slots) {
        if (s && s->Active)
            sum += s->Speed / 1024;
    }
    return sum;
}

void DccSystem::ClientWinUpdaterTimer()
{
    struct Report
    {
        QByteArray nick;
        QString name, path, error;
        qint64 position, size, speed;
        bool connectFailed;
    };
    QList<Report> reports;
    const qint64 t = now();
    {
        QMutexLocker lock(&m_state.Lock);
        for (int i = 0; i < TransferSlots; ++i) {
            std::shared_ptr<DCCClientObj> s = m_state.Slots[i];
            if (!s || !s->Active)
                continue;
            s->Phase += 2;
            if (s->Phase > 10)
                s->Phase = 0;
            const qint64 elapsed = t - s->StartTick;
            if (elapsed > 0)
                s->Speed = qint64(std::nearbyint(double(s->ReceivedBytes) / (double(elapsed) / 1000.0)));
            if (s->Finished) {
                s->Active = false;
                m_state.Slots[i].reset();
                reports.append({s->Nick, s->FileName, s->FilePath, s->Error, s->Position, s->FileSize,
                                s->Speed, s->ConnectFailed});
                continue;
            }
            // Keep the active slots packed at the lowest numbers.
            const int f = m_state.FindFreeSlot();
            if (f > 0 && f - 1 < i) {
                m_state.Slots[f - 1] = s;
                m_state.Slots[i].reset();
            }
        }
    }
    for (const Report &r : reports) {
        if (r.connectFailed) {
            console(QByteArrayLiteral("DCC transfer failed!"));
            continue;
        }
        if (!r.error.isEmpty())
            console(QStringLiteral("DCC Client Exception: ") + r.error);
        const bool complete = r.position >= r.size;
        const QString entry =
            complete ? r.path
                     : r.path + QStringLiteral(" (incomplete: %1 of %2 bytes)").arg(r.position).arg(r.size);
        if (m_env.AddCompletedDownload)
            m_env.AddCompletedDownload(timeText(), r.nick, entry);
        raise(QStringLiteral("OnDCCClientComplete"),
              {QString::fromUtf8(r.nick), r.name, r.path, QString::number(r.position),
               QString::number(r.size), QString::number(r.speed)});
    }
    emit slotsUpdated();
}

} // namespace kivo::dcc
