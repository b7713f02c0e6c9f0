/*
 * Holds a copy of the profile records from which the rows, the details and the saved file are
 * taken, so a row number matches its record until the next Update.
 */
#include "script/host/profilermodel.h"

#include "base/delimitedtext.h"

#include <QFile>

namespace kivo::script {

void ProfilerModel::Update()
{
    m_records = ReadLog ? ReadLog() : QStringList();
    m_rows.clear();
    for (const QString &record : m_records) {
        const QStringList items = splitDelimited(record);
        // value() gives an empty string for a missing item, so a short record still makes a row
        // and row numbers stay equal to record indexes.
        m_rows.append({items.value(0), items.value(1), items.value(2)});
    }
}

QStringList ProfilerModel::Details(int row, bool *changed) const
{
    if (changed)
        *changed = false;
    if (row < 0 || row >= m_records.size())
        return {};
    const QStringList items = splitDelimited(m_records.at(row));
    if (items.size() == 3)
        return {};
    if (changed)
        *changed = true;
    return items.mid(3);
}

bool ProfilerModel::Clear()
{
    const bool yes =
        AskYesNo && AskYesNo(QStringLiteral("Clear script profiling"),
                             QStringLiteral("Are you sure your wish to clear the profiler information?"));
    if (!yes)
        return false;
    if (ClearLog)
        ClearLog();
    Update();
    return true;
}

bool ProfilerModel::ToFile(const QString &path) const
{
    QByteArray text;
    for (const QString &record : m_records)
        text += record.toUtf8() + "\r\n";
    QFile out(path);
    // QFile buffers what is written, so flush() is needed to bring a late write error into the
    // result.
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(text) == text.size() &&
           out.flush();
}

} // namespace kivo::script
