#pragma once

#include <QByteArray>
#include <QByteArrayList>

#include <optional>

namespace kivo {

// The sent lines of an input (the windows' `History` and `HistoryIndex`), without size
// limit. Entries are the input encoded as UTF-8, so recalling a line gives back exactly what
// was typed.
class InputHistory
{
public:
    // Enter: when the index points into the list, the line is inserted there unless it
    // equals the entry there; the index moves on in both cases. At the end it is appended.
    void Add(const QByteArray &line);
    // Up: the entry before the index (the first one stays); nothing when the list is empty.
    std::optional<QByteArray> Up();
    // Down: the entry after the index; past the last one the index becomes the count and the
    // result is empty (the input is cleared).
    QByteArray Down();

    QByteArrayList Lines;
    int Index = 0;
};

} // namespace kivo
