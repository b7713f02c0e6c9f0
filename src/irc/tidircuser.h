#pragma once

#include "irc/tidirctypes.h"

#include <QByteArray>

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
    // What the capability extensions tell of the user as the latest line about them said,
    // kept while the record lives (empty / false when nothing is known).
    QByteArray Account;  // the services account logged in to (account-notify, extended-join, account-tag)
    QByteArray RealName; // extended-join, setname, a WHO reply
    bool IsAway = false; // away-notify, a WHO reply's "G"
    int HoldCount = 1;

private:
    friend class TIdIRCUsers;
    friend struct UserTraits;
    int m_slot : 31 = -1;         // slot in the collection's table
    unsigned m_unindexed : 1 = 0; // 1 once another record took over this nick
};

} // namespace kivo::irc
