#pragma once

#include <QtGlobal>

#include <initializer_list>

namespace kivo::irc {

class TIdIRC;
class TIdIRCUser;
class TIdIRCUsers;
class TIdIRCChannel;
class TIdIRCChannels;

// Connection state; the numbers are the stored values.
enum TIdIRCState : quint8 {
    irsDisconnecting = 0,
    irsDisconnected = 1,
    irsConnecting = 2,
    irsLoggingOn = 3,
    irsOnline = 4,
};

enum TIdIRCUserMode : quint8 { umInvisible, umOperator, umServerNotices, umWallops };

// Simple channel modes, in the order of their bits (bit 0 first).
enum TIdIRCChannelModeFlag : quint8 {
    mdPrivate,    // p
    mdSecret,     // s
    mdInviteOnly, // i
    mdTopicLock,  // t
    mdNoOutside,  // n
    mdModerated,  // m
    mdLimit,      // l
    mdKey,        // k
};

enum TIdIRCChannelUpdateType : quint8 {
    cuMode,
    cuTopic,
    cuUser,
    cuNames,
    cuNick,
    cuJoin,
    cuPart,
    cuKick,
    cuQuit
};

// Why a channel record stopped being joined.
enum TIdIRCEndReason : quint8 { erNone = 0, erParted = 1, erKicked = 2 };

// A small set of enum values, stored as bits.
template<typename E> class TSet
{
public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> values)
    {
        for (E e : values)
            m_bits |= 1u << e;
    }
    static constexpr TSet fromBits(quint32 bits)
    {
        TSet s;
        s.m_bits = bits;
        return s;
    }
    constexpr bool contains(E e) const { return (m_bits >> e) & 1u; }
    constexpr void include(E e) { m_bits |= 1u << e; }
    constexpr void exclude(E e) { m_bits &= ~(1u << e); }
    constexpr void set(E e, bool on) { on ? include(e) : exclude(e); }
    constexpr quint32 bits() const { return m_bits; }
    constexpr bool isEmpty() const { return m_bits == 0; }
    friend constexpr bool operator==(TSet a, TSet b) { return a.m_bits == b.m_bits; }

private:
    quint32 m_bits = 0;
};

using TIdIRCUserModes = TSet<TIdIRCUserMode>;
using TIdIRCChannelModes = TSet<TIdIRCChannelModeFlag>;

} // namespace kivo::irc
