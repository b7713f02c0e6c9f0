#pragma once

#include "irc/nametable.h"

#include <QByteArray>
#include <QByteArrayView>

namespace kivo::irc {

// A channel member is its nick; its flags (one bit per prefix rank, MemberPrefixes; with the
// classic "(ov)@+" 1 is operator and 2 voice) are the table's tag byte.
struct NameEntryTraits
{
    static const QByteArray &name(const QByteArray &e) { return e; }
    static void setName(QByteArray &e, const QByteArray &n) { e = n; }
    static void moved(QByteArray &, int) {}
    static bool indexed(const QByteArray &) { return true; }
};

// A channel's member list: entries in the order they were added, each nick at most once
// (compared without case). Lookups are O(1), positions O(log n).
class IrcNames
{
public:
    enum : int { FlagOp = 1, FlagVoice = 2 };

    int Count() const { return m_table.count(); }
    // Position of the nick, or -1.
    int IndexOf(QByteArrayView nick) const { return m_table.indexOfSlot(m_table.find(nick)); }
    bool Contains(QByteArrayView nick) const { return m_table.find(nick) >= 0; }
    // The entry at a position; an empty nick with flags 0 outside 0 <= index < Count().
    const QByteArray &Strings(int index) const
    {
        static const QByteArray none;
        return inRange(index) ? m_table.at(m_table.slotOfIndex(index)) : none;
    }
    int Flags(int index) const { return inRange(index) ? m_table.tag(m_table.slotOfIndex(index)) : 0; }
    // Flags of the nick's entry, or -1 when it has none.
    int FlagsOf(QByteArrayView nick) const
    {
        const int slot = m_table.find(nick);
        return slot >= 0 ? m_table.tag(slot) : -1;
    }

    // Calls f(nick, flags) for every member in order.
    template<typename F> void ForEach(F &&f) const
    {
        for (int slot : m_table.liveSlots())
            f(m_table.at(slot), int(m_table.tag(slot)));
    }

private:
    bool inRange(int index) const { return index >= 0 && index < Count(); }

    friend class TIdIRCChannel;
    NameTable<QByteArray, NameEntryTraits> m_table;
};

} // namespace kivo::irc
