#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <array>
#include <vector>

namespace kivo {

// Smiley substitution of the conversation view. The ordered smiley texts of the loaded pack:
// entry i stands for image i. One pass looks for the first entry (in list order) that occurs
// after a space and is followed by a space, or after a space at the very end of the text
// (letter case ignored, ASCII), and replaces that entry's text (not the spaces) by 0x07 and i
// in decimal. Passes repeat until one finds nothing.
class SmileyTable
{
public:
    SmileyTable() = default;
    explicit SmileyTable(const QList<QByteArray> &entries);

    bool isEmpty() const { return m_entries.empty(); }
    qsizetype size() const { return qsizetype(m_entries.size()); }

    // The substituted text; unchanged when the table is empty.
    QByteArray Substitute(QByteArray text) const;

private:
    struct Match
    {
        int entry = -1;
        qsizetype pos = -1; // start of the entry's text
    };
    Match findFirst(QByteArrayView text) const;

    std::vector<QByteArray> m_entries;               // upper case
    std::array<std::vector<int>, 256> m_byFirstByte; // entry indexes by their first byte, in order
};

} // namespace kivo
