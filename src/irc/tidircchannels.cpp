#include "irc/tidircchannels.h"

#include <vector>

namespace kivo::irc {

TIdIRCChannels::~TIdIRCChannels()
{
    Clear();
}

TIdIRCChannel *TIdIRCChannels::Add(const QByteArray &name, const TIdIRCChannel::UpdateEvent &onUpdate)
{
    Remove(name);
    auto *channel = new TIdIRCChannel(m_client, m_users, name, &Prefixes);
    channel->OnChannelUpdate = onUpdate;
    if (m_table.append(channel) < 0) {
        delete channel;
        return nullptr;
    }
    return channel;
}

void TIdIRCChannels::Remove(QByteArrayView name)
{
    const int slot = m_table.find(name);
    if (slot < 0)
        return;
    TIdIRCChannel *channel = m_table.at(slot);
    // ChannelTraits reads the name from the record, so the slot is erased while the record still
    // exists.
    m_table.erase(slot);
    delete channel;
    ++m_generation;
}

TIdIRCChannel *TIdIRCChannels::Find(QByteArrayView name) const
{
    const int slot = m_table.find(name);
    return slot >= 0 ? m_table.at(slot) : nullptr;
}

int TIdIRCChannels::IndexOf(QByteArrayView name) const
{
    return m_table.indexOfSlot(m_table.find(name));
}

TIdIRCChannel *TIdIRCChannels::Items(int index) const
{
    const int slot = m_table.slotOfIndex(index);
    return slot >= 0 ? m_table.at(slot) : nullptr;
}

void TIdIRCChannels::Clear()
{
    m_table.forEach([](TIdIRCChannel *c) { delete c; });
    m_table.clear();
    ++m_generation;
}

void TIdIRCChannels::RenameMemberEverywhere(TIdIRCUser *user, const QByteArray &newNick)
{
    const quint64 generation = m_generation;
    const std::vector<int> liveSlotList = m_table.liveSlots();
    for (int slot : liveSlotList) {
        if (m_generation != generation)
            return; // a handler freed channels
        m_table.at(slot)->RenameMember(user, newNick);
    }
}

void TIdIRCChannels::MemberQuitEverywhere(TIdIRCUser *user)
{
    const quint64 generation = m_generation;
    const std::vector<int> liveSlotList = m_table.liveSlots();
    for (int slot : liveSlotList) {
        if (m_generation != generation)
            return;
        m_table.at(slot)->MemberQuit(user);
    }
}

} // namespace kivo::irc
