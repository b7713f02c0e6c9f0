#pragma once

// JIS X 0208 to Unicode, as the C library's converter has it.
namespace kivo {

// The character of the cell (row byte, column byte), both 0x21..0x7E, or 0 when the cell is
// unmapped. Rows 0x29..0x2F and 0x75.. hold nothing.
char16_t JisX0208ToUnicode(unsigned char first, unsigned char second);

} // namespace kivo
