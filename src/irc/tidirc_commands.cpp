// Handlers of the command keyword table.
#include "irc/nickfold.h"
#include "irc/tidirc.h"

namespace kivo::irc {

namespace {

// CTCP requests travel inside ordinary PRIVMSG and NOTICE text, marked by a leading 0x01 byte. The
// empty check must come first, because text[0] needs at least one byte.
bool startsWithCtcp(const QByteArray &text)
{
    return !text.isEmpty() && text[0] == '\x01';
}

// Tells a channel from a nick by its first character, which is how cmdMode chooses between channel
// modes and our own user modes. An empty name counts as no channel.
bool isChannelName(const QByteArray &name)
{
    if (name.isEmpty())
        return false;
    const char c = name[0];
    return c == '!' || c == '#' || c == '&' || c == '+';
}

} // namespace

void TIdIRC::cmdPrivmsg(TIdIRCUser *u)
{
    if (isOwnEcho() && m_line.Params[2] != m_currentNick) {
        // Our own line as the server passed it on: text and actions are told as echoes,
        // other CTCP (our own queries) is not answered.
        const QByteArray &text = m_line.Params[3];
        const bool action = text.startsWith("\x01"
                                            "ACTION ");
        if (OnOwnEcho && (action || !startsWithCtcp(text))) {
            QByteArray content = action ? text.mid(8) : text;
            if (action && content.endsWith('\x01'))
                content.chop(1);
            OnOwnEcho(this, m_line.Params[2], content, action);
        }
        return;
    }
    if (startsWithCtcp(m_line.Params[3])) {
        DecodeCtcpQuery();
        return;
    }
    if (OnMessage)
        OnMessage(this, u, m_channels.Find(m_line.Params[2]), m_line.Params[3]);
}

void TIdIRC::cmdNotice(TIdIRCUser *u)
{
    if (isOwnEcho() && m_line.Params[2] != m_currentNick)
        return;
    if (startsWithCtcp(m_line.Params[3])) {
        DecodeCtcpReply();
        return;
    }
    if (OnNotice)
        OnNotice(this, u, m_channels.Find(m_line.Params[2]), m_line.Params[3]);
}

void TIdIRC::cmdJoin(TIdIRCUser *u)
{
    const QByteArray &name = m_line.Params[2];
    if (CapEnabled("extended-join") && !m_line.Params[3].isEmpty()) {
        // JOIN <channel> <account|*> :<real name>
        u->SetRealName(m_line.Params[4]);
        const QByteArray account = m_line.Params[3] == "*" ? QByteArray() : m_line.Params[3];
        if (account != u->Account()) {
            u->SetAccount(account);
            if (OnAccountChanged)
                OnAccountChanged(this, u);
        }
    }
    if (m_line.SenderNick != m_currentNick) {
        // Another user; for a channel we do not know the event comes with a nil channel.
        TIdIRCChannel *channel = m_channels.Find(name);
        if (channel)
            channel->MemberJoined(u);
        if (OnJoin)
            OnJoin(this, u, channel);
        return;
    }
    TIdIRCChannel *channel = m_channels.Add(name, OnChannelUpdate);
    if (!channel)
        return;
    channel->IsJoined = true;
    SendLine(QByteArray("MODE " + name + ' '));
    if (OnJoined)
        OnJoined(this, channel);
}

void TIdIRC::cmdPart(TIdIRCUser *u)
{
    u->Reason = m_line.Params[3];
    const QByteArray &name = m_line.Params[2];
    TIdIRCChannel *channel = m_channels.Find(name);
    if (m_line.SenderNick != m_currentNick) {
        if (channel)
            channel->MemberParted(u);
        if (OnPart)
            OnPart(this, u, channel);
        return;
    }
    // Our own part of a channel we never recorded: nothing to report or remove.
    if (!channel)
        return;
    // The state and end reason are set before OnParted, so the handler sees a channel that has
    // already ended while its record still exists.
    channel->IsJoined = false;
    channel->EndReason = erParted;
    const QByteArray kept = name; // the slot must survive a handler that handles lines
    if (OnParted)
        OnParted(this, channel);
    m_channels.Remove(kept);
}

void TIdIRC::cmdKick(TIdIRCUser *u)
{
    u->Reason = m_line.Params[4];
    // Name and nick are copied because both are needed after events whose handlers may process
    // another line and refill m_line.
    const QByteArray name = m_line.Params[2];
    const QByteArray victimNick = m_line.Params[3];
    TIdIRCChannel *channel = m_channels.Find(name);
    if (victimNick != m_currentNick) {
        // The victim need not be known yet, so a record is held for the length of the event. The
        // generations are noted after this Add, so that only later changes count.
        TIdIRCUser *victim = m_users.Add(victimNick, {});
        if (!victim)
            return;
        const quint64 users = m_users.Generation();
        const quint64 channels = m_channels.Generation();
        victim->Reason = u->Reason;
        if (OnKick)
            OnKick(this, u, victim, channel);
        if (registryChanged(users, channels))
            return;
        if (channel)
            channel->MemberKicked(victim);
        // Checked a second time because MemberKicked ran in between. If the registry has moved on,
        // the hold is gone with it and must not be given back.
        if (m_users.Generation() == users)
            m_users.Remove(victim);
        return;
    }
    if (!channel)
        return;
    channel->IsJoined = false;
    channel->EndReason = erKicked;
    if (OnKicked)
        OnKicked(this, u, channel);
    m_channels.Remove(name);
}

// Rebuilds the mode text from the slots: "+ov", "ann", "bob" become "+ov ann bob". Empty slots
// after the first are skipped, so they leave no double spaces.
QByteArray TIdIRC::joinedModes(int firstSlot) const
{
    QByteArray modes = m_line.Param(firstSlot);
    for (int n = firstSlot + 1; n < IrcLine::kSlotCount; ++n) {
        const QByteArray &p = m_line.Params[n];
        if (!p.isEmpty()) {
            modes += ' ';
            modes += p;
        }
    }
    return modes;
}

void TIdIRC::cmdMode(TIdIRCUser *)
{
    const QByteArray &target = m_line.Params[2];
    if (isChannelName(target)) {
        TIdIRCChannel *channel = m_channels.Find(target);
        if (!channel)
            return;
        if (OnChannelMode) {
            const quint64 users = m_users.Generation();
            const quint64 channels = m_channels.Generation();
            // Raised before the modes are parsed, so the handler still sees the channel's former
            // state. The sender is looked up again and may be null.
            OnChannelMode(this, m_users.Find(m_line.SenderNick), channel, target, joinedModes(3));
            if (registryChanged(users, channels))
                return;
        }
        // Slot 2 holds the channel name; the parser takes the letters from slot 3 and their
        // parameters from slot 4 on.
        ParseChannelModes(2);
        return;
    }
    if (target != m_currentNick)
        return;
    if (OnUserMode)
        OnUserMode(this, m_line.Params[3]);
    if (ParseUserModes() && OnUserModeChanged)
        OnUserModeChanged(this);
}

void TIdIRC::cmdNick(TIdIRCUser *u)
{
    const QByteArray newNick = m_line.Params[2];
    const quint64 users = m_users.Generation();
    const quint64 channels = m_channels.Generation();
    if (m_line.SenderNick == m_currentNick) {
        const QByteArray old = m_currentNick;
        // Changed before the event, so a handler reading the current nick gets the new one and
        // receives the old one as an argument.
        m_currentNick = newNick;
        if (OnNickChanged)
            OnNickChanged(this, old);
    } else if (OnNickChange) {
        OnNickChange(this, u, newNick);
    }
    if (registryChanged(users, channels))
        return;
    // Channels go first, while the user record has not yet been renamed; they are handed that
    // record together with the new nick.
    m_channels.RenameMemberEverywhere(u, newNick);
    if (m_users.Generation() == users)
        m_users.Rename(u, newNick);
}

void TIdIRC::cmdQuit(TIdIRCUser *u)
{
    u->Reason = m_line.Params[2];
    const quint64 users = m_users.Generation();
    const quint64 channels = m_channels.Generation();
    if (OnQuit)
        OnQuit(this, u);
    if (registryChanged(users, channels))
        return;
    // Done after OnQuit, so the handler can still find the channels the user was in.
    m_channels.MemberQuitEverywhere(u);
}

void TIdIRC::cmdInvite(TIdIRCUser *u)
{
    // invite-notify: an invitation of someone else, told to the channel's members. It is no
    // invitation of ours and must never be taken as one (auto-join).
    if (!m_currentNick.isEmpty() && !nickfold::equals(m_line.Params[2], m_currentNick)) {
        if (OnInviteNotify && CapEnabled("invite-notify"))
            OnInviteNotify(this, u, m_line.Params[2], m_line.Params[3]);
        return;
    }
    if (OnInvite)
        OnInvite(this, u, m_line.Params[3]);
}

void TIdIRC::cmdKill(TIdIRCUser *u)
{
    if (OnKill)
        OnKill(this, u, m_line.Params[2], m_line.Params[3]);
}

void TIdIRC::cmdPing(TIdIRCUser *)
{
    // Answered before the event, so a slow handler does not delay the reply. The colon keeps a
    // token containing spaces in one parameter.
    SendLine(QByteArray("PONG :" + m_line.Params[2]));
    if (OnPingPong)
        OnPingPong(this);
}

void TIdIRC::cmdWallops(TIdIRCUser *u)
{
    if (OnWallops)
        OnWallops(this, u, m_line.Params[2]);
}

void TIdIRC::cmdTopic(TIdIRCUser *u)
{
    TIdIRCChannel *channel = m_channels.Find(m_line.Params[2]);
    if (!channel)
        return;
    const quint64 channels = m_channels.Generation();
    // The topic is stored before OnTopic, so the handler reads the new one from the channel. The
    // generation check that follows keeps a channel dropped during SetTopic from being used.
    channel->SetTopic(m_line.Params[3]);
    if (m_channels.Generation() != channels)
        return;
    if (OnTopic)
        OnTopic(this, u, channel, channel->Name, m_line.Params[3]);
}

// ---- commands of the capability extensions ----

// CHGHOST <new user> <new host>: the sender's record takes the new address.
void TIdIRC::cmdChghost(TIdIRCUser *u)
{
    if (m_line.Params[2].isEmpty() || m_line.Params[3].isEmpty())
        return;
    const QByteArray old = u->Address;
    u->Address = m_line.Params[2] + '@' + m_line.Params[3];
    if (OnHostChanged && old != u->Address)
        OnHostChanged(this, u, old);
}

// SETNAME <real name>
void TIdIRC::cmdSetname(TIdIRCUser *u)
{
    u->SetRealName(m_line.Params[2]);
    if (OnRealNameChanged)
        OnRealNameChanged(this, u);
}

void TIdIRC::cmdTagmsg(TIdIRCUser *u)
{
    if (OnTagMessage)
        OnTagMessage(this, u, m_channels.Find(m_line.Params[2]), m_line.Params[2]);
}

// FAIL / WARN / NOTE <command> <code> [<context>...] <description>: shown as the server
// window shows a numeric reply, the words in order.
void TIdIRC::cmdStandardReply(TIdIRCUser *u)
{
    if (!OnSystem)
        return;
    QByteArray text = m_line.Command;
    for (int n = 2; n < IrcLine::kSlotCount && !m_line.Params[n].isEmpty(); ++n)
        text += ' ' + m_line.Params[n];
    OnSystem(this, u, 0, m_line.Command, text);
}

// With echo-message the server sends our own PRIVMSG and NOTICE back; the client showed them
// when it sent them, so the echo is not raised again.
bool TIdIRC::isOwnEcho() const
{
    return !m_currentNick.isEmpty() && m_line.SenderNick == m_currentNick && CapEnabled("echo-message");
}

} // namespace kivo::irc
