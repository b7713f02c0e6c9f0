/*
 * Keeps the list bounded by dropping lines from the front; a limit below 1 counts as 1.
 */
#include "textview/core/linebuffer.h"

#include <limits>

namespace kivo {

bool LineBuffer::Append(QByteArray line)
{
    m_lines.append(std::move(line));
    if (m_lines.size() <= qMax(BufferLimit, 1))
        return false;
    m_lines.removeFirst();
    // Shrinks the list's spare room at the front once it piles up.
    if (m_lines.capacity() > 2 * m_lines.size() + 64)
        m_lines.squeeze();
    // A mark at -1 or below still sinks with each drop, so the guard stops it before the integer
    // overflows.
    if (MarkLine > std::numeric_limits<int>::min())
        --MarkLine;
    if (Mark2Line > std::numeric_limits<int>::min())
        --Mark2Line;
    return true;
}

void LineBuffer::SetLines(QList<QByteArray> lines)
{
    m_lines = std::move(lines);
    while (m_lines.size() > qMax(BufferLimit, 1))
        m_lines.removeFirst();
    ++m_revision;
}

void LineBuffer::Clear()
{
    m_lines.clear();
    ++m_revision;
}

} // namespace kivo
