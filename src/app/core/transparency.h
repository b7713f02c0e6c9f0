#pragma once

#include <QString>

#include <array>

namespace kivo {

// The "&Transparency" menu: each item switches the main window's alpha blending and, when it
// switches it on, sets the alpha value. "0%" switches blending off and keeps the alpha value.
struct TransparencyChoice
{
    const char16_t *caption;
    bool enabled;
    int alpha;
};

inline constexpr std::array<TransparencyChoice, 6> transparencyChoices = {{
    {u"0%", false, -1},
    {u"10%", true, 240},
    {u"20%", true, 220},
    {u"30%", true, 200},
    {u"40%", true, 180},
    {u"50%", true, 160},
}};

// The window's opacity for the stored values: 1.0 while blending is off, else alpha / 255
// (the alpha value held within 0..255).
double windowOpacity(int level, bool enabled);

} // namespace kivo
