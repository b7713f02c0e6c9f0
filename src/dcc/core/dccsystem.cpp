#include "dcc/core/dccsystem.h"

#include "base/consolesink.h"
#include "base/delimitedtext.h"
#include "base/scriptcalls.h"
#include "dcc/core/dcclistener.h"
#include "dcc/core/dccvalues.h"
#include "settings/policy.h"
#include "settings/settings.h"

#include <QDateTime>
#include <QMutexLocker>

#include <chrono>

namespace kivo::dcc {

DccSystem::DccSystem(DccEnvironment env, QObject *parent) : QObject(parent), m_env(std::move(env))
{
    OfferTimer.setInterval(10000);
    UpdaterTimer.setInterval(200);
    KbpsTick.setInterval(1000);
    connect(&OfferTimer, &QTimer::timeout, this, &DccSystem::OfferTimeoutTimer);
    connect(&UpdaterTimer, &QTimer::timeout, this, &DccSystem::ClientWinUpdaterTimer);
    connect(&KbpsTick, &QTimer::timeout, this, &DccSystem::KbpsTimer);
}

DccSystem::~DccSystem()
{
    StopServer();
    // The workers are joined by m_workers' destructor before the state goes.
}

void DccSystem::Start()
{
    OfferTimer.start();
    UpdaterTimer.start();
    KbpsTick.start();
}

QString DccSystem::Refusal() const
{
    if (m_env.Policy && m_env.Policy->dccPolicyActive && !m_env.Policy->dccConfigured)
        return QStringLiteral("DCC is switched off by the administrator policy.");
    if (!m_env.Settings || m_env.Settings->dcc_disabled)
        return QStringLiteral("DCC services are disabled (options, DCC).");
    return {};
}

bool DccSystem::PolicyFixesSettings() const
{
    return m_env.Policy && m_env.Policy->dccPolicyActive;
}

void DccSystem::console(const QByteArray &line)
{
    if (m_env.Console)
        m_env.Console->WriteLine(line);
}

void DccSystem::console(const QString &line)
{
    console(line.toUtf8());
}

void DccSystem::dccMessage(const QByteArray &nick, const QByteArray &message)
{
    if (m_env.AddDccMessage)
        m_env.AddDccMessage(timeText(), nick, message);
}

void DccSystem::raise(const QString &name, const QVariantList &arguments)
{
    if (m_env.RaiseEvent) {
        m_env.RaiseEvent(name, arguments);
        return;
    }
    if (!m_env.Scripts)
        return;
    QStringList texts;
    for (const QVariant &v : arguments)
        texts << v.toString();
    m_env.Scripts->RaiseScriptEvent(name, texts, true);
}

qint64 DccSystem::now() const
{
    if (m_env.Clock)
        return m_env.Clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QString DccSystem::timeText() const
{
    if (m_env.TimeText)
        return m_env.TimeText();
    return QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss"));
}

QByteArray DccSystem::announcedAddress(bool *ok)
{
    const auto number = m_env.Settings ? AddressToNumber(m_env.Settings->dcc_remoteip) : std::nullopt;
    *ok = number.has_value();
    return number.value_or(QByteArray());
}

// ---- send monitor ----

void DccSystem::KbpsTimer()
{
    QMutexLocker lock(&m_state.Lock);
    qint64 total = 0;
    for (SendRow &row : m_state.Rows) {
        if (!row.Used())
            continue;
        row.Speed = row.Seconds > 0 ? row.BytesSent / row.Seconds : 0;
        row.Seconds += 1;
        total += row.Speed;
    }
    m_state.TotalSendSpeed = total;
}

qint64 DccSystem::TotalSendSpeed()
{
    QMutexLocker lock(&m_state.Lock);
    return m_state.TotalSendSpeed;
}

int DccSystem::GetNrOfDCCs()
{
    QMutexLocker lock(&m_state.Lock);
    return m_state.UsedRows();
}

QString DccSystem::GetDCCList()
{
    QMutexLocker lock(&m_state.Lock);
    QStringList items;
    for (int i = 0; i < m_state.Rows.size(); ++i) {
        const SendRow &row = m_state.Rows[i];
        if (!row.Used())
            continue;
        items << QString::number(i) << row.Description << QString::fromUtf8(row.Nick)
              << QString::number(row.FileSize) << QString::number(row.BytesSent);
    }
    return joinDelimited(items);
}

QString DccSystem::StopDCC(int id)
{
    QMutexLocker lock(&m_state.Lock);
    if (id < 0 || id >= m_state.Rows.size())
        return QStringLiteral("[Execute Error]: KSI: StopDCC: No such transfer id");
    if (!m_state.Rows[id].Used())
        return QStringLiteral("[Execute Error]: KSI: StopDCC: Transfer ID depricated (No such transfer id)");
    m_state.FreeRow(id);
    return {};
}

qint64 DccSystem::GetDCCSpeed(int id, QString &error)
{
    QMutexLocker lock(&m_state.Lock);
    error.clear();
    if (id < 0 || id >= m_state.Rows.size()) {
        error = QStringLiteral("[Execute Error]: KSI: GetDCCSpeed: No such transfer id");
        return 0;
    }
    if (!m_state.Rows[id].Used()) {
        error =
            QStringLiteral("[Execute Error]: KSI: GetDCCSpeed: Transfer ID depricated (No such transfer id)");
        return 0;
    }
    return m_state.Rows[id].Speed;
}

void DccSystem::FreeSendRow(int row)
{
    QMutexLocker lock(&m_state.Lock);
    m_state.FreeRow(row);
}

} // namespace kivo::dcc
