// Channel and user mode parsing.
#include "irc/tidirc.h"

namespace kivo::irc {

namespace {

// Text that is not a whole number, or is too large for an int, gives 0, the same value that "-l"
// sets.
int toLimit(const QByteArray &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : 0;
}

// Covers the letters that take no parameter. On false the flag is left unset, so the caller must
// test the result before using it.
bool simpleMode(char c, TIdIRCChannelModeFlag &flag)
{
    switch (c) {
    case 'p':
        flag = mdPrivate;
        return true;
    case 's':
        flag = mdSecret;
        return true;
    case 'i':
        flag = mdInviteOnly;
        return true;
    case 't':
        flag = mdTopicLock;
        return true;
    case 'n':
        flag = mdNoOutside;
        return true;
    case 'm':
        flag = mdModerated;
        return true;
    default:
        return false;
    }
}

} // namespace

bool TIdIRC::ParseChannelModes(int s)
{
    // Copies: handlers below may handle further lines and overwrite the slots.
    const QByteArray name = m_line.Param(s);
    const QByteArray letters = m_line.Param(s + 1);
    std::array<QByteArray, IrcLine::kSlotCount> params;
    for (int n = s + 2; n < IrcLine::kSlotCount; ++n)
        params[n] = m_line.Params[n];
    const auto param = [&](int n) -> const QByteArray & {
        static const QByteArray empty;
        return n < IrcLine::kSlotCount ? params[n] : empty;
    };

    TIdIRCChannel *channel = m_channels.Find(name);
    if (!channel)
        return false;
    const quint64 users = m_users.Generation();
    const quint64 channels = m_channels.Generation();
    const auto gone = [&] { return registryChanged(users, channels); };
    TIdIRCUser *setter = m_users.Find(m_line.SenderNick);
    TIdIRCChannelModes modes = channel->Mode;
    bool adding = true;
    int p = s + 2;

    for (char c : letters) {
        if (channel->Prefixes().RankOfMode(c) >= 0) {
            const QByteArray &nick = param(p);
            ++p;
            // A member who joined after the names reply has no record of their own; a
            // record is held for the change so the flag is kept and the event names them.
            TIdIRCUser *target = nick.isEmpty() ? nullptr : m_users.Find(nick);
            bool held = false;
            if (!target && !nick.isEmpty() && channel->Names.Contains(nick)) {
                target = m_users.Add(nick, {});
                held = target != nullptr;
            }
            const ModeTargetEvent *event = nullptr;
            if (c == 'o')
                event = adding ? &OnOp : &OnDeop;
            else if (c == 'v')
                event = adding ? &OnVoice : &OnDevoice;
            if (event && *event)
                (*event)(this, setter, channel, target);
            if (gone())
                return false;
            channel->SetMemberMode(target, c, adding);
            if (held)
                m_users.Remove(target);
            continue;
        }
        switch (c) {
        case '+':
            adding = true;
            break;
        case '-':
            adding = false;
            break;
        case 'b': {
            const auto &event = adding ? OnBan : OnUnban;
            if (event)
                event(this, setter, channel, param(p));
            ++p;
            break;
        }
        case 'k':
            if (adding) {
                channel->SetKey(param(p));
                modes.include(mdKey);
                ++p;
            } else {
                channel->SetKey(QByteArray());
                modes.exclude(mdKey);
            }
            break;
        case 'l':
            if (adding) {
                channel->SetLimit(toLimit(param(p)));
                modes.include(mdLimit);
                ++p;
            } else {
                channel->SetLimit(0);
                modes.exclude(mdLimit);
            }
            break;
        default: {
            TIdIRCChannelModeFlag flag;
            if (simpleMode(c, flag))
                modes.set(flag, adding);
            break;
        }
        }
        if (gone())
            return false;
    }
    if (modes == channel->Mode)
        return false;
    channel->SetMode(modes);
    return true;
}

// Works on a copy of our own modes and reports whether the result differs, which is what cmdMode
// needs to raise OnUserModeChanged. Unknown letters are ignored, and letters before any sign count
// as added.
bool TIdIRC::ParseUserModes()
{
    TIdIRCUserModes modes = m_userMode;
    bool adding = true;
    for (char c : m_line.Params[3]) {
        switch (c) {
        case '+':
            adding = true;
            break;
        case '-':
            adding = false;
            break;
        case 'i':
            modes.set(umInvisible, adding);
            break;
        case 'o':
            modes.set(umOperator, adding);
            break;
        case 's':
            modes.set(umServerNotices, adding);
            break;
        case 'w':
            modes.set(umWallops, adding);
            break;
        default:
            break;
        }
    }
    if (modes == m_userMode)
        return false;
    m_userMode = modes;
    return true;
}

} // namespace kivo::irc
