#include "textview/core/smileytable.h"

#include "textview/core/formatcodes.h"

#include <algorithm>
#include <cstring>

namespace kivo {

namespace {

inline unsigned char upper(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? c - 32 : c;
}

bool equalsUpper(const char *text, const QByteArray &entryUpper)
{
    const qsizetype n = entryUpper.size();
    for (qsizetype k = 0; k < n; ++k) {
        if (upper(static_cast<unsigned char>(text[k])) != static_cast<unsigned char>(entryUpper[k]))
            return false;
    }
    return true;
}

// Whether " entry" occurs before position p (a blank at a smaller index).
bool occursBefore(QByteArrayView text, qsizetype p, const QByteArray &entryUpper)
{
    const char *d = text.data();
    for (qsizetype q = 0; q < p; ++q) {
        if (d[q] == ' ' && q + 1 + entryUpper.size() <= text.size() && equalsUpper(d + q + 1, entryUpper))
            return true;
    }
    return false;
}

} // namespace

SmileyTable::SmileyTable(const QList<QByteArray> &entries)
{
    m_entries.reserve(size_t(entries.size()));
    for (const QByteArray &e : entries) {
        QByteArray u = e;
        for (char &c : u)
            c = char(upper(static_cast<unsigned char>(c)));
        m_entries.push_back(u);
    }
    for (size_t i = 0; i < m_entries.size(); ++i) {
        // An empty entry would match at every space, and one holding a code byte could find
        // its own replacement again: neither can be found as text.
        const QByteArray &e = m_entries[i];
        if (e.isEmpty() ||
            std::any_of(e.begin(), e.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
            continue;
        m_byFirstByte[static_cast<unsigned char>(m_entries[i][0])].push_back(int(i));
    }
}

SmileyTable::Match SmileyTable::findFirst(QByteArrayView text) const
{
    // For every entry the first " E " occurrence, else the first " E" when it ends the text;
    // the entry with the lowest index that has either wins.
    const char *d = text.data();
    const qsizetype n = text.size();
    Match best;
    for (qsizetype p = 0; p + 1 < n; ++p) {
        if (d[p] != ' ')
            continue;
        const auto &bucket = m_byFirstByte[upper(static_cast<unsigned char>(d[p + 1]))];
        for (int idx : bucket) {
            if (best.entry >= 0 && idx > best.entry)
                break;
            const QByteArray &e = m_entries[size_t(idx)];
            const qsizetype end = p + 1 + e.size();
            if (end > n || !equalsUpper(d + p + 1, e))
                continue;
            const bool spaced = end < n && d[end] == ' ';
            const bool atEnd = end == n;
            if (!spaced && !atEnd)
                continue;
            if (best.entry == idx)
                continue; // an earlier spaced occurrence of this entry is already kept
            // The end occurrence counts only when it is the entry's first occurrence after a blank.
            if (atEnd && occursBefore(text, p, e))
                continue;
            best = Match{idx, p + 1};
        }
    }
    return best;
}

QByteArray SmileyTable::Substitute(QByteArray text) const
{
    if (m_entries.empty())
        return text;
    // A replacement starts with a code byte and holds no blank, so it is never found again;
    // every pass uses up one blank-preceded place, which bounds the passes.
    for (qsizetype pass = 0, limit = text.count(' ') + 1; pass < limit; ++pass) {
        const Match m = findFirst(text);
        if (m.entry < 0)
            return text;
        text.replace(m.pos, m_entries[size_t(m.entry)].size(), SmileyCode(m.entry));
    }
    return text;
}

} // namespace kivo
