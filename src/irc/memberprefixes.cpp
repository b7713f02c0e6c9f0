#include "irc/memberprefixes.h"

namespace kivo::irc {

bool MemberPrefixes::Read(QByteArrayView value)
{
    if (value.isEmpty()) {
        m_modes.clear();
        m_symbols.clear();
        return true;
    }
    if (!value.startsWith('('))
        return false;
    const qsizetype close = value.indexOf(')');
    if (close < 0)
        return false;
    const QByteArrayView modes = value.sliced(1, close - 1);
    const QByteArrayView symbols = value.sliced(close + 1);
    if (modes.size() != symbols.size() || modes.size() > kMaxRanks)
        return false;
    for (qsizetype i = 0; i < modes.size(); ++i) {
        // A blank or a duplicate would make the names words ambiguous.
        if (symbols[i] <= ' ' || modes[i] <= ' ' || symbols.first(i).contains(symbols[i]) ||
            modes.first(i).contains(modes[i]))
            return false;
    }
    m_modes = modes.toByteArray();
    m_symbols = symbols.toByteArray();
    return true;
}

void MemberPrefixes::ReadISupport(QByteArrayView params)
{
    while (!params.isEmpty()) {
        const qsizetype blank = params.indexOf(' ');
        const QByteArrayView word = blank < 0 ? params : params.first(blank);
        if (word.startsWith(':'))
            return; // the closing text
        if (word.size() >= 7 && word.first(7).compare("PREFIX=", Qt::CaseInsensitive) == 0)
            Read(word.sliced(7));
        if (blank < 0)
            return;
        params = params.sliced(blank + 1);
    }
}

int MemberPrefixes::TakeSymbols(QByteArrayView &word) const
{
    int flags = 0;
    while (!word.isEmpty()) {
        const int rank = RankOfSymbol(word.front());
        if (rank < 0)
            break;
        flags |= 1 << rank;
        word = word.sliced(1);
    }
    const int op = RankOfSymbol('@');
    const int voice = RankOfSymbol('+');
    if (op >= 0 && voice >= 0 && (flags & (1 << op)) && word.size() > 1 && word.endsWith('+')) {
        word.chop(1);
        flags |= 1 << voice;
    }
    return flags;
}

char MemberPrefixes::HighestSymbol(int flags) const
{
    for (qsizetype rank = 0; rank < m_symbols.size(); ++rank) {
        if (flags & (1 << rank))
            return m_symbols[rank];
    }
    return 0;
}

QByteArray MemberPrefixes::SymbolsOf(int flags) const
{
    QByteArray out;
    for (qsizetype rank = 0; rank < m_symbols.size(); ++rank) {
        if (flags & (1 << rank))
            out += m_symbols[rank];
    }
    return out;
}

} // namespace kivo::irc
