#pragma once

#include "irc/nickfold.h"

#include <QByteArray>

#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

namespace kivo::irc {

// A vector in chunks of 1024 elements: growing never moves elements nor allocates more
// than one chunk ahead, so a large table keeps almost no unused room. The first chunk
// grows as a plain vector does, so a small table stays small.
template<typename T> class ChunkedVector
{
public:
    static constexpr int kShift = 10;
    static constexpr int kChunk = 1 << kShift;

    int size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T &operator[](int i) { return m_chunks[i >> kShift][i & (kChunk - 1)]; }
    const T &operator[](int i) const { return m_chunks[i >> kShift][i & (kChunk - 1)]; }
    T &back() { return (*this)[m_size - 1]; }
    void push_back(T value)
    {
        if ((m_size >> kShift) == static_cast<int>(m_chunks.size())) {
            m_chunks.emplace_back();
            if (m_size > 0)
                m_chunks.back().reserve(kChunk);
        }
        m_chunks.back().push_back(std::move(value));
        ++m_size;
    }
    void pop_back()
    {
        m_chunks.back().pop_back();
        --m_size;
        if (m_chunks.back().empty())
            m_chunks.pop_back();
    }
    void reserve(int) {}
    void clear()
    {
        m_chunks = std::vector<std::vector<T>>();
        m_size = 0;
    }

private:
    std::vector<std::vector<T>> m_chunks;
    int m_size = 0;
};

// Items kept in arrival order with a case-insensitive index on their names.
//
// The order is what IndexOf/Items see; the index makes lookups by name O(1). Removal leaves
// a hole that a rank tree (Fenwick tree over 64-slot blocks) skips, so position <-> index
// conversions are O(log n) and no operation walks the whole list, except a compaction that
// runs when holes outnumber items (amortised O(1) per removal).
//
// Each slot keeps its name's hash, so growing the index never hashes a name again, and callers
// that hash a name once can pass the hash to find/append.
//
// Slots are stable until a removal compacts the table; Traits::moved tells the item its new
// slot then. Traits needs: static const QByteArray &name(const Item &),
// static void setName(Item &, const QByteArray &), static void moved(Item &, int slot),
// static bool indexed(const Item &) (false for an item taken out of the index).
template<typename Item, typename Traits> class NameTable
{
public:
    static constexpr int kMaxSlots = (1 << 26) - 4;

    int count() const { return m_live; }
    int slotEnd() const { return m_slots.size(); }
    bool isLive(int slot) const
    {
        return slot >= 0 && slot < slotEnd() && (m_bits[slot >> 6] >> (slot & 63)) & 1u;
    }
    Item &at(int slot) { return m_slots[slot].item; }
    const Item &at(int slot) const { return m_slots[slot].item; }
    // A byte kept beside each item (a channel member's flags).
    quint8 &tag(int slot) { return m_slots[slot].tag; }
    quint8 tag(int slot) const { return m_slots[slot].tag; }

    // Where a name that find() did not see goes in the index; good until the index is rebuilt.
    struct Spot
    {
        std::uint32_t pos = 0;
        quint64 epoch = 0; // 0: no place known
    };

    // Slot of the item with this name, or -1.
    int find(QByteArrayView name) const { return find(name, nickfold::hash(name)); }
    // The same with the name's nickfold::hash already at hand.
    int find(QByteArrayView name, std::uint32_t h) const
    {
        Spot spot;
        return find(name, h, spot);
    }
    // The same, and for an absent name the place its append can take (see append).
    int find(QByteArrayView name, std::uint32_t h, Spot &spot) const
    {
        if (m_table.empty())
            return -1;
        const std::uint32_t tag = h >> 26;
        const std::uint32_t mask = static_cast<std::uint32_t>(m_table.size() - 1);
        for (std::uint32_t i = h & mask;; i = (i + 1) & mask) {
            const std::uint32_t e = m_table[i];
            if (e == kEmpty) {
                spot = Spot{i, m_epoch};
                return -1;
            }
            if (e != kDeleted && (e >> 26) == tag) {
                const int slot = static_cast<int>(e & kSlotMask) - 2;
                const Slot &s = m_slots[slot];
                if (s.hash == h && nickfold::equals(Traits::name(s.item), name))
                    return slot;
            }
        }
    }

    // Starts loading the index entry where a name with this hash is looked for (a hint for
    // callers that are about to look up a batch of names).
    void prefetch(std::uint32_t h) const
    {
        if (!m_table.empty())
            __builtin_prefetch(&m_table[h & static_cast<std::uint32_t>(m_table.size() - 1)]);
    }

    // Appends an item (the caller made sure its name is not present); returns its slot, or
    // -1 when the table is full.
    int append(Item item, quint8 tag = 0)
    {
        const std::uint32_t h = nickfold::hash(Traits::name(item));
        return append(std::move(item), tag, h);
    }
    // The same with the item's name's nickfold::hash already at hand.
    int append(Item item, quint8 tag, std::uint32_t h) { return append(std::move(item), tag, h, Spot()); }
    // The same with the spot a find() of the name gave (the index walk is not repeated when
    // the index was not rebuilt since).
    int append(Item item, quint8 tag, std::uint32_t h, Spot spot)
    {
        if (slotEnd() >= kMaxSlots) {
            compact();
            if (slotEnd() >= kMaxSlots)
                return -1;
        }
        const int slot = slotEnd();
        m_slots.push_back(Slot{std::move(item), h, tag});
        if ((slot & 63) == 0) {
            m_bits.push_back(0);
            const int k = static_cast<int>(m_bits.size()); // 1-based Fenwick node of this block
            m_tree.push_back(prefix(k - 1) - prefix(k - (k & -k)));
        }
        m_bits[slot >> 6] |= std::uint64_t(1) << (slot & 63);
        addToBlock(slot >> 6, 1);
        ++m_live;
        // Appends fill empty places only, and only a rebuild empties one: a spot from the
        // current index is still the first empty place on its name's run.
        if (spot.epoch == m_epoch && !needsRehash() && m_table[spot.pos] == kEmpty) {
            m_table[spot.pos] = ((h >> 26) << 26) | static_cast<std::uint32_t>(slot + 2);
            ++m_used;
        } else {
            placeOrRehash(slot);
        }
        return slot;
    }

    // Removes the item at this slot; other slots may move (Traits::moved reports it).
    void erase(int slot)
    {
        if (!isLive(slot))
            return;
        if (Traits::indexed(m_slots[slot].item))
            removeIndex(slot);
        else
            --m_unindexed;
        m_bits[slot >> 6] &= ~(std::uint64_t(1) << (slot & 63));
        addToBlock(slot >> 6, -1);
        m_slots[slot].item = Item();
        m_slots[slot].tag = 0;
        --m_live;
        ++m_dead;
        if (slot == slotEnd() - 1)
            trimTail();
        if (m_dead > 64 && m_dead > m_live)
            compact();
    }

    // Takes the item out of the index (it keeps its place in the order); the caller then
    // makes Traits::indexed false for it.
    void unindex(int slot)
    {
        if (isLive(slot) && Traits::indexed(m_slots[slot].item)) {
            removeIndex(slot);
            ++m_unindexed;
        }
    }

    // Gives the item at this slot a new name and re-indexes it.
    void rename(int slot, const QByteArray &name)
    {
        if (!isLive(slot))
            return;
        removeIndex(slot);
        Traits::setName(m_slots[slot].item, name);
        m_slots[slot].hash = nickfold::hash(name);
        placeOrRehash(slot);
    }

    // Position among the live items (what IndexOf reports).
    int indexOfSlot(int slot) const
    {
        if (!isLive(slot))
            return -1;
        const int block = slot >> 6;
        const std::uint64_t below = m_bits[block] & ((std::uint64_t(1) << (slot & 63)) - 1);
        return prefix(block) + std::popcount(below);
    }

    // Slot of the live item at this position, or -1.
    int slotOfIndex(int index) const
    {
        if (index < 0 || index >= m_live)
            return -1;
        const int n = static_cast<int>(m_tree.size());
        int pos = 0;
        int rem = index;
        for (int step = std::bit_floor(static_cast<unsigned>(n)); step > 0; step >>= 1) {
            if (pos + step <= n && m_tree[pos + step - 1] <= rem) {
                pos += step;
                rem -= m_tree[pos - 1];
            }
        }
        std::uint64_t bits = m_bits[pos];
        for (; rem > 0; --rem)
            bits &= bits - 1;
        return pos * 64 + std::countr_zero(bits);
    }

    // Calls f(item) for every live item in order. f must not add or remove items.
    template<typename F> void forEach(F &&f) const
    {
        for (int b = 0; b < static_cast<int>(m_bits.size()); ++b) {
            for (std::uint64_t bits = m_bits[b]; bits; bits &= bits - 1)
                f(m_slots[b * 64 + std::countr_zero(bits)].item);
        }
    }

    // Live slots in order (a snapshot, for walks that may change the table).
    std::vector<int> liveSlots() const
    {
        std::vector<int> out;
        out.reserve(m_live);
        for (int b = 0; b < static_cast<int>(m_bits.size()); ++b) {
            for (std::uint64_t bits = m_bits[b]; bits; bits &= bits - 1)
                out.push_back(b * 64 + std::countr_zero(bits));
        }
        return out;
    }

    void clear()
    {
        m_slots.clear();
        m_bits.clear();
        m_tree.clear();
        m_table.clear();
        ++m_epoch;
        m_live = 0;
        m_dead = 0;
        m_unindexed = 0;
        m_used = 0;
    }

private:
    static constexpr std::uint32_t kEmpty = 0;
    static constexpr std::uint32_t kDeleted = 1;
    static constexpr std::uint32_t kSlotMask = (1u << 26) - 1;

    int prefix(int blocks) const
    {
        int sum = 0;
        for (int k = blocks; k > 0; k -= k & -k)
            sum += m_tree[k - 1];
        return sum;
    }

    void addToBlock(int block, int delta)
    {
        const int n = static_cast<int>(m_tree.size());
        for (int k = block + 1; k <= n; k += k & -k)
            m_tree[k - 1] += delta;
    }

    bool needsRehash() const { return (m_used + 1) * 3 > static_cast<std::int64_t>(m_table.size()) * 2; }

    // The item at `slot` is live and not in the index yet.
    void placeOrRehash(int slot)
    {
        if (needsRehash()) {
            rehash(m_live); // places every live item, this one included
            return;
        }
        placeInTable(slot);
        ++m_used;
    }

    void placeInTable(int slot)
    {
        const std::uint32_t h = m_slots[slot].hash;
        const std::uint32_t mask = static_cast<std::uint32_t>(m_table.size() - 1);
        std::uint32_t i = h & mask;
        while (m_table[i] != kEmpty)
            i = (i + 1) & mask;
        m_table[i] = ((h >> 26) << 26) | static_cast<std::uint32_t>(slot + 2);
    }

    void removeIndex(int slot)
    {
        const std::uint32_t h = m_slots[slot].hash;
        const std::uint32_t mask = static_cast<std::uint32_t>(m_table.size() - 1);
        const std::uint32_t want = ((h >> 26) << 26) | static_cast<std::uint32_t>(slot + 2);
        for (std::uint32_t i = h & mask;; i = (i + 1) & mask) {
            if (m_table[i] == kEmpty)
                return;
            if (m_table[i] == want) {
                m_table[i] = kDeleted;
                return;
            }
        }
    }

    // Rebuilds the index for at least `live` names, dropping deleted marks.
    void rehash(int live)
    {
        std::size_t cap = 16;
        while (static_cast<std::size_t>(live) * 2 > cap)
            cap *= 2;
        m_table.assign(cap, kEmpty);
        ++m_epoch;
        m_used = 0;
        for (int b = 0; b < static_cast<int>(m_bits.size()); ++b) {
            for (std::uint64_t bits = m_bits[b]; bits; bits &= bits - 1) {
                const int slot = b * 64 + std::countr_zero(bits);
                // Items are only read when some are out of the index.
                if (m_unindexed == 0 || Traits::indexed(m_slots[slot].item)) {
                    placeInTable(slot);
                    ++m_used;
                }
            }
        }
    }

    void trimTail()
    {
        while (!m_slots.empty() && !isLive(slotEnd() - 1)) {
            const int slot = slotEnd() - 1;
            m_slots.pop_back();
            --m_dead;
            if ((slot & 63) == 0) {
                m_bits.pop_back();
                m_tree.pop_back();
            }
        }
    }

    void compact()
    {
        ChunkedVector<Slot> packed;
        for (int b = 0; b < static_cast<int>(m_bits.size()); ++b) {
            for (std::uint64_t bits = m_bits[b]; bits; bits &= bits - 1)
                packed.push_back(std::move(m_slots[b * 64 + std::countr_zero(bits)]));
        }
        m_slots = std::move(packed);
        m_dead = 0;
        const int n = m_slots.size();
        m_bits.assign((n + 63) / 64, 0);
        for (int s = 0; s < n; ++s) {
            m_bits[s >> 6] |= std::uint64_t(1) << (s & 63);
            Traits::moved(m_slots[s].item, s);
        }
        m_tree.assign(m_bits.size(), 0);
        for (int k = 1; k <= static_cast<int>(m_tree.size()); ++k) {
            m_tree[k - 1] += std::popcount(m_bits[k - 1]);
            const int parent = k + (k & -k);
            if (parent <= static_cast<int>(m_tree.size()))
                m_tree[parent - 1] += m_tree[k - 1];
        }
        rehash(m_live);
    }

    // An item with its name's nickfold::hash and its tag byte, side by side: an append writes
    // one entry, and a lookup that finds the slot has the hash and the item in one cache line.
    struct Slot
    {
        Item item;
        std::uint32_t hash;
        quint8 tag;
    };

    ChunkedVector<Slot> m_slots;
    std::vector<std::uint64_t> m_bits;
    std::vector<int> m_tree;
    std::vector<std::uint32_t> m_table;
    int m_live = 0;
    int m_dead = 0;
    int m_unindexed = 0;     // live items taken out of the index
    std::int64_t m_used = 0; // table entries that are not empty (live or deleted)
    quint64 m_epoch = 1;     // counts rebuilds of the index (Spot)
};

} // namespace kivo::irc
