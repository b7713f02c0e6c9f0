#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace kivo {

// The history of a one-line command input (the console's input line, the toolbar's command
// line): entered lines oldest first and a cursor into them.
//
// Enter inserts the line at the cursor unless the entry under the cursor already equals it,
// then moves the cursor one step on. Up moves the cursor one step back (never below the first
// entry) and shows that entry. Down moves it one step on and shows that entry, or empties the
// input once it passes the last entry.
class CommandHistory
{
public:
    // Takes an entered line (the caller runs it and clears the input).
    void Enter(const QString &line);
    // The text the input shows after Up; nothing while the history is empty.
    std::optional<QString> Up();
    // The text the input shows after Down (empty past the last entry).
    QString Down();

    const QStringList &Entries() const { return m_entries; }
    int Index() const { return m_index; }

private:
    QStringList m_entries;
    int m_index = 0;
};

} // namespace kivo
