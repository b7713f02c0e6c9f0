#pragma once

#include "irc/nametable.h"
#include "irc/tidircchannel.h"

#include <QByteArrayView>

#include <memory>

namespace kivo::irc {

struct ChannelTraits
{
    static const QByteArray &name(TIdIRCChannel *const &c)
    {
        static const QByteArray none;
        return c ? c->Name : none;
    }
    static void setName(TIdIRCChannel *&c, const QByteArray &n) { c->Name = n; }
    static void moved(TIdIRCChannel *&, int) {}
    static bool indexed(TIdIRCChannel *const &c) { return c != nullptr; }
};

// The channels the client is in, in the order they were joined, found by name without case.
class TIdIRCChannels
{
public:
    TIdIRCChannels(TIdIRC *client, TIdIRCUsers *users) : m_client(client), m_users(users) {}
    ~TIdIRCChannels();
    TIdIRCChannels(const TIdIRCChannels &) = delete;
    TIdIRCChannels &operator=(const TIdIRCChannels &) = delete;

    // Frees a record of that name when there is one, then creates a new one whose
    // OnChannelUpdate is the given handler.
    TIdIRCChannel *Add(const QByteArray &name, const TIdIRCChannel::UpdateEvent &onUpdate = {});
    void Remove(QByteArrayView name);
    TIdIRCChannel *Find(QByteArrayView name) const;
    int IndexOf(QByteArrayView name) const;
    int Count() const { return m_table.count(); }
    TIdIRCChannel *Items(int index) const;
    void Clear();
    // Generation number: changes whenever records are freed.
    quint64 Generation() const { return m_generation; }

    // The server's member prefixes, which every channel's member flags follow.
    MemberPrefixes Prefixes;

    void RenameMemberEverywhere(TIdIRCUser *user, const QByteArray &newNick);
    void MemberQuitEverywhere(TIdIRCUser *user);

    template<typename F> void ForEach(F &&f) const
    {
        m_table.forEach([&](TIdIRCChannel *c) { f(c); });
    }

private:
    TIdIRC *m_client;
    TIdIRCUsers *m_users;
    NameTable<TIdIRCChannel *, ChannelTraits> m_table;
    quint64 m_generation = 0;
};

} // namespace kivo::irc
