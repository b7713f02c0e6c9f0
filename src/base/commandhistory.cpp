/*
 * Steps through entered lines with one cursor shared by Enter, Up and Down; it may rest one past
 * the last entry, where Down returns an empty text.
 */
#include "base/commandhistory.h"

namespace kivo {

void CommandHistory::Enter(const QString &line)
{
    if (m_index >= m_entries.size() || m_entries.at(m_index) != line)
        m_entries.insert(m_index, line);
    ++m_index;
}

std::optional<QString> CommandHistory::Up()
{
    if (m_entries.isEmpty())
        return std::nullopt;
    m_index = qMax(0, qMin(m_index, int(m_entries.size())) - 1);
    return m_entries.at(m_index);
}

QString CommandHistory::Down()
{
    ++m_index;
    if (m_index >= m_entries.size()) {
        m_index = int(m_entries.size());
        return QString();
    }
    return m_entries.at(m_index);
}

} // namespace kivo
