#include "textview/core/jisx0208.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace kivo {

namespace {

constexpr int Cells = 94 * 94;

// Built once from the C library's EUC-JP converter: EUC-JP carries JIS X 0208 as the two
// bytes with their high bit set, and every JIS X 0208 character is in the Basic Plane.
std::array<char16_t, Cells> buildTable()
{
    std::array<char16_t, Cells> table{};
    iconv_t cd = iconv_open("UTF-16LE", "EUC-JP");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return table;
    for (int row = 0; row < 94; ++row) {
        const int first = 0x21 + row;
        if (!((first >= 0x21 && first <= 0x28) || (first >= 0x30 && first <= 0x74)))
            continue;
        for (int col = 0; col < 94; ++col) {
            char in[2] = {char(0x80 | first), char(0x80 | (0x21 + col))};
            char out[8] = {};
            char *inPtr = in;
            char *outPtr = out;
            size_t inLeft = 2;
            size_t outLeft = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            const size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
            if (r == static_cast<size_t>(-1) || inLeft != 0 || sizeof out - outLeft != 2)
                continue;
            table[static_cast<size_t>(row * 94 + col)] =
                char16_t(static_cast<unsigned char>(out[0]) | (static_cast<unsigned char>(out[1]) << 8));
        }
    }
    iconv_close(cd);
    return table;
}

} // namespace

char16_t JisX0208ToUnicode(unsigned char first, unsigned char second)
{
    static const std::array<char16_t, Cells> table = buildTable();
    if (first < 0x21 || first > 0x7E || second < 0x21 || second > 0x7E)
        return 0;
    return table[static_cast<size_t>((first - 0x21) * 94 + (second - 0x21))];
}

} // namespace kivo
