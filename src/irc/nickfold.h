#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

namespace kivo::irc {

// Case-insensitive comparison of nicks and channel names.
//
// Names compare as text with case ignored: pure ASCII names by their ASCII lower case (the
// common, allocation-free path), other names after Unicode case folding of their decoded
// text (UTF-8 when the bytes are valid UTF-8, else each byte as one Latin-1 character).
// IRC case mapping ([ equal to {) is deliberately not applied.
namespace nickfold {

// A hash that is equal for names that compare equal.
std::uint32_t hash(QByteArrayView name);
// Whether two names compare equal with case ignored.
bool equals(QByteArrayView a, QByteArrayView b);
// The folded form (ASCII lower case or Unicode case folding, as UTF-8).
QByteArray folded(QByteArrayView name);

} // namespace nickfold
} // namespace kivo::irc
