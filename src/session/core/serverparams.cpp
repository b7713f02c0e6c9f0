/*
 * Collects what a server announces in its numeric replies: the name and value pairs of 005, the
 * nick prefixes inside them, and the network name in the text of 001. ReadServerParams() adds to
 * the list and ranks its caller passes in, so several 005 replies build up one picture, a later
 * value replacing an earlier one of the same name.
 */
#include "session/core/serverparams.h"

#include <algorithm>

namespace kivo::session {

void ServerParamList::Set(const QByteArray &name, const QByteArray &value)
{
    const QByteArray key = name.toUpper();
    for (Entry &e : m_entries) {
        // A plain comparison is enough because stored names are already upper-cased; a replaced
        // entry keeps its place in the order.
        if (e.first == key) {
            e.second = value;
            return;
        }
    }
    m_entries.append({key, value});
}

QByteArray ServerParamList::Get(const QByteArray &name) const
{
    for (const Entry &e : m_entries) {
        if (e.first.compare(name, Qt::CaseInsensitive) == 0)
            return e.second;
    }
    return {};
}

QByteArray PrefixRanks::SymbolFor(char letter) const
{
    const qsizetype i = modes.indexOf(letter);
    if (i < 0 || i >= symbols.size())
        return {};
    return symbols.mid(i, 1);
}

bool ReadServerParams(const QByteArray &content, ServerParamList &params, PrefixRanks &ranks)
{
    bool prefixRead = false;
    QByteArray text = content;
    for (;;) {
        const qsizetype a = text.indexOf('=');
        if (a < 0)
            break;
        const qsizetype c = text.indexOf(' ');
        const QByteArray name = text.left(a);
        QByteArray value;
        if (c >= 0) {
            // For "nick PREFIX=(ov)@+ ..." the first blank comes before the "=", so "nick" is
            // dropped; the next round reads PREFIX with "(ov)@+", which gives the modes "ov" and
            // the symbols "@+".
            value = a < c ? text.mid(a + 1, c - a - 1) : QByteArray();
        } else {
            value = text.mid(a + 1);
        }
        // Only when the "=" lies in the first word is that word a pair.
        if (c < 0 || a < c) {
            params.Set(name, value);
            if (name.compare("PREFIX", Qt::CaseInsensitive) == 0 && value.startsWith('(')) {
                const qsizetype close = value.indexOf(')');
                if (close > 0) {
                    ranks.modes = value.mid(1, close - 1);
                    ranks.symbols = value.mid(close + 1);
                    prefixRead = true;
                }
            }
            // Written after each pair, not just after PREFIX, so both entries exist even when the
            // server sends no PREFIX; they then hold the ranks the caller passed in.
            params.Set(QByteArrayLiteral("*_PREFIXM"), ranks.modes);
            params.Set(QByteArrayLiteral("*_PREFIXC"), ranks.symbols);
        }
        if (c < 0)
            break;
        text = text.mid(c + 1);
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
    // 15 is the 14 characters of the phrase and the blank after it. "Welcome to the Example
    // Network" leaves "Example Network", where "NETWORK" is at 8 and the name is the first 7
    // characters. With nothing before "Network" the name is empty although found is true.
    const QByteArray rest = content.mid(p + 15);
    const qsizetype q = rest.toUpper().indexOf("NETWORK");
    if (q < 0)
        return {};
    if (found)
        *found = true;
    return rest.left(std::max<qsizetype>(0, q - 1));
}

} // namespace kivo::session
