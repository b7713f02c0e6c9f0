#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <utility>
#include <vector>

namespace kivo {

// A fixed set of patterns searched for in one pass over a text (Aho-Corasick): the cost of a
// search grows with the text, not with the number of patterns. Each pattern has a number;
// FirstMatch answers the smallest number of the patterns that occur in the text. Built once,
// searched many times. `Char` is char (bytes) or char16_t (UTF-16 code units).
template<typename Char> class PatternSet
{
public:
    static constexpr int none = INT_MAX;

    PatternSet() { m_nodes.emplace_back(); }

    // Adds a pattern (empty ones are ignored); call Build() after the last one.
    template<typename Text> void Add(const Text &pattern, int number)
    {
        if (pattern.size() == 0)
            return;
        int node = 0;
        for (auto c : pattern) {
            const int next = child(node, Char(c));
            if (next >= 0) {
                node = next;
                continue;
            }
            m_nodes.emplace_back();
            const int created = int(m_nodes.size()) - 1;
            insertEdge(node, Char(c), created);
            node = created;
        }
        m_nodes[size_t(node)].best = std::min(m_nodes[size_t(node)].best, number);
    }

    void Build()
    {
        // Breadth first: a node's fallback is the longest proper suffix that is also a path,
        // and its best number takes the fallback's in.
        std::vector<int> queue;
        for (const auto &edge : m_nodes[0].edges) {
            m_nodes[size_t(edge.second)].fail = 0;
            queue.push_back(edge.second);
        }
        for (size_t i = 0; i < queue.size(); ++i) {
            const int node = queue[i];
            for (const auto &edge : m_nodes[size_t(node)].edges) {
                int f = m_nodes[size_t(node)].fail;
                int target = child(f, edge.first);
                while (target < 0 && f != 0) {
                    f = m_nodes[size_t(f)].fail;
                    target = child(f, edge.first);
                }
                const int fail = (target >= 0 && target != edge.second) ? target : 0;
                Node &n = m_nodes[size_t(edge.second)];
                n.fail = fail;
                n.best = std::min(n.best, m_nodes[size_t(fail)].best);
                queue.push_back(edge.second);
            }
        }
    }

    bool IsEmpty() const { return m_nodes.size() == 1; }

    // The smallest number of a pattern found in `text`, or `none`.
    template<typename Text> int FirstMatch(const Text &text) const
    {
        int best = none;
        int node = 0;
        for (auto c : text) {
            const Char ch = Char(c);
            int next = child(node, ch);
            while (next < 0 && node != 0) {
                node = m_nodes[size_t(node)].fail;
                next = child(node, ch);
            }
            node = next < 0 ? 0 : next;
            best = std::min(best, m_nodes[size_t(node)].best);
        }
        return best;
    }

private:
    struct Node
    {
        std::vector<std::pair<Char, int>> edges; // sorted by character
        int fail = 0;
        int best = none;
    };

    int child(int node, Char c) const
    {
        const auto &edges = m_nodes[size_t(node)].edges;
        const auto it = std::lower_bound(edges.begin(), edges.end(), c,
                                         [](const std::pair<Char, int> &e, Char v) { return e.first < v; });
        return (it != edges.end() && it->first == c) ? it->second : -1;
    }
    void insertEdge(int node, Char c, int target)
    {
        auto &edges = m_nodes[size_t(node)].edges;
        const auto it = std::lower_bound(edges.begin(), edges.end(), c,
                                         [](const std::pair<Char, int> &e, Char v) { return e.first < v; });
        edges.insert(it, {c, target});
    }

    std::vector<Node> m_nodes;
};

} // namespace kivo
