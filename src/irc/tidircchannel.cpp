#include "irc/tidircchannel.h"

#include "irc/tidircuser.h"
#include "irc/tidircusers.h"

namespace kivo::irc {

TIdIRCChannel::TIdIRCChannel(TIdIRC *client, TIdIRCUsers *users, const QByteArray &name)
    : Client(client), Name(name), m_users(users)
{}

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
    int flags = 0;
    if (word.startsWith('@')) {
        word = word.sliced(1);
        flags = IrcNames::FlagOp;
        if (word.endsWith('+')) {
            word.chop(1);
            flags = IrcNames::FlagOp | IrcNames::FlagVoice;
        }
    } else if (word.startsWith('+')) {
        word = word.sliced(1);
        flags = IrcNames::FlagVoice;
    }
    // An empty nick (a doubled blank, a lone "@") is not a member.
    if (word.isEmpty() || !m_users || Names.m_table.find(word) >= 0)
        return nullptr;
    TIdIRCUser *user = m_users->Add(word, address);
    if (!user)
        return nullptr;
    // The entry shares the record's nick bytes.
    if (Names.m_table.append(user->Nick, static_cast<quint8>(flags)) < 0) {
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
