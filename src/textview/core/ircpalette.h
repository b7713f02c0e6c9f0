#pragma once

#include <array>
#include <cstdint>

namespace kivo {

// The 16-colour table every window shares, as Windows colour values (0x00BBGGRR).
// A colour number read from text (0..99) selects an entry through PaletteIndexFor().
inline constexpr std::array<std::uint32_t, 16> IrcPalette = {
    0xFFFFFF, 0x000000, 0x7F0000, 0x009300, 0x0000FF, 0x00007F, 0x9C009C, 0x007FFC,
    0x00FFFF, 0x00FC00, 0x939300, 0xFFFF00, 0xFC0000, 0xFF00FF, 0x7F7F7F, 0xD2D2D2,
};

inline constexpr int PaletteSize = 16;

// Colour numbers 16..99 (and anything else out of range) select the last entry.
constexpr int PaletteIndexFor(int number)
{
    return (number >= 0 && number < PaletteSize) ? number : PaletteSize - 1;
}

// 0x00BBGGRR -> 0xAARRGGBB with full alpha (the layout of QRgb).
constexpr std::uint32_t WindowsColourToRgb(std::uint32_t bgr)
{
    return 0xFF000000u | ((bgr & 0xFFu) << 16) | (bgr & 0xFF00u) | ((bgr >> 16) & 0xFFu);
}

// The palette entry for a colour number as an 0xAARRGGBB value.
constexpr std::uint32_t PaletteRgb(int number)
{
    return WindowsColourToRgb(IrcPalette[static_cast<std::size_t>(PaletteIndexFor(number))]);
}

} // namespace kivo
