#pragma once

#include <QByteArray>
#include <QList>

namespace kivo {

// The lines of one conversation, oldest first, bounded by BufferLimit, with the two line
// marks (-1 or less: none). Appending past the limit drops the oldest line and moves both
// marks up by one.
class LineBuffer
{
public:
    static constexpr int DefaultBufferLimit = 600;

    const QList<QByteArray> &Lines() const { return m_lines; }
    qsizetype Count() const { return m_lines.size(); }
    const QByteArray &Line(qsizetype index) const { return m_lines[index]; }

    // Returns true when the oldest line was dropped to make room.
    bool Append(QByteArray line);
    // Replacing or clearing from outside: every cached layout of the lines is stale.
    void SetLines(QList<QByteArray> lines);
    void Clear();
    // Counts replacements and clears, so a view can tell its cached rows are stale.
    quint64 Revision() const { return m_revision; }

    int BufferLimit = DefaultBufferLimit;
    int MarkLine = -1;
    int Mark2Line = -1;

private:
    QList<QByteArray> m_lines;
    quint64 m_revision = 0;
};

} // namespace kivo
