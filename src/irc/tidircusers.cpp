#include "irc/tidircusers.h"

#include <memory>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define KIVO_IRC_NO_POOL 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KIVO_IRC_NO_POOL 1
#endif
#endif

namespace kivo::irc {

TIdIRCUser *TIdIRCUsers::allocate()
{
#ifdef KIVO_IRC_NO_POOL
    return new TIdIRCUser;
#else
    if (!m_free.empty()) {
        TIdIRCUser *user = m_free.back();
        m_free.pop_back();
        return user;
    }
    if (m_chunkUsed == kChunk) {
        // Raw room: a record is built where it is handed out, so its memory is written once.
        m_chunks.emplace_back(static_cast<TIdIRCUser *>(::operator new(sizeof(TIdIRCUser) * kChunk)));
        m_chunkUsed = 0;
    }
    return new (m_chunks.back().get() + m_chunkUsed++) TIdIRCUser;
#endif
}

void TIdIRCUsers::release(TIdIRCUser *user)
{
#ifdef KIVO_IRC_NO_POOL
    delete user;
#else
    *user = TIdIRCUser();
    m_free.push_back(user);
#endif
}

void TIdIRCUsers::ChunkDeleter::operator()(TIdIRCUser *chunk) const
{
    ::operator delete(chunk);
}

void TIdIRCUsers::freeChunks()
{
    // Every record handed out so far was built (freed ones are kept as blank records).
    for (std::size_t c = 0; c < m_chunks.size(); ++c) {
        const int built = c + 1 == m_chunks.size() ? m_chunkUsed : kChunk;
        std::destroy_n(m_chunks[c].get(), built);
    }
    m_chunks.clear();
    m_free.clear();
    m_chunkUsed = kChunk;
}

TIdIRCUsers::~TIdIRCUsers()
{
    Clear();
}

TIdIRCUser *TIdIRCUsers::addHashed(QByteArrayView nick, std::uint32_t hash, QByteArrayView address)
{
    NameTable<TIdIRCUser *, UserTraits>::Spot spot;
    const int slot = m_table.find(nick, hash, spot);
    if (slot >= 0) {
        TIdIRCUser *user = m_table.at(slot);
        if (!address.isEmpty() && user->Address != address)
            user->Address = address.toByteArray();
        ++user->HoldCount;
        return user;
    }
    TIdIRCUser *user = allocate();
    user->Client = m_client;
    user->Nick = nick.toByteArray();
    user->Address = address.toByteArray();
    user->m_slot = m_table.append(user, 0, hash, spot);
    if (user->m_slot < 0) {
        release(user);
        return nullptr;
    }
    return user;
}

void TIdIRCUsers::Remove(TIdIRCUser *user)
{
    if (!user || --user->HoldCount > 0)
        return;
    destroy(user);
}

void TIdIRCUsers::destroy(TIdIRCUser *user)
{
    // A record whose nick another record took over is no longer in the index, but it still
    // has its place in the order and is freed like any other.
    m_table.erase(user->m_slot);
    release(user);
}

TIdIRCUser *TIdIRCUsers::Find(QByteArrayView nick) const
{
    const int slot = m_table.find(nick);
    return slot >= 0 ? m_table.at(slot) : nullptr;
}

int TIdIRCUsers::IndexOf(QByteArrayView nick) const
{
    return m_table.indexOfSlot(m_table.find(nick));
}

TIdIRCUser *TIdIRCUsers::Items(int index) const
{
    const int slot = m_table.slotOfIndex(index);
    return slot >= 0 ? m_table.at(slot) : nullptr;
}

void TIdIRCUsers::Clear()
{
#ifdef KIVO_IRC_NO_POOL
    m_table.forEach([](TIdIRCUser *u) { delete u; });
#endif
    m_table.clear();
    freeChunks();
    ++m_generation;
}

void TIdIRCUsers::Rename(TIdIRCUser *user, const QByteArray &newNick)
{
    if (!user)
        return;
    if (user->m_unindexed) {
        user->Nick = newNick;
        return;
    }
    const int other = m_table.find(newNick);
    if (other >= 0 && other != user->m_slot) {
        // Take the nick over: the other record stays in the order but leaves the index.
        TIdIRCUser *stale = m_table.at(other);
        m_table.unindex(other);
        stale->m_unindexed = 1;
    }
    m_table.rename(user->m_slot, newNick);
}

} // namespace kivo::irc

namespace kivo::irc {

const QByteArray &TIdIRCUser::emptyText()
{
    static const QByteArray empty;
    return empty;
}

TIdIRCUser::Identity &TIdIRCUser::identity()
{
    if (!m_identity)
        m_identity = std::make_unique<Identity>();
    return *m_identity;
}

void TIdIRCUser::SetAccount(const QByteArray &account)
{
    if (m_identity || !account.isEmpty())
        identity().account = account;
}

void TIdIRCUser::SetRealName(const QByteArray &realName)
{
    if (m_identity || !realName.isEmpty())
        identity().realName = realName;
}

} // namespace kivo::irc
