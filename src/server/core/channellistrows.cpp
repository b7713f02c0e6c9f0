#include "server/core/channellistrows.h"

#include "textview/core/formatcodes.h"

#include <algorithm>
#include <numeric>

namespace kivo::server {

ChannelListRows::ChannelListRows(QList<ChannelListRow> rows) : m_rows(std::move(rows))
{
    const size_t n = size_t(m_rows.size());
    m_users.reserve(n);
    m_foldedChannel.reserve(n);
    m_foldedTopic.reserve(n);
    for (const ChannelListRow &row : std::as_const(m_rows)) {
        bool ok = false;
        const int users = row.users.toInt(&ok);
        m_users.push_back(ok ? users : 0);
        m_foldedChannel.push_back(row.channel.toLower());
        m_foldedTopic.push_back(StripCodes(row.topic).toLower());
    }
    m_sorted.resize(n);
    std::iota(m_sorted.begin(), m_sorted.end(), 0);
    m_shown = m_sorted;
}

bool ChannelListRows::accepts(int stored) const
{
    if (m_users[stored] < m_minUsers)
        return false;
    if (m_filter.isEmpty())
        return true;
    return m_foldedChannel[stored].contains(m_filter) || m_foldedTopic[stored].contains(m_filter);
}

void ChannelListRows::refilter()
{
    m_shown.clear();
    if (m_filter.isEmpty() && m_minUsers <= 0) {
        m_shown = m_sorted;
        return;
    }
    for (int stored : m_sorted) {
        if (accepts(stored))
            m_shown.push_back(stored);
    }
}

void ChannelListRows::SetFilter(const QByteArray &text, int minUsers)
{
    m_filter = text.toLower();
    m_minUsers = minUsers;
    refilter();
}

const std::vector<int> &ChannelListRows::ranks(std::vector<int> &cache, const std::vector<QByteArray> &keys)
{
    if (cache.size() == keys.size())
        return cache;
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&keys](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
    cache.assign(keys.size(), 0);
    int rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && keys[size_t(order[i - 1])] != keys[size_t(order[i])])
            ++rank;
        cache[size_t(order[i])] = rank;
    }
    return cache;
}

void ChannelListRows::Sort(int column, bool descending)
{
    m_sortColumn = column;
    m_descending = descending;
    std::iota(m_sorted.begin(), m_sorted.end(), 0);
    // Ties keep the listing's order, also when descending.
    const auto sortBy = [this, descending](auto key) {
        std::stable_sort(m_sorted.begin(), m_sorted.end(),
                         [&](int a, int b) { return descending ? key(b) < key(a) : key(a) < key(b); });
    };
    switch (column) {
    case ChannelColumn: {
        const std::vector<int> &rank = ranks(m_channelRanks, m_foldedChannel);
        sortBy([&rank](int i) { return rank[size_t(i)]; });
        break;
    }
    case UsersColumn:
        sortBy([this](int i) { return m_users[size_t(i)]; });
        break;
    case TopicColumn: {
        const std::vector<int> &rank = ranks(m_topicRanks, m_foldedTopic);
        sortBy([&rank](int i) { return rank[size_t(i)]; });
        break;
    }
    default:
        m_sortColumn = ListingOrder;
        m_descending = false;
        break;
    }
    refilter();
}

} // namespace kivo::server
