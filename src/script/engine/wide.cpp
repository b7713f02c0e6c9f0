// WideString support: the UTF-8 / UTF-16 conversions and the WideString overloads of the
// string routines of the library.
#include "script/engine/wide.h"
#include "script/engine/library.h"
#include "script/engine/textsearch.h"

#include <algorithm>

namespace kivo::script {

namespace {
const std::u16string emptyWide;

// Windows-1252 for 0x80..0x9F (the rest of its upper half is Latin-1); its five undefined
// bytes stand for the C1 controls of their value, as the client's system code page has it.
constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
} // namespace

// The reference points into the shared WStrObj or to emptyWide, so it must not be kept past a
// change to this value.
const std::u16string &Value::wstr() const
{
    if (tag == Tag::WStr && p)
        return static_cast<WStrObj *>(p)->s;
    return emptyWide;
}

// Copy on write: afterwards this value holds a WStrObj of its own that the caller may change in
// place. A value of another type is released first and becomes an empty wide string.
std::u16string &Value::mutableWStr()
{
    if (tag != Tag::WStr || !p) {
        release();
        tag = Tag::WStr;
        p = new WStrObj;
    } else if (p->refs > 1) {
        auto *n = new WStrObj;
        n->s = static_cast<WStrObj *>(p)->s;
        // Other holders remain, since the count was above 1, so a plain decrement cannot drop it
        // to zero and nothing has to be freed here.
        --p->refs;
        p = n;
    }
    return static_cast<WStrObj *>(p)->s;
}

std::u16string utf8ToUtf16Lenient(const std::string &s)
{
    const auto *d = reinterpret_cast<const unsigned char *>(s.data());
    const size_t n = s.size();
    auto cont = [&](size_t k) { return k < n && (d[k] & 0xC0) == 0x80; };
    std::u16string out;
    out.reserve(n);
    size_t i = 0;
    while (i < n) {
        const unsigned char b = d[i];
        if (b >= 0xC0 && b <= 0xDF && cont(i + 1)) {
            out.push_back(static_cast<char16_t>(((b & 0x1F) << 6) | (d[i + 1] & 0x3F)));
            i += 2;
        } else if (b >= 0xE0 && b <= 0xEF && cont(i + 1) && cont(i + 2)) {
            out.push_back(
                static_cast<char16_t>(((b & 0x0F) << 12) | ((d[i + 1] & 0x3F) << 6) | (d[i + 2] & 0x3F)));
            i += 3;
        } else if (b >= 0xF0 && b <= 0xF7 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
            const char32_t cp = (char32_t(b & 0x07) << 18) | (char32_t(d[i + 1] & 0x3F) << 12) |
                                (char32_t(d[i + 2] & 0x3F) << 6) | char32_t(d[i + 3] & 0x3F);
            if (cp >= 0x10000) {
                // above U+10FFFF (lead bytes F4..F7): the pair of the low 20 bits, as the display
                const char32_t v = (cp - 0x10000) & 0xFFFFF;
                out.push_back(static_cast<char16_t>(0xD800 | (v >> 10)));
                out.push_back(static_cast<char16_t>(0xDC00 | (v & 0x3FF)));
            } else {
                out.push_back(static_cast<char16_t>(cp)); // overlong four-byte form
            }
            i += 4;
        } else {
            out.push_back(b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b));
            ++i;
        }
    }
    return out;
}

// Decoding does not fail: each byte that starts no valid sequence becomes one U+FFFD. A text cut
// off after E2 82 therefore ends in two of them.
std::u16string utf8ToUtf16(const std::string &s)
{
    std::u16string out;
    // An upper bound: no sequence yields more units than it has bytes (four bytes give two units).
    out.reserve(s.size());
    size_t i = 0, n = s.size();
    // The bounds test comes first, so a sequence cut off by the end of the text is not read past
    // it.
    auto cont = [&](size_t k) { return k < n && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80; };
    while (i < n) {
        auto b = static_cast<unsigned char>(s[i]);
        // U+FFFD and a length of 1 stand unless a branch below accepts the whole sequence. After a
        // bad lead byte, decoding thus resumes at the very next byte.
        uint32_t cp = 0xFFFD;
        size_t len = 1;
        if (b < 0x80) {
            cp = b;
        } else if (b >= 0xC2 && b < 0xE0 && cont(i + 1)) {
            // C3 A9 gives (3 << 6) | 0x29 = U+00E9. The leads C0 and C1 are left out because they
            // could only encode ASCII in an overlong form.
            cp = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
            len = 2;
        } else if (b >= 0xE0 && b < 0xF0 && cont(i + 1) && cont(i + 2)) {
            uint32_t c = ((b & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
                         (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
            // Refuses overlong forms and encoded surrogates. ED A0 80 (U+D800) thus turns into
            // three U+FFFD, one for each byte.
            if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) {
                cp = c;
                len = 3;
            }
        } else if (b >= 0xF0 && b < 0xF5 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
            uint32_t c = ((b & 0x07u) << 18) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 12) |
                         ((static_cast<unsigned char>(s[i + 2]) & 0x3Fu) << 6) |
                         (static_cast<unsigned char>(s[i + 3]) & 0x3Fu);
            // The lead F4 can still reach past U+10FFFF and F0 can be overlong, so the assembled
            // value is checked as well.
            if (c >= 0x10000 && c <= 0x10FFFF) {
                cp = c;
                len = 4;
            }
        }
        i += len;
        if (cp >= 0x10000) {
            // Splits into a surrogate pair: U+1F600 leaves 0xF600, whose upper ten bits 0x3D give
            // D83D and lower ten bits 0x200 give DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

namespace {
// Expects a code point up to U+10FFFF that is no surrogate; utf16ToUtf8 sorts those out before
// calling.
void appendUtf8(std::string &out, uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // U+20AC becomes E2 82 AC: the top 4 bits go into the lead byte, then two groups of 6.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}
} // namespace

std::string utf16ToUtf8(const std::u16string &s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        uint32_t u = s[i];
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            // Reverses the split of utf8ToUtf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // U+1F600.
            appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (s[i + 1] - 0xDC00u));
            // Skips the low half, which would otherwise come round again as a lone surrogate.
            ++i;
        } else if (u >= 0xD800 && u < 0xE000) {
            appendUtf8(out, 0xFFFD); // a lone surrogate
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

// Keeps only the low 16 bits of the number. Half of a surrogate pair has no partner here and comes
// out as U+FFFD.
std::string unitToUtf8(int64_t unit)
{
    return utf16ToUtf8(std::u16string(1, static_cast<char16_t>(unit)));
}

// ---------------------------------------------------------------- library

namespace {
const std::u16string &W(Value *a, int i)
{
    return a[i].wstr();
}

Value wide(std::u16string s)
{
    return Value::ofWStr(std::move(s));
}

// ASCII and Latin-1 letters
char16_t upperUnit(char16_t c)
{
    // F7 is the division sign, not a letter. DF and FF stay as they are, having no capital within
    // Latin-1.
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return static_cast<char16_t>(c - 32);
    return c;
}

char16_t lowerUnit(char16_t c)
{
    // D7 is the multiplication sign, so it is skipped like F7 above.
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<char16_t>(c + 32);
    return c;
}

// Control characters count as blank along with the space; the no-break space U+00A0 does not.
bool blank(char16_t c)
{
    return c <= u' ';
}

// Index counts from 1. One below 1 is raised to 1 without shortening the count, so Copy('abc', -1,
// 2) gives 'ab'.
Value copyWide(const std::u16string &s, int64_t index, int64_t count)
{
    int64_t len = static_cast<int64_t>(s.size());
    if (index < 1)
        index = 1;
    // Must precede substr, which throws when the start lies beyond the end.
    if (index > len || count <= 0)
        return wide({});
    // Copy('abcde', 4, 10) takes min(10, 5 - 4 + 1) = 2 units, 'de'.
    return wide(
        s.substr(static_cast<size_t>(index - 1), static_cast<size_t>(std::min(count, len - index + 1))));
}
} // namespace

const std::vector<LibraryRoutine> &wideLibraryRoutines()
{
    static const std::vector<LibraryRoutine> routines = {
        {"function UTF8Decode(const Inp: String): WideString;",
         [](Ctx &, Value *a, int) { return wide(utf8ToUtf16Lenient(a[0].str())); }},
        {"function UTF8Encode(const Inp: WideString): String;",
         [](Ctx &, Value *a, int) { return Value::ofStr(utf16ToUtf8(W(a, 0))); }},
        {"function Copy(const S: WideString; Index, Count: Integer): WideString;",
         [](Ctx &, Value *a, int) { return copyWide(W(a, 0), a[1].i, a[2].i); }},
        {"function Copy(const S: WideString; Index: Integer): WideString;",
         [](Ctx &, Value *a, int) { return copyWide(W(a, 0), a[1].i, INT32_MAX); }},
        {"function Pos(const SubStr, S: WideString): Integer;",
         [](Ctx &, Value *a, int) {
             if (a[0].wstrLen() == 0)
                 return Value::ofInt(0);
             size_t k = findText(W(a, 1), W(a, 0));
             return Value::ofInt(k == std::u16string::npos ? 0 : static_cast<int64_t>(k) + 1);
         }},
        {"procedure Delete(var S: WideString; Index, Count: Integer);",
         [](Ctx &, Value *a, int) {
             Value &s = *a[0].ref;
             int64_t len = static_cast<int64_t>(s.wstrLen()), idx = a[1].i, cnt = a[2].i;
             if (idx >= 1 && idx <= len && cnt > 0)
                 s.mutableWStr().erase(static_cast<size_t>(idx - 1),
                                       static_cast<size_t>(std::min(cnt, len - idx + 1)));
             return Value();
         }},
        {"procedure Insert(const Source: WideString; var S: WideString; Index: Integer);",
         [](Ctx &, Value *a, int) {
             Value &s = *a[1].ref;
             int64_t len = static_cast<int64_t>(s.wstrLen());
             int64_t idx = std::clamp<int64_t>(a[2].i, 1, len + 1);
             std::u16string src = W(a, 0);
             if (!src.empty()) {
                 if (len + static_cast<int64_t>(src.size()) > static_cast<int64_t>(maxStringLength / 2))
                     rtError("Out of memory (string too long)", -1, 0, 0, "EOutOfMemory");
                 s.mutableWStr().insert(static_cast<size_t>(idx - 1), src);
             }
             return Value();
         }},
        {"function UpperCase(const S: WideString): WideString;",
         [](Ctx &, Value *a, int) {
             std::u16string s = W(a, 0);
             std::transform(s.begin(), s.end(), s.begin(), upperUnit);
             return wide(std::move(s));
         }},
        {"function LowerCase(const S: WideString): WideString;",
         [](Ctx &, Value *a, int) {
             std::u16string s = W(a, 0);
             std::transform(s.begin(), s.end(), s.begin(), lowerUnit);
             return wide(std::move(s));
         }},
        {"function WideUpperCase(const S: WideString): WideString;",
         [](Ctx &, Value *a, int) {
             std::u16string s = W(a, 0);
             std::transform(s.begin(), s.end(), s.begin(), upperUnit);
             return wide(std::move(s));
         }},
        {"function WideLowerCase(const S: WideString): WideString;",
         [](Ctx &, Value *a, int) {
             std::u16string s = W(a, 0);
             std::transform(s.begin(), s.end(), s.begin(), lowerUnit);
             return wide(std::move(s));
         }},
        {"function Trim(const S: WideString): WideString;",
         [](Ctx &, Value *a, int) {
             const std::u16string &s = W(a, 0);
             size_t b = 0, e = s.size();
             while (b < e && blank(s[b]))
                 ++b;
             while (e > b && blank(s[e - 1]))
                 --e;
             return wide(s.substr(b, e - b));
         }},
        {"function TrimLeft(const S: WideString): WideString;",
         [](Ctx &, Value *a, int) {
             const std::u16string &s = W(a, 0);
             size_t b = 0;
             while (b < s.size() && blank(s[b]))
                 ++b;
             return wide(s.substr(b));
         }},
        {"function TrimRight(const S: WideString): WideString;",
         [](Ctx &, Value *a, int) {
             const std::u16string &s = W(a, 0);
             size_t e = s.size();
             while (e > 0 && blank(s[e - 1]))
                 --e;
             return wide(s.substr(0, e));
         }},
        {"function StringOfChar(Ch: WideChar; Count: Integer): WideString;",
         [](Ctx &, Value *a, int) {
             if (a[1].i > static_cast<int64_t>(maxStringLength / 2))
                 rtError("Out of memory", -1, 0, 0, "EOutOfMemory");
             return wide(std::u16string(static_cast<size_t>(std::max<int64_t>(a[1].i, 0)),
                                        static_cast<char16_t>(a[0].i)));
         }},
    };
    return routines;
}

} // namespace kivo::script
