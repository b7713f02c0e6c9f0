/*
 * Converts between Windows-1252 bytes and UTF-16, and checks byte strings for strict UTF-8. Both
 * directions share one table for 0x80..0x9F; outside that range byte and character values are
 * equal.
 */
#include "base/codepage.h"

namespace kivo {
namespace {

// Windows-1252 0x80..0x9F; the undefined bytes keep their C1 value.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The byte of a UTF-16 unit, or -1 when Windows-1252 has none.
int systemCodePageByte(char16_t u)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    // The position in the table gives the byte: U+20AC is entry 0 and yields 0x80, U+0153 is entry
    // 28 and yields 0x9C.
    for (int k = 0; k < 32; ++k) {
        if (Cp1252High[k] == u)
            return 0x80 + k;
    }
    return -1;
}

} // namespace

QChar SystemCodePageChar(unsigned char byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return QChar(Cp1252High[byte - 0x80]);
    return QChar(char16_t(byte));
}

QString SystemCodePageToWide(QByteArrayView bytes)
{
    const auto *d = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    QString out(n, Qt::Uninitialized);
    QChar *o = out.data();
    for (qsizetype i = 0; i < n; ++i)
        o[i] = SystemCodePageChar(d[i]);
    return out;
}

QByteArray WideToSystemCodePage(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    // This works per UTF-16 unit, so a character stored as a surrogate pair becomes two question
    // marks.
    for (const QChar ch : text) {
        const int b = systemCodePageByte(ch.unicode());
        out.append(b < 0 ? '?' : char(b));
    }
    return out;
}

bool SystemCodePageCanEncode(QStringView text)
{
    for (const QChar ch : text) {
        if (systemCodePageByte(ch.unicode()) < 0)
            return false;
    }
    return true;
}

// Decodes each sequence far enough to check its value; empty input is valid.
bool IsValidUtf8(QByteArrayView bytes)
{
    const auto *d = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char b = d[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        int more;
        char32_t cp;
        if (b >= 0xC2 && b <= 0xDF) {
            more = 1;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            more = 2;
            cp = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            more = 3;
            cp = b & 0x07;
        } else {
            return false; // a continuation byte, an overlong two-byte lead, or beyond U+10FFFF
        }
        // The lead and its continuation bytes must all fit, which keeps the reads below in bounds.
        // With E2 82 at the end, two bytes remain but three are needed.
        if (n - i <= more)
            return false;
        for (int k = 1; k <= more; ++k) {
            if ((d[i + k] & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            cp = (cp << 6) | (d[i + k] & 0x3F);
        }
        // The lead byte alone cannot exclude these: E0 80 80 is overlong, ED A0 80 is a surrogate,
        // and F4 90 80 80 gives 0x110000.
        if ((more == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += more + 1;
    }
    return true;
}

} // namespace kivo
