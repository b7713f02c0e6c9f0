#include "irc/nickfold.h"

#include <QString>
#include <QStringDecoder>

#include <cstring>

namespace kivo::irc::nickfold {

namespace {

// Names are read eight bytes at a time. A name of fewer than eight bytes is gathered into one
// word (overlapping loads, so every byte lands in some lane); a longer one is read in words,
// the last word overlapping the one before it. Which byte lands in which lane depends only on
// the length, so two names of the same length compare word by word.
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

inline std::uint64_t load8(const char *p)
{
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

inline std::uint64_t load4(const char *p)
{
    std::uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

// The name's bytes when it has fewer than eight.
inline std::uint64_t shortWord(const char *p, qsizetype n)
{
    if (n >= 4)
        return load4(p) | (load4(p + n - 4) << 32);
    if (n > 0) {
        return std::uint64_t(static_cast<unsigned char>(p[0])) |
               (std::uint64_t(static_cast<unsigned char>(p[n / 2])) << 8) |
               (std::uint64_t(static_cast<unsigned char>(p[n - 1])) << 16);
    }
    return 0;
}

// ASCII lower case of eight bytes that are all below 0x80.
inline std::uint64_t lowerWord(std::uint64_t w)
{
    const std::uint64_t atLeastA = w + 0x3f3f3f3f3f3f3f3full; // high bit: byte >= 'A'
    const std::uint64_t aboveZ = w + 0x2525252525252525ull;   // high bit: byte > 'Z'
    return w | (((atLeastA & ~aboveZ) & kHighBits) >> 2);
}

inline std::uint64_t mixWord(std::uint64_t h, std::uint64_t w)
{
    h = (h ^ w) * 0x9e3779b97f4a7c15ull;
    return h ^ (h >> 32);
}

inline std::uint32_t finish(std::uint64_t h)
{
    h ^= h >> 29;
    h *= 0xbf58476d1ce4e5b9ull;
    h ^= h >> 32;
    return static_cast<std::uint32_t>(h);
}

// Hashes the bytes, in ASCII lower case when Lower is set. With Lower set, returns false (and
// no hash) as soon as a byte is not ASCII.
template<bool Lower> bool hashBytes(QByteArrayView s, std::uint32_t &out)
{
    const char *p = s.data();
    const qsizetype n = s.size();
    std::uint64_t h = 0x2545f4914f6cdd1dull ^ static_cast<std::uint64_t>(n);
    const auto take = [&h](std::uint64_t w) {
        if constexpr (Lower) {
            if (w & kHighBits)
                return false;
            w = lowerWord(w);
        }
        h = mixWord(h, w);
        return true;
    };
    if (n < 8) {
        if (!take(shortWord(p, n)))
            return false;
    } else {
        qsizetype i = 0;
        for (; i + 8 < n; i += 8) {
            if (!take(load8(p + i)))
                return false;
        }
        if (!take(load8(p + n - 8)))
            return false;
    }
    out = finish(h);
    return true;
}

QString decode(QByteArrayView s)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(s);
    if (decoder.hasError())
        text = QString::fromLatin1(s);
    return text;
}

inline bool isAscii(QByteArrayView s)
{
    for (char c : s) {
        if (static_cast<unsigned char>(c) & 0x80)
            return false;
    }
    return true;
}

inline char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

} // namespace

QByteArray folded(QByteArrayView name)
{
    if (isAscii(name)) {
        QByteArray out(name.data(), name.size());
        for (char &c : out)
            c = lower(c);
        return out;
    }
    return decode(name).toCaseFolded().toUtf8();
}

// The hash of a name is the hash of its folded bytes; for an ASCII name those are its bytes in
// lower case, folded on the fly.
std::uint32_t hash(QByteArrayView name)
{
    std::uint32_t h;
    if (hashBytes<true>(name, h))
        return h;
    hashBytes<false>(folded(name), h);
    return h;
}

bool equals(QByteArrayView a, QByteArrayView b)
{
    const qsizetype n = a.size();
    if (n == b.size()) {
        // Both ASCII: equal when every word is equal in lower case. A byte above ASCII sends
        // the pair to the folded comparison (folding may change lengths and positions).
        const char *pa = a.data();
        const char *pb = b.data();
        std::uint64_t high = 0;
        std::uint64_t diff = 0;
        const auto take = [&](std::uint64_t wa, std::uint64_t wb) {
            high |= wa | wb;
            diff |= lowerWord(wa) ^ lowerWord(wb);
        };
        if (n < 8) {
            take(shortWord(pa, n), shortWord(pb, n));
        } else {
            for (qsizetype i = 0; i + 8 < n; i += 8)
                take(load8(pa + i), load8(pb + i));
            take(load8(pa + n - 8), load8(pb + n - 8));
        }
        if (!(high & kHighBits))
            return diff == 0;
    } else if (isAscii(a) && isAscii(b)) {
        return false;
    }
    return folded(a) == folded(b);
}

} // namespace kivo::irc::nickfold
