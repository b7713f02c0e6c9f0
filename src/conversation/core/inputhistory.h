#pragma once

#include "base/commandhistory.h"

#include <QByteArray>

namespace kivo {

// The sent lines of a conversation window's input (`History` and `HistoryIndex`), without
// size limit. Entries are the input encoded as UTF-8, so recalling a line gives back exactly
// what was typed.
using InputHistory = BasicCommandHistory<QByteArray>;

} // namespace kivo
