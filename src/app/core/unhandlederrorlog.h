#pragma once

#include <QString>
#include <QStringList>
#include <QTime>

namespace kivo {

// The errors that reached the application without being handled: the main window collects
// them, shows each on the console, and once `limit` have come together shows the error report
// window and ends the program. At shutdown the report is shown when any error occurred.
class UnhandledErrorLog
{
public:
    static constexpr int limit = 1024;

    // Records one error and returns its console line: "[hh:mm:ss]RIr2: " + message.
    QString Add(const QString &message, const QTime &now);

    bool Occurred() const { return m_occurred; }
    // The limit is reached: show the report and exit.
    bool Full() const { return m_messages.size() >= limit; }
    const QStringList &Messages() const { return m_messages; }
    // The text of the report window: every message on its own line.
    QString ReportText() const;

private:
    QStringList m_messages;
    bool m_occurred = false;
};

} // namespace kivo
