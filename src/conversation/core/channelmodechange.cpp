/*
 * Compares two channel states and writes the difference as the text of one MODE line. Letters and
 * parameters are collected separately but in the same order, since the server pairs them by
 * position. Removals are gathered first, then additions, and the parameters are joined on at the
 * end. Nothing is kept between calls.
 */
#include "conversation/core/channelmodechange.h"

namespace kivo {

namespace {

// Without the terminating null, a letter's position here is its index in Flags: 14 letters for 14
// flags, so both must grow together.
const QByteArrayView kLetters(ChannelModeState::Letters, sizeof ChannelModeState::Letters - 1);

// The member pointer lets one loop body read the same list from both states.
struct ListOf
{
    char letter;
    QByteArrayList ChannelModeState::*entries;
};

constexpr std::array<ListOf, 3> kLists{{
    {'b', &ChannelModeState::Bans},
    {'e', &ChannelModeState::Exceptions},
    {'I', &ChannelModeState::Invites},
}};

// Collects the letters of one MODE line and their parameters, in step.
struct ModeText
{
    QByteArray letters;
    QByteArrayList params;

    void add(char letter) { letters += letter; }
    void add(char letter, const QByteArray &param)
    {
        letters += letter;
        params.append(param);
    }
};

} // namespace

bool ChannelModeState::Flag(char letter) const
{
    const qsizetype at = kLetters.indexOf(letter);
    return at >= 0 && Flags[at];
}

void ChannelModeState::SetFlag(char letter, bool on)
{
    const qsizetype at = kLetters.indexOf(letter);
    if (at >= 0)
        Flags[at] = on;
}

QByteArray ChannelModeChange(const ChannelModeState &have, const ChannelModeState &want)
{
    ModeText text;
    text.letters = "-";
    const auto removed = [&](char c) { return have.Flag(c) && !want.Flag(c); };
    const auto added = [&](char c) { return !have.Flag(c) && want.Flag(c); };
    // A key with a blank would split in two: "+kl a b 5" would offer "b" as the limit.
    const bool keyUsable = !want.Key.isEmpty() && !want.Key.contains(' ');

    for (char c : QByteArrayView("tnimklps")) {
        if (!removed(c))
            continue;
        // When the channel's key is not known, the key typed by the user stands in; with neither,
        // 'k' goes without a parameter.
        const QByteArray &key = have.Key.isEmpty() ? want.Key : have.Key;
        if (c == 'k' && !key.isEmpty())
            text.add(c, key);
        else
            text.add(c);
    }
    for (char c : QByteArrayView("fRCOMN")) {
        if (removed(c))
            text.add(c);
    }
    for (const ListOf &list : kLists) {
        for (const QByteArray &mask : have.*list.entries) {
            if (!(want.*list.entries).contains(mask))
                text.add(list.letter, mask);
        }
    }

    // More than the lone "-" means there are removals, so "-t" becomes "-t+"; otherwise the "-" is
    // replaced.
    if (text.letters.size() > 1)
        text.letters += '+';
    else
        text.letters = "+";

    for (char c : QByteArrayView("tnim")) {
        if (added(c))
            text.add(c);
    }
    // A changed key is sent as a plain +k, with no -k before it.
    if (want.Flag('k') && keyUsable && (added('k') || want.Key != have.Key))
        text.add('k', want.Key);
    if (want.Flag('l') && (added('l') || want.Limit != have.Limit))
        text.add('l', QByteArray::number(want.Limit));
    for (char c : QByteArrayView("ps")) {
        if (added(c))
            text.add(c);
    }
    if (want.Flag('f') && !want.FloodRule.isEmpty() && (added('f') || want.FloodRule != have.FloodRule))
        text.add('f', want.FloodRule);
    for (char c : QByteArrayView("RCOMN")) {
        if (added(c))
            text.add(c);
    }
    for (const ListOf &list : kLists) {
        for (const QByteArray &mask : want.*list.entries) {
            if (!(have.*list.entries).contains(mask))
                text.add(list.letter, mask);
        }
    }

    // Only the single "+" is left, so nothing was removed or added.
    if (text.letters.size() <= 1)
        return {};
    QByteArray out = text.letters;
    // Dropping t and adding m, key x and limit 5 gives "-t+mkl x 5".
    for (const QByteArray &param : text.params)
        out += ' ' + param;
    return out;
}

} // namespace kivo
