#pragma once

#include "settings/secretbox.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kivo {

struct settings;

// One server of the serverbook: the value of key <key> in section [SERVERS] of servers.ini,
// a list of items separated by blanks, items with blanks enclosed in "|":
//   description host port group [password [nickname [mechanism account saslpassword
//   certificate [required]]]]
// A port starting with "+" means SSL. Entries written by network detection have four items.
// Items 6 to 10 carry the SASL login: the mechanism ("PLAIN", "EXTERNAL", "SCRAM-SHA-256",
// empty for none), the account, its password (stored protected as the server password is),
// the client certificate file (PEM with certificate and key, for EXTERNAL) and "1" when a
// failed login ends the connection. Entries with six items read as before and are written
// back with six as long as no login is set.
struct ServerEntry
{
    int key = -1;
    QString description;
    QString host;
    QString port; // as stored, "+" for SSL included
    QString group;
    QString password; // plain text; empty when there is none (or when it cannot be read)
    QString nick;
    QString saslMechanism;
    QString saslAccount;
    QString saslPassword; // plain text, as password
    QString clientCertificate;
    bool saslRequired = false;
    int itemCount = 0;               // items found when read (missing ones read as empty)
    bool passwordUnreadable = false; // protected with a key we do not have
    bool saslPasswordUnreadable = false;

    bool hasLogin() const
    {
        return !saslMechanism.isEmpty() || !saslAccount.isEmpty() || !saslPassword.isEmpty() ||
               !clientCertificate.isEmpty() || saslRequired || saslPasswordUnreadable;
    }
    bool isSsl() const { return port.startsWith(u'+'); }
    QString portNumber() const { return isSsl() ? port.mid(1) : port; }
    bool operator==(const ServerEntry &) const = default;
};

// servers.ini: the serverbook's file. Every change is written to the file at once.
//
// Passwords are written protected by the SecretBox. Without a usable key (servers.key damaged,
// unreadable or impossible to make) the list never stores a password in the clear and never
// drops one it cannot read:
// - protected passwords found in the file stay there byte for byte;
// - an entry saved with an empty password keeps a stored password it could not read (the editor
//   shows such a password as empty, so empty means "left as it was"; typing a new one replaces it
//   when a key is available);
// - a new or changed password is not written at all: the entry keeps the password item it had
//   (none for a new entry), and the console says so.
// A password found in the clear stays as it is while there is no key, and is protected (the
// file rewritten, the console told) as soon as the list is loaded with a key.
class ServerList
{
public:
    static constexpr QStringView section = u"SERVERS";
    static constexpr QStringView deletedMarker = u"!";
    static constexpr QChar emptyPasswordPlaceholder = QChar(u'\u00A0');
    static constexpr QStringView allGroups = u"All";

    using ConsoleLine = std::function<void(const QString &)>;

    // `secrets` protects passwords written from now on and reads the protected ones found in the
    // file. Without it no password is written (see above); `keyProblem` says why there is none
    // (SecretBox::open). `console` shows the lines about passwords that could not be read or
    // saved; unread passwords are reported once per object, refused ones at every save.
    explicit ServerList(QString path, std::optional<SecretBox> secrets = std::nullopt,
                        ConsoleLine console = {}, QString keyProblem = {});

    const QString &path() const { return m_path; }
    bool reload();
    // Whether passwords can be stored (a key is available).
    bool canStorePasswords() const { return m_secrets.has_value(); }

    // Listed entries: keys 0, 1, ... up to the first missing key, "!" entries skipped.
    QList<ServerEntry> entries() const { return m_entries; }
    // "All", then every group in order of first appearance (letter case ignored; the first
    // spelling wins).
    QStringList groups() const;
    // The entries of a group (letter case ignored); "All" gives every entry.
    QList<ServerEntry> entriesInGroup(QStringView group) const;
    std::optional<ServerEntry> entry(int key) const;

    // The first key whose value is missing or "!".
    int firstFreeKey() const;
    // Writes a new entry under the first free key; returns the key, or -1 when the file could
    // not be written.
    int add(const ServerEntry &entry);
    // Rewrites the entry under its own key. A stored password that cannot be read stays when
    // `entry` has an empty password.
    bool update(int key, const ServerEntry &entry);
    // Marks the entry deleted ("!"); its key is reused by the next add.
    bool remove(int key);

    // Network detection works on these three:
    // the entries from key 0 up to the first missing or deleted one (a "!" ends this walk).
    QList<ServerEntry> detectionEntries() const { return m_detection; }
    // Writes `network` as the group (item 3) of the entry under `key`, every other item kept
    // exactly as stored (a protected password stays as it is).
    bool setEntryNetwork(int key, const QString &network);
    // Adds (description, host, "6667", network) under the first free key; returns the key, or
    // -1 when the file could not be written.
    int addDetectedHost(const QString &description, const QString &host, const QString &network);

    // Network detection in one call, without asking: walks the entries from key 0 to the first missing or
    // deleted one; an entry for `host` (letter case ignored) whose group differs gets `network` as its group;
    // a host not listed is added under the first free key as (description, host, "6667",
    // network), the description being `name` + " - " + host, or the host alone without a name.
    // Returns whether the file changed.
    bool learnNetwork(const QString &host, const QString &network, const QString &name = {});

    // An entry as the editor makes it: an empty group becomes "Servers". Nothing when the
    // description, host or port is empty (the editor then refuses OK).
    static std::optional<ServerEntry> fromEditor(const QString &description, const QString &host,
                                                 const QString &port, const QString &group,
                                                 const QString &password, const QString &nick);
    // The console command that connects to the entry: "/SSLSERVER host:port" or "/SERVER host:port".
    static QString connectCommand(const ServerEntry &entry);
    // The first listed entry for `host` (letter case ignored) and `port` (its number; SSL or
    // not does not matter): the one whose login a connection there uses.
    std::optional<ServerEntry> entryFor(const QString &host, quint16 port) const;

    ServerEntry parseEntry(int key, const QString &value) const;

private:
    // The value to store for `entry`; `previous` is the value stored under its key before.
    // Sets `refused` when a new password could not be stored protected.
    QString formatEntry(const ServerEntry &entry, const std::optional<QString> &previous,
                        bool &refused) const;
    // The stored form of a password item: `plain` protected, or the item as it was when it is
    // unchanged or cannot be read; `refused` when a new one could not be stored protected.
    QString passwordItem(const QString &plain, const QString &previousItem,
                         const std::optional<QString> &previousPlain, bool previousUnreadable,
                         bool &refused) const;
    std::pair<QString, bool> readPasswordItem(const QString &item) const;
    void reportRefused(const ServerEntry &entry, bool hadPassword) const;
    void protectClearPasswords(const QList<int> &keys);
    QString keyProblem() const;

    QString m_path;
    std::optional<SecretBox> m_secrets;
    ConsoleLine m_console;
    QString m_keyProblem;
    bool m_unreadableReported = false;
    bool m_protecting = false; // protectClearPasswords is at work (its reload must not start it again)
    QList<ServerEntry> m_entries;
    QList<ServerEntry> m_detection;
};

// Connects to an entry of the serverbook: an entry with a nickname connects under that nick
// (the console shows "Server custom nick, changing nickprefs"), and afterwards nick and
// alternative nick are back to what they were ("Server custom nick, restoring nickprefs").
// `console` shows a console line; `run` runs a console command line (the connect command).
void connectToServerEntry(const ServerEntry &entry, settings &s,
                          const std::function<void(const QString &)> &console,
                          const std::function<void(const QString &)> &run);

} // namespace kivo
