/*
 * Moves a cursor, Index, through the sent lines: Add stores there and steps past, Up and Down stop
 * at the ends.
 */
#include "conversation/core/inputhistory.h"

#include <algorithm>

namespace kivo {

void InputHistory::Add(const QByteArray &line)
{
    if (!Lines.isEmpty() && Index < Lines.size()) {
        // Sending a recalled line unchanged adds no duplicate; an edited one goes in before it.
        if (Lines[Index] != line)
            Lines.insert(Index, line);
        ++Index;
        return;
    }
    Index = std::clamp(Index, 0, int(Lines.size()));
    Lines.insert(Index, line);
    ++Index;
}

std::optional<QByteArray> InputHistory::Up()
{
    if (Lines.isEmpty())
        return std::nullopt;
    Index = std::clamp(Index - 1, 0, int(Lines.size()) - 1);
    return Lines[Index];
}

QByteArray InputHistory::Down()
{
    ++Index;
    if (Index >= Lines.size()) {
        Index = int(Lines.size());
        return {};
    }
    Index = std::max(Index, 0);
    return Lines[Index];
}

} // namespace kivo
