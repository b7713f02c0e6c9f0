#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <algorithm>
#include <optional>

namespace kivo {

// The history of a one-line input (the console's input line, the toolbar's command line, the
// conversation windows' input): entered lines oldest first and a cursor into them.
//
// Enter inserts the line at the cursor unless the entry under the cursor already equals it,
// then moves the cursor one step on. Up moves the cursor one step back (never below the first
// entry) and shows that entry. Down moves it one step on and shows that entry, or empties the
// input once it passes the last entry.
//
// A line that carries a password ("/RCON ENABLE <username> <password>") is run but never kept,
// so Up cannot show it to whoever sits at the screen next.
template<typename Text> class BasicCommandHistory
{
public:
    static bool CarriesPassword(const QString &line) { return CarriesPassword(line.left(64).toUtf8()); }
    static bool CarriesPassword(const QByteArray &line)
    {
        return line.left(64).toUpper().simplified().startsWith("/RCON ENABLE ");
    }

    // Takes an entered line (the caller runs it and clears the input).
    void Enter(const Text &line)
    {
        if (CarriesPassword(line))
            return;
        m_index = std::clamp(m_index, 0, int(m_entries.size()));
        if (m_index >= m_entries.size() || m_entries.at(m_index) != line)
            m_entries.insert(m_index, line);
        ++m_index;
    }
    // The text the input shows after Up; nothing while the history is empty.
    std::optional<Text> Up()
    {
        if (m_entries.isEmpty())
            return std::nullopt;
        m_index = std::clamp(m_index - 1, 0, int(m_entries.size()) - 1);
        return m_entries.at(m_index);
    }
    // The text the input shows after Down (a null text past the last entry).
    Text Down()
    {
        m_index = std::max(m_index + 1, 0);
        if (m_index >= m_entries.size()) {
            m_index = int(m_entries.size());
            return Text();
        }
        return m_entries.at(m_index);
    }

    const QList<Text> &Entries() const { return m_entries; }
    int Index() const { return m_index; }
    bool PastEnd() const { return m_index >= m_entries.size(); }
    void Clear()
    {
        m_entries.clear();
        m_index = 0;
    }

private:
    QList<Text> m_entries;
    int m_index = 0;
};

using CommandHistory = BasicCommandHistory<QString>;

} // namespace kivo
