#pragma once

#include "irc/tidirctypes.h"

#include <QByteArray>

#include <memory>

namespace kivo::irc {

// One user known to the engine: the sender of a line, a kick victim, a member seen in a
// names reply, or the client itself. Records are counted: whoever takes a hold through
// TIdIRCUsers::Add gives it back with TIdIRCUsers::Remove, and the record is freed when the
// last hold goes.
class TIdIRCUser
{
public:
    TIdIRC *Client = nullptr;
    QByteArray Nick;      // lookup key (compared without case)
    QByteArray Address;   // user@host, or the server name for a server's record
    void *Data = nullptr; // free for the application
    QByteArray Reason;    // last part/kick/quit reason or away text seen for this user
    bool IsAway = false;  // away-notify, a WHO reply's "G"
    int HoldCount = 1;

    // What the capability extensions tell of the user as the latest line about them said,
    // kept while the record lives (empty when nothing is known). Most members of a large
    // channel never have either, so the two live apart and only once one is set.
    // The services account logged in to (account-notify, extended-join, account-tag).
    const QByteArray &Account() const { return m_identity ? m_identity->account : emptyText(); }
    // From extended-join, setname or a WHO reply.
    const QByteArray &RealName() const { return m_identity ? m_identity->realName : emptyText(); }
    void SetAccount(const QByteArray &account);
    void SetRealName(const QByteArray &realName);

private:
    friend class TIdIRCUsers;
    friend struct UserTraits;
    struct Identity
    {
        QByteArray account, realName;
    };
    static const QByteArray &emptyText();
    Identity &identity();
    std::unique_ptr<Identity> m_identity;
    int m_slot : 31 = -1;         // slot in the collection's table
    unsigned m_unindexed : 1 = 0; // 1 once another record took over this nick
};

} // namespace kivo::irc
