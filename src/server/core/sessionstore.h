#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace kivo {
class IniDocument;
class IniFile;
} // namespace kivo

namespace kivo::server {

// The stored session: the open connections with their channels, kept in Kivo.ini (section
// sessiondata: objects = count, session0 ... = one entry each, host ":" ["+"] port "/"
// channels) and replayed at the next start through "/URLCONNECT irc://" + entry.
//
// `sessionmanager`: 0 disabled, 1 ask, 2 enabled. A question gets its title and text and
// answers yes (true) or no.
namespace SessionStore {

using Question = std::function<bool(const QString &title, const QString &text)>;

QString KeepTitle();
QString KeepText();
QString RestoreTitle();
QString RestoreText();

// At shutdown, before the server windows close. Nothing happens when sessionmanager is 0 (an
// earlier session stays); a "no" to the question stores an empty session. False when the file
// could not be written.
bool Store(IniFile &ini, int sessionmanager, const QStringList &entries, const Question &ask);

// At start-up: the console commands that restore the stored session, in order; none when
// sessions are off, nothing is stored or the user says no. At most maxIndexedItems entries
// are read, whatever count the file claims.
QStringList Restore(const IniFile &ini, int sessionmanager, const Question &ask);
QStringList Restore(const IniDocument &ini, int sessionmanager, const Question &ask);

// The stored entries as they are (host ":" ["+"] port "/" channels), whatever sessionmanager
// says; at most kMaxEntries, up to the first missing one.
constexpr int kMaxEntries = 1000;
QStringList StoredEntries(const IniFile &ini);

} // namespace SessionStore

} // namespace kivo::server
