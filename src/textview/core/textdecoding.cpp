#include "textview/core/textdecoding.h"

#include "textview/core/jisx0208.h"

namespace kivo {

namespace {

// Tests for the top bits 10, so 0x80 to 0xBF pass.
constexpr bool isContinuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// Picks the length by value alone and does not refuse surrogates: WideToUtf8 relies on that for a
// lone one, which lands in the three-byte branch.
void appendUtf8(QByteArray &out, char32_t cp)
{
    if (cp < 0x80) {
        out.append(char(cp));
    } else if (cp < 0x800) {
        out.append(char(0xC0 | (cp >> 6)));
        out.append(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.append(char(0xE0 | (cp >> 12)));
        out.append(char(0x80 | ((cp >> 6) & 0x3F)));
        out.append(char(0x80 | (cp & 0x3F)));
    } else {
        out.append(char(0xF0 | (cp >> 18)));
        out.append(char(0x80 | ((cp >> 12) & 0x3F)));
        out.append(char(0x80 | ((cp >> 6) & 0x3F)));
        out.append(char(0x80 | (cp & 0x3F)));
    }
}

} // namespace

QString Utf8ToWide(QByteArrayView bytes)
{
    const auto *d = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    QString out(n, Qt::Uninitialized);
    char16_t *o = reinterpret_cast<char16_t *>(out.data());
    qsizetype k = 0;
    qsizetype i = 0;
    while (i < n) {
        const unsigned char b = d[i];
        if (b < 0x80) {
            o[k++] = b;
            ++i;
        } else if (b >= 0xC0 && b <= 0xDF && i + 1 < n && isContinuation(d[i + 1])) {
            o[k++] = char16_t(((b & 0x1F) << 6) | (d[i + 1] & 0x3F));
            i += 2;
        } else if (b >= 0xE0 && b <= 0xEF && i + 2 < n && isContinuation(d[i + 1]) &&
                   isContinuation(d[i + 2])) {
            o[k++] = char16_t(((b & 0x0F) << 12) | ((d[i + 1] & 0x3F) << 6) | (d[i + 2] & 0x3F));
            i += 3;
        } else if (b >= 0xF0 && b <= 0xF7 && i + 3 < n && isContinuation(d[i + 1]) &&
                   isContinuation(d[i + 2]) && isContinuation(d[i + 3])) {
            const char32_t cp = (char32_t(b & 0x07) << 18) | (char32_t(d[i + 1] & 0x3F) << 12) |
                                (char32_t(d[i + 2] & 0x3F) << 6) | char32_t(d[i + 3] & 0x3F);
            if (cp >= 0x10000) {
                // Values above U+10FFFF (lead bytes F4..F7) cannot be paired; they keep the
                // pair form of their low 20 bits above U+10000 so nothing is lost to a crash.
                const char32_t v = (cp - 0x10000) & 0xFFFFF;
                o[k++] = char16_t(0xD800 | (v >> 10));
                o[k++] = char16_t(0xDC00 | (v & 0x3FF));
            } else {
                o[k++] = char16_t(cp); // overlong four-byte form
            }
            i += 4;
        } else {
            o[k++] = b < 0x80 ? char16_t(b) : StrayByteChar(b);
            ++i;
        }
    }
    out.truncate(k);
    return out;
}

QByteArray WideToUtf8(QStringView text)
{
    QByteArray out;
    // Three bytes per unit is the worst case, because a surrogate pair needs four bytes for two
    // units.
    out.reserve(text.size() * 3);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            appendUtf8(out, QChar::surrogateToUcs4(u, text[i + 1].unicode()));
            ++i;
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

bool LooksLikeIso2022Jp(QByteArrayView bytes)
{
    return bytes.indexOf(QByteArrayView("\x1b$B", 3)) >= 0;
}

QByteArray DecodeIso2022Jp(QByteArrayView bytes)
{
    enum State { Ascii, Roman, Kanji };
    State state = Ascii;
    QString out;
    out.reserve(bytes.size());
    const auto *d = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    // Used by the two single-byte states only; the pair branch has already stopped on a zero when
    // it appends.
    auto add = [&out](char16_t c) {
        if (c != 0)
            out.append(QChar(c));
    };
    while (i < n) {
        const unsigned char b = d[i];
        if (b >= 0x80)
            break;
        if (b == 0x1B) {
            // An escape is read as three bytes, so a shorter rest ends the loop and keeps the text
            // so far.
            if (i + 2 >= n)
                break;
            const unsigned char a = d[i + 1], c = d[i + 2];
            if (a == '(' && c == 'B')
                state = Ascii;
            else if (a == '(' && c == 'J')
                state = Roman;
            else if (a == '$' && (c == '@' || c == 'B'))
                state = Kanji;
            else
                break;
            i += 3;
            continue;
        }
        if (state == Ascii) {
            add(b);
            ++i;
        } else if (state == Roman) {
            add(b == 0x5C ? u'\u00A5' : b == 0x7E ? u'\u203E' : char16_t(b));
            ++i;
        } else {
            if (i + 1 >= n)
                break;
            const unsigned char s = d[i + 1];
            if (s >= 0x80)
                break;
            // Lead bytes 0x29 to 0x2F are refused before the table is asked. Control bytes fail
            // here too, so a line feed met before an escape back to ASCII ends the decoding.
            const bool firstOk = (b >= 0x21 && b <= 0x28) || (b >= 0x30 && b <= 0x74);
            if (!firstOk || s < 0x21 || s > 0x7E)
                break;
            const char16_t c = JisX0208ToUnicode(b, s);
            if (c == 0)
                break;
            out.append(QChar(c));
            i += 2;
        }
    }
    return WideToUtf8(out);
}

} // namespace kivo
