#include "conversation/core/nicklistmodel.h"

#include "irc/ircnames.h"
#include "irc/memberprefixes.h"
#include "textview/core/textdecoding.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <cstring>

namespace kivo {

namespace {

// Collation weight of every byte: 0 is kept for "no byte" (the end of a shorter nick).
// Control bytes share the lowest weight; then blank and punctuation in the order the platform
// list box sorts them (so "@" comes before "+"); digits; letters with case ignored; bytes of
// 0x80 and above after the letters, by value. Equal weights are told apart by the bytes.
constexpr std::array<std::uint8_t, 256> makeWeights()
{
    std::array<std::uint8_t, 256> w{};
    for (int b = 0; b < 0x20; ++b)
        w[b] = 1;
    w[0x7F] = 1;
    std::uint8_t next = 2;
    constexpr char punctuation[] = " '-!\"#$%&()*,./:;?@[\\]^_`{|}~+<=>";
    // The 33 characters here take weights 2 to 34, among them "%" 9, "@" 20 and "+" 31; digits
    // follow with 35 to 44, letters with 45 to 70 and the high bytes with 71 to 198.
    for (const char *p = punctuation; *p; ++p)
        w[static_cast<unsigned char>(*p)] = next++;
    for (int d = '0'; d <= '9'; ++d)
        w[d] = next++;
    for (int l = 0; l < 26; ++l) {
        w['a' + l] = next;
        w['A' + l] = next;
        ++next;
    }
    for (int b = 0x80; b < 0x100; ++b)
        w[b] = next++;
    return w;
}

constexpr std::array<std::uint8_t, 256> kWeight = makeWeights();
constexpr std::uint8_t kNoPrefixWeight = 0xFF; // entries without a prefix come last
// The highest byte weight must stay below the no-prefix weight, or entries without a prefix would
// no longer sort last.
static_assert(kWeight[0xFF] < kNoPrefixWeight);

inline std::uint8_t weightOf(char c)
{
    return kWeight[static_cast<unsigned char>(c)];
}

inline std::uint8_t prefixWeight(char prefix)
{
    return prefix ? weightOf(prefix) : kNoPrefixWeight;
}

} // namespace

NickListModel::NickListModel(QObject *parent) : QAbstractListModel(parent) {}

int NickListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows exist only under the invalid root index.
    return parent.isValid() ? 0 : Count();
}

QVariant NickListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= Count())
        return {};
    const Slot &s = m_slots[m_order[index.row()]];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return DecodeDisplayText(Entry(index.row()), m_parseUtf8);
    case EntryRole:
        return Entry(index.row());
    case NickRole:
        return s.nick;
    case PrefixRole:
        return s.prefix ? QByteArray(1, s.prefix) : QByteArray();
    case ColorRoleRole:
        return int(ColorRoleFor(s.prefix));
    case PaletteIndexRole:
        return m_colors[ColorRoleFor(s.prefix)];
    case AwayRole:
        return s.away;
    default:
        return {};
    }
}

QHash<int, QByteArray> NickListModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(EntryRole, "entry");
    names.insert(NickRole, "nick");
    names.insert(PrefixRole, "prefix");
    names.insert(ColorRoleRole, "colorRole");
    names.insert(PaletteIndexRole, "paletteIndex");
    return names;
}

QByteArray NickListModel::Entry(int row) const
{
    const Slot &s = m_slots[m_order[row]];
    if (!s.prefix)
        return s.nick;
    QByteArray entry;
    entry.reserve(s.nick.size() + 1);
    entry.append(s.prefix);
    entry.append(s.nick);
    return entry;
}

// Symbols other than these three, such as "&" and "~", get the plain list colour although they
// sort as prefixes.
ColorRole NickListModel::ColorRoleFor(char prefix)
{
    switch (prefix) {
    case '@':
        return cOpNick;
    case '+':
        return cVoNick;
    case '%':
        return cHopNick;
    default:
        return cNickList;
    }
}

// The prefix weight fills the top byte and the first nick byte comes next, so comparing two keys
// as integers compares the weights from left to right. For "@bob" the bytes are 20, 46, 59, 46 and
// four zeros. The zero padding puts "bob" before "bobby", since every real byte weighs at least 1.
std::uint64_t NickListModel::makeKey(char prefix, QByteArrayView nick)
{
    std::uint64_t key = prefixWeight(prefix);
    const qsizetype n = std::min<qsizetype>(nick.size(), 7);
    for (qsizetype i = 0; i < 7; ++i)
        key = (key << 8) | (i < n ? weightOf(nick[i]) : 0);
    return key;
}

// Returns 0 only for the same prefix and the same nick bytes, which gives the list one definite
// order and lets a binary search land on an exact entry.
int NickListModel::compare(char prefixA, std::uint64_t keyA, QByteArrayView nickA, char prefixB,
                           std::uint64_t keyB, QByteArrayView nickB)
{
    if (keyA != keyB)
        return keyA < keyB ? -1 : 1;
    const qsizetype common = std::min(nickA.size(), nickB.size());
    // Equal keys already cover the first 7 bytes, so the walk starts at the eighth.
    for (qsizetype i = 7; i < common; ++i) {
        const std::uint8_t a = weightOf(nickA[i]);
        const std::uint8_t b = weightOf(nickB[i]);
        if (a != b)
            return a < b ? -1 : 1;
    }
    if (nickA.size() != nickB.size())
        return nickA.size() < nickB.size() ? -1 : 1;
    // Different prefixes can share a weight, as control bytes do; their raw values then decide.
    if (prefixA != prefixB)
        return static_cast<unsigned char>(prefixA) < static_cast<unsigned char>(prefixB) ? -1 : 1;
    // The lengths are equal here, so this compares the whole nicks and separates "Bob" from "bob".
    const int raw = common ? std::memcmp(nickA.data(), nickB.data(), size_t(common)) : 0;
    return raw < 0 ? -1 : (raw > 0 ? 1 : 0);
}

bool NickListModel::less(const Slot &a, const Slot &b)
{
    return compare(a.prefix, a.key, a.nick, b.prefix, b.key, b.nick) < 0;
}

int NickListModel::lowerBound(char prefix, std::uint64_t key, QByteArrayView nick) const
{
    // The searched value 0 is a dummy: the lambda ignores it and compares with the captured
    // prefix, key and nick.
    const auto it = std::lower_bound(m_order.begin(), m_order.end(), 0, [&](int slot, int) {
        const Slot &s = m_slots[slot];
        return compare(s.prefix, s.key, s.nick, prefix, key, nick) < 0;
    });
    return int(it - m_order.begin());
}

// The sort position depends on the prefix, which the caller does not know, so this runs one binary
// search for each prefix in use. The result of each search must be checked, because it is only the
// place where such an entry would stand.
int NickListModel::findRow(QByteArrayView nick) const
{
    if (nick.isEmpty())
        return -1;
    for (const char prefix : m_activePrefixes) {
        const std::uint64_t key = makeKey(prefix, nick);
        const int row = lowerBound(prefix, key, nick);
        if (row < Count()) {
            const Slot &s = m_slots[m_order[row]];
            if (s.prefix == prefix && s.nick == nick)
                return row;
        }
    }
    return -1;
}

int NickListModel::IndexOfNick(QByteArrayView nick) const
{
    return findRow(nick);
}

char NickListModel::PrefixOf(QByteArrayView nick) const
{
    const int row = findRow(nick);
    return row < 0 ? 0 : Prefix(row);
}

// The active list changes only when a count crosses zero. A second "@" entry leaves it alone, and
// removing the last one takes "@" out of later lookups.
void NickListModel::countPrefix(char prefix, int delta)
{
    int &count = m_prefixCount[static_cast<unsigned char>(prefix)];
    const bool was = count > 0;
    count += delta;
    if (was == (count > 0))
        return;
    if (count > 0)
        m_activePrefixes.push_back(prefix);
    else
        std::erase(m_activePrefixes, prefix);
}

// Fills a slot and counts its prefix but does not list it; the caller must put the returned number
// into m_order.
int NickListModel::newSlot(const QByteArray &nick, char prefix)
{
    int slot;
    if (!m_freeSlots.empty()) {
        slot = m_freeSlots.back();
        m_freeSlots.pop_back();
    } else {
        slot = int(m_slots.size());
        m_slots.emplace_back();
    }
    Slot &s = m_slots[slot];
    s.nick = nick;
    s.prefix = prefix;
    s.key = makeKey(prefix, nick);
    countPrefix(prefix, 1);
    return slot;
}

void NickListModel::freeSlot(int slot)
{
    Slot &s = m_slots[slot];
    countPrefix(s.prefix, -1);
    // Drops the slot's hold on the nick bytes. The slot stays as a gap for reuse, because erasing
    // it would shift the numbers stored in m_order.
    s = Slot();
    m_freeSlots.push_back(slot);
}

bool NickListModel::AddNick(const QByteArray &nick, char prefix)
{
    if (nick.isEmpty() || findRow(nick) >= 0)
        return false;
    const std::uint64_t key = makeKey(prefix, nick);
    const int row = lowerBound(prefix, key, nick);
    // The row is worked out beforehand because views must be told of an insertion before the order
    // changes.
    beginInsertRows(QModelIndex(), row, row);
    m_order.insert(m_order.begin() + row, newSlot(nick, prefix));
    endInsertRows();
    return true;
}

bool NickListModel::RemoveNick(QByteArrayView nick)
{
    const int row = findRow(nick);
    if (row < 0)
        return false;
    beginRemoveRows(QModelIndex(), row, row);
    const int slot = m_order[row];
    m_order.erase(m_order.begin() + row);
    freeSlot(slot);
    endRemoveRows();
    return true;
}

bool NickListModel::RenameNick(QByteArrayView oldNick, const QByteArray &newNick)
{
    int row = findRow(oldNick);
    if (row < 0 || newNick.isEmpty())
        return false;
    // The comparison is by exact bytes, so a change of case alone, "bob" to "Bob", still goes
    // through.
    if (oldNick == QByteArrayView(newNick))
        return true;
    if (findRow(newNick) >= 0) {
        RemoveNick(newNick);
        // The removal may have shifted the old nick's row up by one.
        row = findRow(oldNick);
    }
    Slot &s = m_slots[m_order[row]];
    // Changed only after the lookups are done: from here until reposition the entry may stand out
    // of order, and a binary search could miss.
    s.nick = newNick;
    s.key = makeKey(s.prefix, newNick);
    reposition(row);
    return true;
}

bool NickListModel::SetAway(QByteArrayView nick, bool away)
{
    const int row = findRow(nick);
    if (row < 0)
        return false;
    Slot &s = m_slots[m_order[row]];
    if (s.away != away) {
        s.away = away;
        const QModelIndex at = index(row);
        emit dataChanged(at, at, {AwayRole});
    }
    return true;
}

bool NickListModel::IsAway(QByteArrayView nick) const
{
    const int row = findRow(nick);
    return row >= 0 && m_slots[m_order[row]].away;
}

bool NickListModel::SetPrefix(QByteArrayView nick, char prefix)
{
    const int row = findRow(nick);
    if (row < 0)
        return false;
    Slot &s = m_slots[m_order[row]];
    if (s.prefix == prefix)
        return true;
    // The old prefix must be counted out before the slot is overwritten.
    countPrefix(s.prefix, -1);
    countPrefix(prefix, 1);
    s.prefix = prefix;
    s.key = makeKey(prefix, s.nick);
    reposition(row);
    return true;
}

// Only the entry at `row` may be out of place. Comparing it with its neighbours picks the
// direction, and the binary search then covers just the rows on that side, which are still sorted.
void NickListModel::reposition(int row)
{
    const int slot = m_order[row];
    const Slot &s = m_slots[slot];
    const int n = Count();
    auto rowLess = [&](int a, int b) { return less(m_slots[a], m_slots[b]); };
    int to = row; // the row the entry takes after the move
    if (row > 0 && rowLess(slot, m_order[row - 1])) {
        const auto it = std::lower_bound(m_order.begin(), m_order.begin() + row, slot, rowLess);
        to = int(it - m_order.begin());
        beginMoveRows(QModelIndex(), row, row, QModelIndex(), to);
        // Puts the entry at `to` and shifts the rows between down by one.
        std::rotate(m_order.begin() + to, m_order.begin() + row, m_order.begin() + row + 1);
        endMoveRows();
    } else if (row + 1 < n && rowLess(m_order[row + 1], slot)) {
        const auto it = std::lower_bound(m_order.begin() + row + 1, m_order.end(), slot, rowLess);
        const int before = int(it - m_order.begin()); // insert before this row (old numbering)
        // Qt takes the destination as the row to insert before, counted while the entry is still
        // in its old place. Moving row 2 before row 5 therefore leaves it at row 4, hence the
        // minus one below.
        beginMoveRows(QModelIndex(), row, row, QModelIndex(), before);
        std::rotate(m_order.begin() + row, m_order.begin() + row + 1, m_order.begin() + before);
        endMoveRows();
        to = before - 1;
    }
    Q_UNUSED(s);
    // Sent even when the row did not move, since its nick or prefix has changed.
    const QModelIndex changed = index(to);
    emit dataChanged(changed, changed);
}

// Slots, order and prefix counts refer to each other and must be emptied together. No signal is
// sent here, so callers wrap this in a model reset.
void NickListModel::resetStorage()
{
    m_slots.clear();
    m_freeSlots.clear();
    m_order.clear();
    m_prefixCount.fill(0);
    m_activePrefixes.clear();
}

void NickListModel::Clear()
{
    beginResetModel();
    resetStorage();
    endResetModel();
}

void NickListModel::sortAll()
{
    // Sorted as (key, slot) pairs side by side: most comparisons end at the key without
    // touching the slots.
    std::vector<std::pair<std::uint64_t, int>> keyed;
    keyed.reserve(m_slots.size());
    // Lists every slot, so there must be no freed ones; the rebuilds ensure this by resetting the
    // storage first.
    for (int slot = 0; slot < int(m_slots.size()); ++slot)
        keyed.emplace_back(m_slots[slot].key, slot);
    std::sort(keyed.begin(), keyed.end(), [this](const auto &a, const auto &b) {
        if (a.first != b.first)
            return a.first < b.first;
        return less(m_slots[a.second], m_slots[b.second]);
    });
    m_order.resize(keyed.size());
    for (size_t i = 0; i < keyed.size(); ++i)
        m_order[i] = keyed[i].second;
}

void NickListModel::Rebuild(const irc::IrcNames &names, char opSymbol, char voiceSymbol)
{
    beginResetModel();
    resetStorage();
    m_slots.reserve(size_t(names.Count()));
    // Nicks are not checked for duplicates here, so `names` must supply each one once. The
    // operator flag wins over voice, even when `opSymbol` is 0.
    names.ForEach([&](const QByteArray &nick, int flags) {
        char prefix = 0;
        if (flags & irc::IrcNames::FlagOp)
            prefix = opSymbol;
        else if (flags & irc::IrcNames::FlagVoice)
            prefix = voiceSymbol;
        if (!nick.isEmpty())
            newSlot(nick, prefix);
    });
    sortAll();
    endResetModel();
}

void NickListModel::Rebuild(const irc::IrcNames &names, const irc::MemberPrefixes &prefixes)
{
    beginResetModel();
    resetStorage();
    m_slots.reserve(size_t(names.Count()));
    names.ForEach([&](const QByteArray &nick, int flags) {
        if (!nick.isEmpty())
            newSlot(nick, prefixes.HighestSymbol(flags));
    });
    sortAll();
    endResetModel();
}

void NickListModel::Rebuild(const std::vector<std::pair<QByteArray, char>> &entries)
{
    beginResetModel();
    resetStorage();
    m_slots.reserve(entries.size());
    QSet<QByteArray> seen;
    seen.reserve(qsizetype(entries.size()));
    for (const auto &[nick, prefix] : entries) {
        // With "bob" given first as "@" and then as "+", the "@" entry stays; "Bob" counts as
        // another nick.
        if (nick.isEmpty() || seen.contains(nick))
            continue;
        seen.insert(nick);
        newSlot(nick, prefix);
    }
    sortAll();
    endResetModel();
}

} // namespace kivo
