#pragma once

#include <QByteArray>
#include <QByteArrayList>

#include <array>

namespace kivo {

// The modes of a channel as the mode editor knows them: what the channel has, or what the
// user asks for.
struct ChannelModeState
{
    // The flags in the order of Tchatwin::ModeLetters: t n i m k l p s f R C O M N.
    static constexpr char Letters[] = "tnimklpsfRCOMN";
    std::array<bool, 14> Flags{};
    QByteArray Key;
    int Limit = 0;
    QByteArray FloodRule; // the +f parameter
    QByteArrayList Bans, Exceptions, Invites;

    bool Flag(char letter) const;
    void SetFlag(char letter, bool on);
};

// The mode text with its parameters that turns `have` into `want`, for one MODE line:
// "-" and the letters to remove, "+" and the letters to add, then each parameter after a
// blank in the order of its letter ("-t+m", "+k newkey", "-k+ oldkey", "-t+"). Empty when
// nothing changes.
//
// Removals come in the order t n i m k l p s, then f R C O M N, then the ban, exception and
// invite entries to remove; additions in the order t n i m k l p s, f, R C O M N, then the
// entries to add. Removing the key gives the channel's key as the parameter. A key is set
// (or changed) only with a non-empty key without blanks: an empty parameter would move the
// following ones; the limit is sent with its value whenever it is set or changed; a flood
// rule only when it is new or different.
QByteArray ChannelModeChange(const ChannelModeState &have, const ChannelModeState &want);

} // namespace kivo
