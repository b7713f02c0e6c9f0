#pragma once

#include "irc/nametable.h"
#include "irc/tidircuser.h"

#include <QByteArrayView>

#include <memory>
#include <vector>

namespace kivo::irc {

struct UserTraits
{
    static const QByteArray &name(TIdIRCUser *const &u)
    {
        static const QByteArray none;
        return u ? u->Nick : none;
    }
    static void setName(TIdIRCUser *&u, const QByteArray &nick) { u->Nick = nick; }
    static void moved(TIdIRCUser *&u, int slot) { u->m_slot = slot; }
    static bool indexed(TIdIRCUser *const &u) { return u && !u->m_unindexed; }
};

// The engine's user records, in the order they were created, found by nick without case.
// Lookups are O(1); IndexOf and Items are O(log n).
class TIdIRCUsers
{
public:
    explicit TIdIRCUsers(TIdIRC *client = nullptr) : m_client(client) {}
    ~TIdIRCUsers();
    TIdIRCUsers(const TIdIRCUsers &) = delete;
    TIdIRCUsers &operator=(const TIdIRCUsers &) = delete;

    // Finds the record by nick and takes a hold on it (replacing its address when
    // `address` is non-empty and differs), or creates it with one hold.
    TIdIRCUser *Add(QByteArrayView nick, QByteArrayView address)
    {
        return addHashed(nick, nickfold::hash(nick), address);
    }
    // The same with the nick's nickfold::hash already at hand.
    TIdIRCUser *addHashed(QByteArrayView nick, std::uint32_t hash, QByteArrayView address);
    // Gives back one hold; the record is freed with its last hold.
    void Remove(TIdIRCUser *user);
    TIdIRCUser *Find(QByteArrayView nick) const;
    // A hint that a nick with this nickfold::hash is about to be looked up.
    void prefetch(std::uint32_t hash) const { m_table.prefetch(hash); }
    int IndexOf(QByteArrayView nick) const;
    int Count() const { return m_table.count(); }
    TIdIRCUser *Items(int index) const;
    // Frees every record. Holders must not give their holds back afterwards; the
    // generation number tells them.
    void Clear();
    quint64 Generation() const { return m_generation; }

    // Changes a record's nick and its place in the index. When another record holds the
    // new nick, this record takes the nick over in the index.
    void Rename(TIdIRCUser *user, const QByteArray &newNick);

    template<typename F> void ForEach(F &&f) const
    {
        m_table.forEach([&](TIdIRCUser *u) { f(u); });
    }

private:
    void destroy(TIdIRCUser *user);
    TIdIRCUser *allocate();
    void release(TIdIRCUser *user);

    // Records come from chunks of kChunk (no allocation per record, no allocator overhead);
    // freed records are reused. Sanitizer builds allocate each record on its own so that a
    // record used after its release is caught.
    static constexpr int kChunk = 256;
    struct ChunkDeleter
    {
        void operator()(TIdIRCUser *chunk) const;
    };
    void freeChunks();
    std::vector<std::unique_ptr<TIdIRCUser, ChunkDeleter>> m_chunks;
    std::vector<TIdIRCUser *> m_free;
    int m_chunkUsed = kChunk;

    TIdIRC *m_client;
    NameTable<TIdIRCUser *, UserTraits> m_table;
    quint64 m_generation = 0;
};

} // namespace kivo::irc
