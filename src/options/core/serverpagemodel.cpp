/*
 * Tracks the chosen group and server as indexes and turns each change into a call on ServerList
 * followed by Reload(), which finds the choice again by group name and entry key. Entries are not
 * cached: groupEntries() asks the list each time. m_server is -1 while the group has no entries.
 */
#include "options/core/serverpagemodel.h"

namespace kivo {

ServerPageModel::ServerPageModel(ServerList &list) : m_list(list)
{
    Reload();
}

void ServerPageModel::Reload(int key)
{
    // The name is taken before the reload because the group's index may shift; if the group is
    // gone, the first one is chosen.
    const QString group = m_group >= 0 && m_group < m_groups.size() ? m_groups.at(m_group) : QString();
    m_list.reload();
    m_groups = m_list.groups();
    m_group = 0;
    for (int i = 0; i < m_groups.size(); ++i) {
        if (m_groups.at(i).compare(group, Qt::CaseInsensitive) == 0)
            m_group = i;
    }
    const QList<ServerEntry> entries = groupEntries();
    m_server = entries.isEmpty() ? -1 : 0;
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).key == key)
            m_server = i;
    }
}

QList<ServerEntry> ServerPageModel::groupEntries() const
{
    if (m_group < 0 || m_group >= m_groups.size())
        return {};
    return m_list.entriesInGroup(m_groups.at(m_group));
}

void ServerPageModel::ChooseGroup(int index)
{
    if (index < 0 || index >= m_groups.size())
        return;
    m_group = index;
    m_server = groupEntries().isEmpty() ? -1 : 0;
}

QStringList ServerPageModel::Servers() const
{
    QStringList descriptions;
    for (const ServerEntry &entry : groupEntries())
        descriptions.append(entry.description);
    return descriptions;
}

void ServerPageModel::ChooseServer(int index)
{
    if (index >= 0 && index < groupEntries().size())
        m_server = index;
}

std::optional<ServerEntry> ServerPageModel::Shown() const
{
    const QList<ServerEntry> entries = groupEntries();
    if (m_server < 0 || m_server >= entries.size())
        return std::nullopt;
    return entries.at(m_server);
}

QStringList ServerPageModel::EditorGroups() const
{
    return m_groups.mid(1);
}

bool ServerPageModel::Add(const ServerEntry &entry)
{
    const int key = m_list.add(entry);
    // The page reloads after a failed add too. The chosen group stays, so an entry added to
    // another group is not found and the first server is selected.
    Reload(key);
    return key >= 0;
}

bool ServerPageModel::Edit(const ServerEntry &entry)
{
    // Shown() returns a copy, so its key can still be used after the list has changed.
    const std::optional<ServerEntry> shown = Shown();
    if (!shown)
        return false;
    const bool ok = m_list.update(shown->key, entry);
    Reload(shown->key);
    return ok;
}

bool ServerPageModel::Delete()
{
    const std::optional<ServerEntry> shown = Shown();
    if (!shown)
        return false;
    const bool ok = m_list.remove(shown->key);
    Reload();
    return ok;
}

} // namespace kivo
