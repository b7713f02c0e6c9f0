#pragma once

#include "base/colorroles.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <cstdint>
#include <vector>

namespace kivo {

namespace irc {
class IrcNames;
class MemberPrefixes;
} // namespace irc

// The nick list of a channel window (`NameList`): one entry per member, a status prefix
// symbol (or none) and the nick, kept sorted.
//
// Order: by prefix first (entries with the same prefix stand together; symbols in the order
// % & @ ~ + and any other symbol by its punctuation rank, entries without a prefix last), then
// by the nick with letter case ignored (punctuation before digits before letters; bytes of
// 0x80 and above after letters, by value), then by the bytes themselves. A nick is listed at
// most once; nicks are found by their exact bytes.
//
// Storage: the nicks share the engine's bytes (implicitly shared QByteArray, no copy per
// member); the order is a vector of slot numbers kept sorted by binary-search insertion, so a
// join or part moves 4 bytes per member at most and a rebuild is one sort. Rebuilds reset the
// model; single changes insert, remove or move one row.
class NickListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles {
        EntryRole = Qt::UserRole + 1, // QByteArray: prefix + nick, as the list shows it
        NickRole,                     // QByteArray: the nick
        PrefixRole,                   // QByteArray: the prefix symbol or empty
        ColorRoleRole,                // int: cOpNick ("@"), cVoNick ("+"), cHopNick ("%") or cNickList
        PaletteIndexRole,             // int: that role's palette index in Colors()
        AwayRole,                     // bool: the member is away (the list shows them greyed)
    };

    explicit NickListModel(QObject *parent = nullptr);

    // QAbstractListModel. DisplayRole is the entry decoded (UTF-8 when parseutf8, else the
    // system code page).
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    void SetParseUtf8(bool on) { m_parseUtf8 = on; }
    void SetColors(const ColorRoles &colors) { m_colors = colors; }
    const ColorRoles &Colors() const { return m_colors; }

    int Count() const { return int(m_order.size()); }
    // Row access (0 <= row < Count()).
    const QByteArray &Nick(int row) const { return m_slots[m_order[row]].nick; }
    char Prefix(int row) const { return m_slots[m_order[row]].prefix; }
    QByteArray Entry(int row) const;
    static ColorRole ColorRoleFor(char prefix);

    // Row of the nick (exact bytes), or -1.
    int IndexOfNick(QByteArrayView nick) const;
    bool Contains(QByteArrayView nick) const { return IndexOfNick(nick) >= 0; }
    // Adds an entry at its sorted place; false (nothing changes) when the nick is listed or empty.
    bool AddNick(const QByteArray &nick, char prefix = 0);
    bool RemoveNick(QByteArrayView nick);
    // Same prefix, new nick; false when the old nick is not listed. A listed new nick (another
    // entry) is dropped first, so a nick is never listed twice.
    bool RenameNick(QByteArrayView oldNick, const QByteArray &newNick);
    // Prefix 0 removes it; false when the nick is not listed.
    bool SetPrefix(QByteArrayView nick, char prefix);
    // The prefix of the nick's entry; 0 when it has none or is not listed.
    char PrefixOf(QByteArrayView nick) const;
    // Whether the member is away; kept through renames and prefix changes, cleared by a
    // rebuild. False when the nick is not listed.
    bool SetAway(QByteArrayView nick, bool away);
    bool IsAway(QByteArrayView nick) const;
    void Clear();

    // Replaces the whole list with a channel's members: operators get `opSymbol`, voiced
    // members that are not operators `voiceSymbol` (0: none). The nicks share the engine's bytes.
    void Rebuild(const irc::IrcNames &names, char opSymbol, char voiceSymbol = 0);
    // Replaces the whole list with a channel's members, each shown with the symbol of its
    // highest prefix in the server's table.
    void Rebuild(const irc::IrcNames &names, const irc::MemberPrefixes &prefixes);
    // Replaces the whole list (a nick listed twice keeps its first entry).
    void Rebuild(const std::vector<std::pair<QByteArray, char>> &entries);

    // Calls f(row, nick, prefix) for every entry in list order; f returns false to stop.
    template<typename F> void ForEach(F &&f) const
    {
        for (int row = 0; row < Count(); ++row) {
            const Slot &s = m_slots[m_order[row]];
            if (!f(row, s.nick, s.prefix))
                return;
        }
    }

private:
    struct Slot
    {
        QByteArray nick;
        std::uint64_t key = 0; // collation weights of the prefix and the first 7 nick bytes
        char prefix = 0;
        bool away = false;
    };

    static std::uint64_t makeKey(char prefix, QByteArrayView nick);
    static bool less(const Slot &a, const Slot &b);
    static int compare(char prefixA, std::uint64_t keyA, QByteArrayView nickA, char prefixB,
                       std::uint64_t keyB, QByteArrayView nickB);
    // Row where an entry of this prefix and nick stands or would stand.
    int lowerBound(char prefix, std::uint64_t key, QByteArrayView nick) const;
    int findRow(QByteArrayView nick) const;
    int newSlot(const QByteArray &nick, char prefix);
    void freeSlot(int slot);
    void countPrefix(char prefix, int delta);
    void resetStorage();
    void sortAll();
    // Moves the entry at `row` (whose slot changed) to its sorted place.
    void reposition(int row);

    std::vector<Slot> m_slots;
    std::vector<int> m_freeSlots;
    std::vector<int> m_order;             // slots in list order
    std::array<int, 256> m_prefixCount{}; // entries per prefix byte (0: none)
    std::vector<char> m_activePrefixes;   // prefix bytes with entries, for lookups by nick
    ColorRoles m_colors = defaultColorRoles();
    bool m_parseUtf8 = false;
};

} // namespace kivo
