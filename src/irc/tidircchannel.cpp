#include "irc/tidircchannel.h"

#include "irc/tidircuser.h"
#include "irc/tidircusers.h"

#include <cstring>

namespace kivo::irc {

TIdIRCChannel::TIdIRCChannel(TIdIRC *client, TIdIRCUsers *users, const QByteArray &name,
                             const MemberPrefixes *prefixes)
    : Client(client), Name(name), m_users(users), m_prefixes(prefixes)
{}

const MemberPrefixes &TIdIRCChannel::Prefixes() const
{
    static const MemberPrefixes classic;
    return m_prefixes ? *m_prefixes : classic;
}

void TIdIRCChannel::SetTopic(const QByteArray &text)
{
    Topic = text;
    Report(cuTopic, nullptr, 0);
}

void TIdIRCChannel::SetMode(TIdIRCChannelModes modes)
{
    Mode = modes;
    Report(cuMode, nullptr, 0);
}

void TIdIRCChannel::SetLimit(int limit)
{
    Limit = limit;
    Report(cuMode, nullptr, 0);
}

void TIdIRCChannel::SetKey(const QByteArray &key)
{
    Key = key;
    Report(cuMode, nullptr, 0);
}

TIdIRCUser *TIdIRCChannel::AddNamesEntry(QByteArrayView word, QByteArrayView address)
{
    const int flags = Prefixes().TakeSymbols(word);
    // An empty nick (a doubled blank, a lone "@") is not a member.
    if (word.isEmpty() || !m_users)
        return nullptr;
    return addMember(word, flags, nickfold::hash(word), address);
}

void TIdIRCChannel::AddNamesList(QByteArrayView list)
{
    if (!m_users)
        return;
    // Words go in batches: the whole batch is hashed and its index entries are requested
    // before the first member is added, so the memory loads overlap instead of queueing.
    struct Word
    {
        QByteArrayView nick;
        int flags;
        std::uint32_t hash;
    };
    constexpr int kBatch = 64;
    Word batch[kBatch];
    const MemberPrefixes &prefixes = Prefixes();
    const char *p = list.data();
    const char *end = p + list.size();
    while (p < end) {
        int n = 0;
        while (p < end && n < kBatch) {
            const char *blank = static_cast<const char *>(std::memchr(p, ' ', static_cast<size_t>(end - p)));
            const char *wordEnd = blank ? blank : end;
            QByteArrayView word(p, wordEnd - p);
            p = blank ? blank + 1 : end;
            const int flags = prefixes.TakeSymbols(word);
            if (word.isEmpty())
                continue;
            const std::uint32_t hash = nickfold::hash(word);
            Names.m_table.prefetch(hash);
            m_users->prefetch(hash);
            batch[n++] = Word{word, flags, hash};
        }
        for (int i = 0; i < n; ++i)
            addMember(batch[i].nick, batch[i].flags, batch[i].hash, {});
    }
}

// Adds the member unless listed already (nil then); the nick is not empty.
TIdIRCUser *TIdIRCChannel::addMember(QByteArrayView nick, int flags, std::uint32_t hash,
                                     QByteArrayView address)
{
    // One hash serves the member list and the user records.
    NameTable<QByteArray, NameEntryTraits>::Spot spot;
    if (Names.m_table.find(nick, hash, spot) >= 0)
        return nullptr;
    TIdIRCUser *user = m_users->addHashed(nick, hash, address);
    if (!user)
        return nullptr;
    // The entry shares the record's nick bytes (which may differ from the word in case only).
    if (Names.m_table.append(user->Nick, static_cast<quint8>(flags), hash, spot) < 0) {
        m_users->Remove(user);
        return nullptr;
    }
    return user;
}

bool TIdIRCChannel::Find(QByteArrayView nick, int &index) const
{
    index = Names.IndexOf(nick);
    return index >= 0;
}

void TIdIRCChannel::changeFlags(TIdIRCUser *user, int flag, bool on)
{
    if (!user)
        return;
    const int slot = Names.m_table.find(user->Nick);
    if (slot < 0)
        return;
    quint8 &flags = Names.m_table.tag(slot);
    flags = static_cast<quint8>(on ? (flags | flag) : (flags & ~flag));
    Report(cuUser, user, flags);
}

void TIdIRCChannel::SetMemberSymbols(QByteArrayView nick, QByteArrayView symbols)
{
    const int slot = Names.m_table.find(nick);
    if (slot < 0)
        return;
    const MemberPrefixes &prefixes = Prefixes();
    int flags = 0;
    for (const char symbol : symbols) {
        if (const int rank = prefixes.RankOfSymbol(symbol); rank >= 0)
            flags |= 1 << rank;
    }
    quint8 &tag = Names.m_table.tag(slot);
    if (tag == flags)
        return;
    tag = static_cast<quint8>(flags);
    if (m_users)
        Report(cuUser, m_users->Find(nick), flags);
}

void TIdIRCChannel::RenameMember(TIdIRCUser *user, const QByteArray &newNick)
{
    if (!user)
        return;
    int slot = Names.m_table.find(user->Nick);
    if (slot < 0)
        return;
    const int other = Names.m_table.find(newNick);
    if (other >= 0 && other != slot) {
        // A leftover entry already carries the new nick: it cannot be two members, so the
        // leftover goes (reported as a part without a user record).
        if (OnChannelUpdate)
            Report(cuPart, nullptr, Names.m_table.indexOfSlot(other));
        Names.m_table.erase(Names.m_table.find(newNick));
        slot = Names.m_table.find(user->Nick);
        if (slot < 0)
            return;
    }
    if (OnChannelUpdate) {
        Report(cuNick, user, Names.m_table.indexOfSlot(slot));
        slot = Names.m_table.find(user->Nick); // the handler may have changed the list
    }
    Names.m_table.rename(slot, newNick);
}

void TIdIRCChannel::MemberJoined(TIdIRCUser *user)
{
    if (!user || Names.m_table.find(user->Nick) >= 0)
        return;
    const int slot = Names.m_table.append(user->Nick, 0);
    if (slot >= 0 && OnChannelUpdate)
        Report(cuJoin, user, Names.m_table.indexOfSlot(slot));
}

void TIdIRCChannel::removeMember(TIdIRCUser *user, TIdIRCChannelUpdateType type)
{
    if (!user)
        return;
    const int slot = Names.m_table.find(user->Nick);
    if (slot < 0)
        return;
    if (OnChannelUpdate) {
        Report(type, user, Names.m_table.indexOfSlot(slot));
        // The handler may have changed the list.
        Names.m_table.erase(Names.m_table.find(user->Nick));
        return;
    }
    Names.m_table.erase(slot);
}

} // namespace kivo::irc
