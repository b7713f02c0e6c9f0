#pragma once

#include "server/core/serverprompts.h"

#include <QByteArray>
#include <QList>

#include <vector>

namespace kivo::server {

// The channels of one listing, stored once, and the order the list shows them in: an index
// vector over the stored rows. Filtering and sorting rearrange indexes only, never rows, so
// a listing of a hundred thousand channels stays quick to filter and sort.
//
// The listing's own order (the server window sorts it by the whole line) is column -1.
// Sorting is stable on the listing's order; the filter keeps the current sort.
class ChannelListRows
{
public:
    enum Column { ListingOrder = -1, ChannelColumn = 0, UsersColumn = 1, TopicColumn = 2 };

    ChannelListRows() = default;
    explicit ChannelListRows(QList<ChannelListRow> rows);

    // Rows shown now, and the stored row behind a shown one.
    int Count() const { return int(m_shown.size()); }
    int Total() const { return int(m_rows.size()); }
    const ChannelListRow &Shown(int row) const { return m_rows.at(m_shown.at(row)); }
    int StoredIndex(int row) const { return m_shown.at(row); }
    // The user count of a stored row as a number (0 when the server sent something else).
    int Users(int stored) const { return m_users.at(stored); }
    const QList<ChannelListRow> &Stored() const { return m_rows; }

    // Keeps the rows whose channel or topic (without formatting codes) contains `text`,
    // letters compared without case (ASCII), and that have at least `minUsers` users. An
    // empty text and 0 keep every row. `text` is in the rows' encoding.
    void SetFilter(const QByteArray &text, int minUsers = 0);
    // Sorts by a column (names and topics without case, users as numbers).
    void Sort(int column, bool descending = false);
    int SortColumn() const { return m_sortColumn; }
    bool SortDescending() const { return m_descending; }

private:
    bool accepts(int stored) const;
    void refilter();
    // The place of every stored row in the order of `keys` (equal keys share a place), made
    // on the first sort by that column: later sorts compare numbers, not texts.
    static const std::vector<int> &ranks(std::vector<int> &cache, const std::vector<QByteArray> &keys);

    QList<ChannelListRow> m_rows;
    std::vector<int> m_users;
    std::vector<QByteArray> m_foldedChannel; // lower-case channel names
    std::vector<QByteArray> m_foldedTopic;   // lower-case topics without codes
    std::vector<int> m_channelRanks, m_topicRanks;
    std::vector<int> m_sorted; // every stored row in the sort order
    std::vector<int> m_shown;  // the rows of m_sorted the filter keeps
    QByteArray m_filter;
    int m_minUsers = 0;
    int m_sortColumn = ListingOrder;
    bool m_descending = false;
};

} // namespace kivo::server
