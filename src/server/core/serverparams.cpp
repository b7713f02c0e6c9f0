#include "server/core/serverparams.h"

#include <algorithm>

namespace kivo::server {

bool ServerParamList::Set(const QByteArray &name, const QByteArray &value)
{
    const QByteArray key = name.toUpper();
    const auto found = m_index.constFind(key);
    if (found != m_index.cend()) {
        m_entries[*found].second = value;
        return true;
    }
    if (m_entries.size() >= MaxEntries)
        return false;
    m_index.insert(key, m_entries.size());
    m_entries.append({key, value});
    return true;
}

QByteArray ServerParamList::Get(const QByteArray &name) const
{
    // Stored names are upper-cased, so the upper-cased name finds its entry without case.
    const auto found = m_index.constFind(name.toUpper());
    return found == m_index.cend() ? QByteArray() : m_entries[*found].second;
}

QByteArray PrefixRanks::SymbolFor(char letter) const
{
    const qsizetype i = modes.indexOf(letter);
    if (i < 0 || i >= symbols.size())
        return {};
    return symbols.mid(i, 1);
}

bool ReadServerParams(const QByteArray &content, ServerParamList &params, PrefixRanks &ranks, bool *full)
{
    bool prefixRead = false;
    // Positions into the content rather than copies of its rest, so a long line costs linear
    // time. `from` is where the remaining text starts.
    qsizetype from = 0;
    qsizetype a = -1; // the next "=" at or after `from`, kept while words before it are skipped
    for (;;) {
        if (a < from)
            a = content.indexOf('=', from);
        if (a < 0)
            break;
        const qsizetype c = content.indexOf(' ', from);
        // Only when the "=" lies in the first word is that word a pair.
        if (c >= 0 && c < a) {
            from = c + 1;
            continue;
        }
        const QByteArray name = content.mid(from, a - from);
        const QByteArray value = c >= 0 ? content.mid(a + 1, c - a - 1) : content.mid(a + 1);
        if (!params.Set(name, value) && full)
            *full = true;
        if (name.compare("PREFIX", Qt::CaseInsensitive) == 0 && value.startsWith('(')) {
            const qsizetype close = value.indexOf(')');
            if (close > 0) {
                ranks.modes = value.mid(1, close - 1);
                ranks.symbols = value.mid(close + 1);
                prefixRead = true;
            }
        }
        params.Set(QByteArrayLiteral("*_PREFIXM"), ranks.modes);
        params.Set(QByteArrayLiteral("*_PREFIXC"), ranks.symbols);
        if (c < 0)
            break;
        from = c + 1;
    }
    return prefixRead;
}

QByteArray NetworkNameFromWelcome(const QByteArray &content, bool *found)
{
    if (found)
        *found = false;
    const QByteArray upper = content.toUpper();
    const qsizetype p = upper.indexOf("WELCOME TO THE");
    if (p < 0)
        return {};
    const QByteArray rest = content.mid(p + 15);
    const qsizetype q = rest.toUpper().indexOf("NETWORK");
    if (q < 0)
        return {};
    if (found)
        *found = true;
    return rest.left(std::max<qsizetype>(0, q - 1));
}

} // namespace kivo::server
