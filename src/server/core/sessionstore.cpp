#include "server/core/sessionstore.h"

#include "base/inifile.h"
#include "settings/keptvalues.h"

#include <algorithm>

namespace kivo::server::SessionStore {

namespace {
constexpr QStringView kSection = u"sessiondata";
constexpr QStringView kObjects = u"objects";

QString entryKey(int i)
{
    return QStringLiteral("session") + QString::number(i);
}
} // namespace

QString KeepTitle()
{
    return QStringLiteral("Store session data");
}

QString KeepText()
{
    return QStringLiteral("Do you wish to keep this session?\r\n\r\nDoing so enables you to continue next "
                          "time\r\nwhere you left off");
}

QString RestoreTitle()
{
    return QStringLiteral("Restore last session");
}

QString RestoreText()
{
    return QStringLiteral(
        "Do you wish to restore a previous session?\r\n\r\ndoing so will give you the opened "
        "servers and channels\r\nfrom your last Kivo session");
}

bool Store(IniFile &ini, int sessionmanager, const QStringList &entries, const Question &ask)
{
    if (sessionmanager == 0)
        return true;
    if (sessionmanager == 1 && !(ask && ask(KeepTitle(), KeepText())))
        return ini.writeInteger(kSection, kObjects, 0);
    return ini.update([&](IniDocument &doc) {
        doc.writeInteger(kSection, kObjects, static_cast<int>(entries.size()));
        for (qsizetype i = 0; i < entries.size(); ++i)
            doc.writeText(kSection, entryKey(static_cast<int>(i)), entries[i]);
    });
}

QStringList Restore(const IniFile &ini, int sessionmanager, const Question &ask)
{
    return Restore(ini.document(), sessionmanager, ask);
}

QStringList Restore(const IniDocument &ini, int sessionmanager, const Question &ask)
{
    if (sessionmanager == 0 || ini.readInteger(kSection, kObjects, 0) <= 0)
        return {};
    if (sessionmanager == 1 && !(ask && ask(RestoreTitle(), RestoreText())))
        return {};
    // The count is the file's word: the list reading keeps it within bounds.
    QStringList commands = readIndexedList(ini, kSection, kObjects, u"session", 0);
    for (QString &entry : commands)
        entry.prepend(QStringLiteral("/URLCONNECT irc://"));
    return commands;
}

QStringList StoredEntries(const IniFile &ini)
{
    const int objects = std::min(ini.readInteger(kSection, kObjects, 0), kMaxEntries);
    QStringList entries;
    for (int i = 0; i < objects && ini.hasKey(kSection, entryKey(i)); ++i)
        entries.append(ini.readString(kSection, entryKey(i)));
    return entries;
}

} // namespace kivo::server::SessionStore
