#pragma once

#include "nametable.h"

#include <QByteArray>
#include <QByteArrayView>

namespace kivo::irc {

// One member of a channel: the nick and its flags (1 operator, 2 voice).
struct TIdIRCNameEntry
{
    QByteArray Name;
    int Flags = 0;
};

struct NameEntryTraits
{
    static const QByteArray &name(const TIdIRCNameEntry &e) { return e.Name; }
    static void setName(TIdIRCNameEntry &e, const QByteArray &n) { e.Name = n; }
    static void moved(TIdIRCNameEntry &, int) {}
    static bool indexed(const TIdIRCNameEntry &) { return true; }
};

// A channel's member list: entries in the order they were added, each nick at most once
// (compared without case). Lookups are O(1), positions O(log n).
class TIdIRCNames
{
public:
    enum : int { FlagOp = 1, FlagVoice = 2 };

    int Count() const { return m_table.count(); }
    // Position of the nick, or -1.
    int IndexOf(QByteArrayView nick) const { return m_table.indexOfSlot(m_table.find(nick)); }
    bool Contains(QByteArrayView nick) const { return m_table.find(nick) >= 0; }
    // The entry at a position (0 <= index < Count()).
    const QByteArray &Strings(int index) const { return m_table.at(m_table.slotOfIndex(index)).Name; }
    int Flags(int index) const { return m_table.at(m_table.slotOfIndex(index)).Flags; }
    // Flags of the nick's entry, or -1 when it has none.
    int FlagsOf(QByteArrayView nick) const
    {
        const int slot = m_table.find(nick);
        return slot >= 0 ? m_table.at(slot).Flags : -1;
    }

    template<typename F> void ForEach(F &&f) const
    {
        m_table.forEach([&](const TIdIRCNameEntry &e) { f(e.Name, e.Flags); });
    }

private:
    friend class TIdIRCChannel;
    NameTable<TIdIRCNameEntry, NameEntryTraits> m_table;
};

} // namespace kivo::irc
