#pragma once

#include "irc/ircnames.h"
#include "irc/memberprefixes.h"
#include "irc/tidirctypes.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>

#include <cstdint>
#include <functional>

namespace kivo::irc {

// One channel the client has joined: topic, simple modes, limit, key and the member list
// with each member's prefix flags (one bit per rank of the server's PREFIX, Prefixes()). Changes are reported
// through OnChannelUpdate when it is assigned.
class TIdIRCChannel
{
public:
    using UpdateEvent = std::function<void(TIdIRCChannel *Sender, TIdIRCChannelUpdateType AUpdateType,
                                           TIdIRCUser *AUser, int AInfo)>;

    TIdIRCChannel(TIdIRC *client, TIdIRCUsers *users, const QByteArray &name,
                  const MemberPrefixes *prefixes = nullptr);
    TIdIRCChannel(const TIdIRCChannel &) = delete;
    TIdIRCChannel &operator=(const TIdIRCChannel &) = delete;

    TIdIRC *Client;
    QByteArray Name;
    QByteArray Topic;
    TIdIRCChannelModes Mode;
    int Limit = 0;
    QByteArray Key;
    IrcNames Names;
    QByteArrayList BanList; // kept empty
    bool IsJoined = false;
    TIdIRCEndReason EndReason = erNone;
    UpdateEvent OnChannelUpdate;

    void SetTopic(const QByteArray &text);
    void SetMode(TIdIRCChannelModes modes);
    void SetLimit(int limit);
    void SetKey(const QByteArray &key);

    // The prefix table the member flags follow.
    const MemberPrefixes &Prefixes() const;

    // One word of a names reply ("@nick", "%nick", "@+nick", "@nick+", "nick"). Takes a hold on the
    // member's record and returns it; returns nil and changes nothing when the nick is
    // already listed (or the word holds no nick).
    TIdIRCUser *AddNamesEntry(QByteArrayView word, QByteArrayView address);
    // Every word of a names reply's list (words separated by blanks), each as by AddNamesEntry
    // with no address.
    void AddNamesList(QByteArrayView list);
    // Whether the nick is listed, and where.
    bool Find(QByteArrayView nick, int &index) const;

    void GrantOp(TIdIRCUser *user) { SetMemberMode(user, 'o', true); }
    void RevokeOp(TIdIRCUser *user) { SetMemberMode(user, 'o', false); }
    void GrantVoice(TIdIRCUser *user) { SetMemberMode(user, 'v', true); }
    void RevokeVoice(TIdIRCUser *user) { SetMemberMode(user, 'v', false); }
    // Sets or clears the flag of a prefix mode letter (o, v, h, q, ...); other letters change
    // nothing.
    void SetMemberMode(TIdIRCUser *user, char letter, bool on)
    {
        if (const int flag = Prefixes().FlagOfMode(letter))
            changeFlags(user, flag, on);
    }
    // Replaces a listed member's flags with those of the symbols (a WHO reply's "@+").
    void SetMemberSymbols(QByteArrayView nick, QByteArrayView symbols);
    // Renames the user's entry (flags kept); reported before the record's own nick changes.
    void RenameMember(TIdIRCUser *user, const QByteArray &newNick);
    void MemberJoined(TIdIRCUser *user);
    void MemberParted(TIdIRCUser *user) { removeMember(user, cuPart); }
    void MemberKicked(TIdIRCUser *user) { removeMember(user, cuKick); }
    void MemberQuit(TIdIRCUser *user) { removeMember(user, cuQuit); }

    // Reports a change (used by the engine for cuNames).
    void Report(TIdIRCChannelUpdateType type, TIdIRCUser *user, int info)
    {
        if (OnChannelUpdate)
            OnChannelUpdate(this, type, user, info);
    }

private:
    TIdIRCUser *addMember(QByteArrayView nick, int flags, std::uint32_t hash, QByteArrayView address);
    void changeFlags(TIdIRCUser *user, int flag, bool on);
    void removeMember(TIdIRCUser *user, TIdIRCChannelUpdateType type);

    TIdIRCUsers *m_users;
    const MemberPrefixes *m_prefixes;
};

} // namespace kivo::irc
