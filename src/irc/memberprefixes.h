#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace kivo::irc {

// The member prefixes a server uses, from the PREFIX word of its 005 reply: mode letters and
// their symbols, highest rank first ("(ov)@+" until the server says otherwise). A member's
// flags hold one bit per rank: bit 0 for the highest. Up to eight ranks are kept.
class MemberPrefixes
{
public:
    static constexpr int kMaxRanks = 8;

    const QByteArray &Modes() const { return m_modes; }
    const QByteArray &Symbols() const { return m_symbols; }

    // Reads a PREFIX value ("(qaohv)~&@%+"); an empty value means the server has none.
    // Returns false and keeps the table for a value it cannot read.
    bool Read(QByteArrayView value);
    // Reads the PREFIX word among the words of a 005 reply's parameters, when there is one.
    void ReadISupport(QByteArrayView params);

    // The rank of a mode letter or of a symbol; -1 when it is not one.
    int RankOfMode(char letter) const { return int(m_modes.indexOf(letter)); }
    int RankOfSymbol(char symbol) const { return int(m_symbols.indexOf(symbol)); }
    int FlagOfMode(char letter) const
    {
        const int rank = RankOfMode(letter);
        return rank < 0 ? 0 : 1 << rank;
    }

    // Takes every leading prefix symbol off a names word ("@+bob", "%erin") and returns their
    // flags. The older form of operator and voice together, "@bob+", is read as both too.
    int TakeSymbols(QByteArrayView &word) const;
    // The symbol of the highest rank among the flags; 0 for none.
    char HighestSymbol(int flags) const;
    // The symbols of all the flags, highest first.
    QByteArray SymbolsOf(int flags) const;

private:
    QByteArray m_modes = QByteArrayLiteral("ov");
    QByteArray m_symbols = QByteArrayLiteral("@+");
};

} // namespace kivo::irc
