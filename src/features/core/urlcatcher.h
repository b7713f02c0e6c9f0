#pragma once

#include "base/userlistchecks.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace kivo {

// One caught address with the nick that posted it.
struct CaughtUrl
{
    QByteArray nick;
    QByteArray address;

    bool operator==(const CaughtUrl &) const = default;
};

// The web addresses posted in channels, kept in urlcatcher.dat in the data folder: two lines
// per entry, the nick then the address.
//
// A scan looks, letter case ignored, for the first "http://" or "https://"; only when there
// is none, for the first "www.". The address runs from there to the first blank (or the end)
// and is stored as written; the scan goes on after it. So a message may give several
// entries, and an address behind a "www." one is caught only when it has a web prefix.
//
// Every change is written to the file at once. When the file could not be read whole at load
// (too large, unreadable, damaged), it is renamed to urlcatcher.dat.damaged (.damaged.1 ...
// when taken) and a new file is written with the entries that could be read, so nothing the
// old file held is lost and the new entries are saved. Only when the file cannot be set aside
// (or the new one not written) are the new entries kept in memory, leaving the file as it was
// until the user's own changes (delete, clear) write it.
//
// User-interface thread only.
class UrlCatcher : public UrlCatch
{
public:
    explicit UrlCatcher(QString dataFolder);

    QString filePath() const { return m_path; }
    // Reads the file; a missing file gives no entries. False when the file could not be read
    // whole or held damaged entries (the entries that could be read are kept).
    bool load();
    // Takes the entries from the lines of a file, without touching the file; false when the
    // lines held damaged entries (or an odd line at the end).
    bool loadLines(const QList<QByteArray> &lines);
    // Where the last load set a damaged file aside; empty when it did not.
    const QString &setAsidePath() const { return m_setAside; }

    const QList<CaughtUrl> &entries() const { return m_entries; }

    // The addresses found in one text, in order.
    static QList<QByteArray> findUrls(const QByteArray &plainText);

    bool CatchUrls(const QByteArray &nick, const QByteArray &plainText) override;

    // The window's edits; each writes the file (false when it could not be written). The
    // nick and address comparisons are exact.
    bool clear();
    bool removeAt(qsizetype index);
    bool removeFromNick(const QByteArray &nick);
    bool removeAddress(const QByteArray &address);

private:
    bool save();
    QString setAside() const;

    QString m_path;
    QList<CaughtUrl> m_entries;
    QString m_setAside;
    bool m_keepFile = false; // the file holds more than m_entries: only user edits replace it
};

} // namespace kivo
