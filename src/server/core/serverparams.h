#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>

namespace kivo::server {

// What a server says about itself in reply 005 ("ISUPPORT"): name and value pairs in arrival
// order. Names are stored upper-cased and found without case. Beside the server's own names
// the window keeps "*_PREFIXM" and "*_PREFIXC", the nick-prefix mode letters and symbols.
// Names are found through a hash, and the list holds at most MaxEntries names, so a server
// that sends endless parameters costs neither quadratic time nor unbounded memory.
class ServerParamList
{
public:
    using Entry = QPair<QByteArray, QByteArray>;
    static constexpr qsizetype MaxEntries = 1024;

    // Replaces the value of the entry named name (upper-cased), or appends the pair. Returns
    // false (and stores nothing) when the name is new and the list is full.
    bool Set(const QByteArray &name, const QByteArray &value);
    // The value of the entry whose name equals `name` without case; empty when there is none.
    QByteArray Get(const QByteArray &name) const;
    bool isEmpty() const { return m_entries.isEmpty(); }
    const QList<Entry> &Entries() const { return m_entries; }
    void Clear()
    {
        m_entries.clear();
        m_index.clear();
    }

private:
    QList<Entry> m_entries;
    QHash<QByteArray, qsizetype> m_index; // upper-cased name -> position in m_entries
};

// Nick-prefix ranks: mode letters and their symbols, highest rank first.
struct PrefixRanks
{
    QByteArray modes = QByteArrayLiteral("qohv");
    QByteArray symbols = QByteArrayLiteral("~@%+");

    // The symbol at the letter's position among the modes; empty when the letter is not there
    // (or the server gave fewer symbols than letters).
    QByteArray SymbolFor(char letter) const;
};

// Reads the content of one 005 reply into `params` (and `ranks`, from PREFIX). The first word
// (the own nick) and words without "=" are skipped; parsing ends at the first remaining text
// without "=". Returns whether a PREFIX with a "(modes)symbols" value was read. `full` (when
// given) is set when a pair was dropped because the list holds MaxEntries names.
bool ReadServerParams(const QByteArray &content, ServerParamList &params, PrefixRanks &ranks,
                      bool *full = nullptr);

// The network name in the text of reply 001: what follows "Welcome to the " up to the blank
// before "Network" (compared without case). `found` tells whether "Network" was there at all.
QByteArray NetworkNameFromWelcome(const QByteArray &content, bool *found);

} // namespace kivo::server
