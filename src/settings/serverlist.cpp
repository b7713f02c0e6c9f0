#include "settings/serverlist.h"

#include "base/delimitedtext.h"
#include "base/inifile.h"
#include "settings/settings.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace kivo {
namespace {

int freeKey(const IniDocument &doc)
{
    for (int key = 0;; ++key) {
        const std::optional<QString> value = doc.value(ServerList::section, QString::number(key));
        if (!value || *value == ServerList::deletedMarker)
            return key;
    }
}

} // namespace

ServerList::ServerList(QString path, std::optional<SecretBox> secrets, ConsoleLine console,
                       QString keyProblem)
    : m_path(std::move(path)), m_secrets(std::move(secrets)), m_console(std::move(console)),
      m_keyProblem(std::move(keyProblem))
{
    reload();
}

QString ServerList::keyProblem() const
{
    if (m_secrets)
        return QStringLiteral("servers.key is not the key they were protected with");
    return m_keyProblem.isEmpty() ? QStringLiteral("there is no key to protect passwords with")
                                  : m_keyProblem;
}

void ServerList::reportRefused(const ServerEntry &entry, bool hadPassword) const
{
    if (!m_console)
        return;
    m_console(u"[Serverbook]: the new password of \"" + entry.description +
              u"\" was not saved, so that it is not stored in the clear: " + keyProblem() + u". " +
              (hadPassword ? QStringLiteral("The entry keeps its former password.")
                           : QStringLiteral("The entry is saved without a password.")));
}

bool ServerList::reload()
{
    IniFile file(m_path);
    m_entries.clear();
    m_detection.clear();
    const IniDocument &doc = file.document();
    bool walking = true;
    QList<int> inTheClear; // keys of entries with a password item stored unprotected
    const auto clear = [](const QString &item) {
        return !item.isEmpty() && item != QString(emptyPasswordPlaceholder) && !SecretBox::isProtected(item);
    };
    for (int key = 0;; ++key) {
        const std::optional<QString> value = doc.value(section, QString::number(key));
        if (!value)
            break;
        if (*value == deletedMarker) {
            walking = false;
            continue;
        }
        const QStringList items = splitDelimited(*value, u' ', u'|');
        if (clear(items.value(4)) || clear(items.value(8)))
            inTheClear.append(key);
        m_entries.append(parseEntry(key, *value));
        if (walking)
            m_detection.append(m_entries.back());
    }
    const auto unreadable = std::count_if(m_entries.cbegin(), m_entries.cend(),
                                          [](const ServerEntry &e) { return e.passwordUnreadable; });
    if (unreadable > 0 && !m_unreadableReported && m_console) {
        m_unreadableReported = true;
        m_console(u"[Serverbook]: " + QString::number(unreadable) +
                  (unreadable == 1 ? QStringLiteral(" stored password cannot")
                                   : QStringLiteral(" stored passwords cannot")) +
                  u" be decrypted (" + keyProblem() + u"); servers.ini keeps them as they are.");
    }
    const bool read = file.errorString().isEmpty();
    if (read && m_secrets && !inTheClear.isEmpty() && !m_protecting)
        protectClearPasswords(inTheClear);
    return read;
}

// Passwords written into servers.ini by hand (or by an older version) are stored protected as
// soon as there is a key; every other item stays as it is.
void ServerList::protectClearPasswords(const QList<int> &keys)
{
    m_protecting = true;
    IniFile file(m_path);
    bool refused = false;
    const bool ok = file.update([&](IniDocument &doc) {
        for (int key : keys) {
            const std::optional<QString> previous = doc.value(section, QString::number(key));
            if (previous && *previous != deletedMarker)
                doc.writeText(section, QString::number(key),
                              formatEntry(parseEntry(key, *previous), previous, refused));
        }
    });
    if (m_console) {
        m_console(ok ? u"[Serverbook]: " + QString::number(keys.size()) +
                           (keys.size() == 1 ? QStringLiteral(" entry had its password")
                                             : QStringLiteral(" entries had their passwords")) +
                           u" in the clear in servers.ini; now stored protected."
                     : QStringLiteral("[Serverbook]: passwords in the clear in servers.ini could not be "
                                      "protected: the file cannot be written."));
    }
    reload();
    m_protecting = false;
}

// A password item as stored: the plain text, and whether it is protected with a key we lack.
std::pair<QString, bool> ServerList::readPasswordItem(const QString &item) const
{
    if (item == QString(emptyPasswordPlaceholder))
        return {QString(), false};
    if (SecretBox::isProtected(item)) {
        std::optional<QString> plain = m_secrets ? m_secrets->unprotect(item) : std::nullopt;
        return {plain.value_or(QString()), !plain};
    }
    return {item, false}; // found unprotected: plain text
}

ServerEntry ServerList::parseEntry(int key, const QString &value) const
{
    const QStringList items = splitDelimited(value, u' ', u'|');
    ServerEntry e;
    e.key = key;
    e.itemCount = int(items.size());
    e.description = items.value(0);
    e.host = items.value(1);
    e.port = items.value(2);
    e.group = items.value(3);
    std::tie(e.password, e.passwordUnreadable) = readPasswordItem(items.value(4));
    e.nick = items.value(5);
    e.saslMechanism = items.value(6).toUpper();
    e.saslAccount = items.value(7);
    std::tie(e.saslPassword, e.saslPasswordUnreadable) = readPasswordItem(items.value(8));
    e.clientCertificate = items.value(9);
    e.saslRequired = items.value(10) == u"1";
    return e;
}

QString ServerList::passwordItem(const QString &plain, const QString &previousItem,
                                 const std::optional<QString> &previousPlain, bool previousUnreadable,
                                 bool &refused) const
{
    if (plain.isEmpty()) {
        // A password we cannot read shows as empty in the editor: leaving it empty keeps it.
        return previousUnreadable ? previousItem : QString();
    }
    if (previousPlain && !previousUnreadable && *previousPlain == plain &&
        (SecretBox::isProtected(previousItem) || !m_secrets))
        return previousItem; // unchanged: stays as stored (one found in the clear gets protected once we can)
    if (m_secrets)
        return m_secrets->protect(plain);
    refused = true;
    return previousItem;
}

QString ServerList::formatEntry(const ServerEntry &e, const std::optional<QString> &previousValue,
                                bool &refused) const
{
    refused = false;
    std::optional<ServerEntry> previous;
    QStringList previousItems; // the items exactly as stored before
    if (previousValue && *previousValue != deletedMarker) {
        previous = parseEntry(e.key, *previousValue);
        previousItems = splitDelimited(*previousValue, u' ', u'|');
    }
    const auto stored = [&](int index) {
        const QString item = previousItems.value(index);
        return item == QString(emptyPasswordPlaceholder) ? QString() : item;
    };
    const QString item = passwordItem(e.password, stored(4),
                                      previous ? std::optional<QString>(previous->password) : std::nullopt,
                                      previous && previous->passwordUnreadable, refused);
    const QString saslItem = passwordItem(
        e.saslPassword, stored(8), previous ? std::optional<QString>(previous->saslPassword) : std::nullopt,
        previous && previous->saslPasswordUnreadable, refused);

    QStringList items = {e.description, e.host, e.port, e.group};
    const bool login = e.hasLogin() || !saslItem.isEmpty();
    if (e.itemCount > 4 || !item.isEmpty() || !e.nick.isEmpty() || login) {
        items.append(item.isEmpty() ? QString(emptyPasswordPlaceholder) : item);
        items.append(e.nick);
    }
    if (login) {
        items.append(e.saslMechanism);
        items.append(e.saslAccount);
        items.append(saslItem.isEmpty() ? QString(emptyPasswordPlaceholder) : saslItem);
        items.append(e.clientCertificate);
        if (e.saslRequired)
            items.append(QStringLiteral("1"));
    }
    return joinDelimited(items, u' ', u'|');
}

QStringList ServerList::groups() const
{
    QStringList out = {allGroups.toString()};
    for (const ServerEntry &e : m_entries) {
        if (!e.group.isEmpty() && !out.contains(e.group, Qt::CaseInsensitive))
            out.append(e.group);
    }
    return out;
}

QList<ServerEntry> ServerList::entriesInGroup(QStringView group) const
{
    if (group.compare(allGroups, Qt::CaseInsensitive) == 0)
        return m_entries;
    QList<ServerEntry> out;
    for (const ServerEntry &e : m_entries) {
        if (group.compare(e.group, Qt::CaseInsensitive) == 0)
            out.append(e);
    }
    return out;
}

std::optional<ServerEntry> ServerList::entry(int key) const
{
    for (const ServerEntry &e : m_entries) {
        if (e.key == key)
            return e;
    }
    return std::nullopt;
}

int ServerList::firstFreeKey() const
{
    return freeKey(IniFile(m_path).document());
}

int ServerList::add(const ServerEntry &entry)
{
    IniFile file(m_path);
    int key = -1;
    bool refused = false;
    const bool ok = file.update([&](IniDocument &doc) {
        key = freeKey(doc);
        doc.writeText(section, QString::number(key), formatEntry(entry, std::nullopt, refused));
    });
    if (refused)
        reportRefused(entry, false);
    reload();
    return ok ? key : -1;
}

bool ServerList::update(int key, const ServerEntry &entry)
{
    if (key < 0)
        return false;
    IniFile file(m_path);
    bool refused = false;
    bool hadPassword = false;
    const bool ok = file.update([&](IniDocument &doc) {
        const std::optional<QString> previous = doc.value(section, QString::number(key));
        if (previous && *previous != deletedMarker) {
            const QString item = splitDelimited(*previous, u' ', u'|').value(4);
            hadPassword = !item.isEmpty() && item != QString(emptyPasswordPlaceholder);
        }
        doc.writeText(section, QString::number(key), formatEntry(entry, previous, refused));
    });
    if (refused)
        reportRefused(entry, hadPassword);
    reload();
    return ok;
}

bool ServerList::remove(int key)
{
    if (key < 0)
        return false;
    IniFile file(m_path);
    const bool ok = file.writeString(section, QString::number(key), deletedMarker);
    reload();
    return ok;
}

namespace {

QString withNetwork(const QString &stored, const QString &network)
{
    QStringList items = splitDelimited(stored, u' ', u'|');
    while (items.size() < 4)
        items.append(QString());
    items[3] = network;
    return joinDelimited(items, u' ', u'|');
}

QString detectedEntry(const QString &description, const QString &host, const QString &network)
{
    return joinDelimited({description, host, QStringLiteral("6667"), network}, u' ', u'|');
}

} // namespace

bool ServerList::setEntryNetwork(int key, const QString &network)
{
    if (key < 0)
        return false;
    IniFile file(m_path);
    bool found = false;
    const bool ok = file.update([&](IniDocument &doc) {
        const std::optional<QString> value = doc.value(section, QString::number(key));
        if (!value || *value == deletedMarker)
            return;
        found = true;
        doc.writeText(section, QString::number(key), withNetwork(*value, network));
    });
    reload();
    return ok && found;
}

int ServerList::addDetectedHost(const QString &description, const QString &host, const QString &network)
{
    IniFile file(m_path);
    int key = -1;
    const bool ok = file.update([&](IniDocument &doc) {
        key = freeKey(doc);
        doc.writeText(section, QString::number(key), detectedEntry(description, host, network));
    });
    reload();
    return ok ? key : -1;
}

bool ServerList::learnNetwork(const QString &host, const QString &network, const QString &name)
{
    if (host.isEmpty() || network.isEmpty())
        return false;
    IniFile file(m_path);
    bool changed = false;
    const bool ok = file.update([&](IniDocument &doc) {
        int key = 0;
        bool listed = false;
        for (;; ++key) {
            const std::optional<QString> value = doc.value(section, QString::number(key));
            if (!value || *value == deletedMarker)
                break;
            ServerEntry e = parseEntry(key, *value);
            if (e.host.compare(host, Qt::CaseInsensitive) != 0)
                continue;
            listed = true;
            if (e.group.compare(network, Qt::CaseInsensitive) != 0) {
                doc.writeText(section, QString::number(key), withNetwork(*value, network));
                changed = true;
            }
        }
        if (!listed) {
            const QString description = name.isEmpty() ? host : name + u" - " + host;
            doc.writeText(section, QString::number(key), detectedEntry(description, host, network));
            changed = true;
        }
    });
    reload();
    return ok && changed;
}

std::optional<ServerEntry> ServerList::fromEditor(const QString &description, const QString &host,
                                                  const QString &port, const QString &group,
                                                  const QString &password, const QString &nick)
{
    if (description.isEmpty() || host.isEmpty() || port.isEmpty())
        return std::nullopt;
    ServerEntry e;
    e.description = description;
    e.host = host;
    e.port = port;
    e.group = group.isEmpty() ? QStringLiteral("Servers") : group;
    e.password = password;
    e.nick = nick;
    e.itemCount = 6;
    return e;
}

std::optional<ServerEntry> ServerList::entryFor(const QString &host, quint16 port) const
{
    for (const ServerEntry &e : m_entries) {
        bool ok = false;
        const uint number = e.portNumber().toUInt(&ok);
        if (ok && number == port && e.host.compare(host, Qt::CaseInsensitive) == 0)
            return e;
    }
    return std::nullopt;
}

QString ServerList::connectCommand(const ServerEntry &entry)
{
    return (entry.isSsl() ? QStringLiteral("/SSLSERVER ") : QStringLiteral("/SERVER ")) + entry.host + u':' +
           entry.portNumber();
}

void connectToServerEntry(const ServerEntry &entry, settings &s,
                          const std::function<void(const QString &)> &console,
                          const std::function<void(const QString &)> &run)
{
    const bool customNick = !entry.nick.isEmpty();
    QString rememberedAltnick;
    if (customNick) {
        if (console)
            console(QStringLiteral("Server custom nick, changing nickprefs"));
        rememberedAltnick = s.altnick;
        s.altnick = s.nick;
        s.nick = entry.nick;
    }
    if (run)
        run(ServerList::connectCommand(entry));
    if (customNick) {
        if (console)
            console(QStringLiteral("Server custom nick, restoring nickprefs"));
        s.nick = s.altnick;
        s.altnick = rememberedAltnick;
    }
}

} // namespace kivo
