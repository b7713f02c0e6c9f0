#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace kivo::script {

// The script profiler's behaviour: its own copy of the host's profile records (each one
// delimited list text), the rows of "Executed Functions:" and the lines of "Function Profile:"
// for a selected record. The questions and the host's log come in as functions so tests drive
// it without a window.
class ProfilerModel
{
public:
    struct Row
    {
        QString Time;
        QString FunctionName;
        QString Succeeded;
    };

    std::function<QStringList()> ReadLog;                           // the host's ProfileLog
    std::function<void()> ClearLog;                                 // empties the host's ProfileLog
    std::function<bool(const QString &, const QString &)> AskYesNo; // title, text; unset: no

    // On showing and on "&Update": copies the host's records.
    void Update();
    const QList<Row> &Rows() const { return m_rows; }
    const QStringList &Records() const { return m_records; }
    // The "Function Profile:" lines of a record: every item from the fourth on. A record of
    // exactly three items leaves the text as it was (nullopt-like: `changed` false).
    QStringList Details(int row, bool *changed = nullptr) const;
    // "&Clear": asks, and unless answered no empties the host's records and updates.
    bool Clear();
    // "To &File": the copied records, one per line; false when the file cannot be written.
    bool ToFile(const QString &path) const;

private:
    QStringList m_records;
    QList<Row> m_rows;
};

} // namespace kivo::script
