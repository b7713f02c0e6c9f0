#pragma once

#include "settings/serverlist.h"

#include <QStringList>

#include <optional>

namespace kivo {

// The "&Servers" page of the options dialog and the "Serverbook": the group and server
// drop-downs over servers.ini, the details of the shown server, and the editor's changes,
// each written to the file at once.
class ServerPageModel
{
public:
    explicit ServerPageModel(ServerList &list);

    ServerList &List() { return m_list; }

    // "IRC Network group:": "All" and the groups.
    QStringList Groups() const { return m_groups; }
    int GroupIndex() const { return m_group; }
    // Fills the server drop-down with the group's entries and shows the first.
    void ChooseGroup(int index);

    // "IRC Server:": the descriptions of the chosen group's entries.
    QStringList Servers() const;
    int ServerIndex() const { return m_server; }
    void ChooseServer(int index);
    // The shown server, when there is one.
    std::optional<ServerEntry> Shown() const;

    // The groups the editor offers (without "All").
    QStringList EditorGroups() const;

    // "&Add": written under the first free key; the page is reloaded and shows the new entry.
    bool Add(const ServerEntry &entry);
    // "&Edit": the shown entry rewritten under its own key.
    bool Edit(const ServerEntry &entry);
    // "&Delete" after the question: "!" under the shown entry's key.
    bool Delete();

    static QString DeleteTitle() { return QStringLiteral("Confirm"); }
    static QString DeleteQuestion() { return QStringLiteral("Are you sure to delete this server?"); }

    // Reads the file again, keeping the chosen group (when it still exists) and showing
    // the entry under `key` when the group lists it, else the first.
    void Reload(int key = -1);

private:
    QList<ServerEntry> groupEntries() const;

    ServerList &m_list;
    QStringList m_groups;
    int m_group = 0;
    int m_server = -1;
};

} // namespace kivo
