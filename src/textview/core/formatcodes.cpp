#include "textview/core/formatcodes.h"

#include <charconv>
#include <cstring>
#include <limits>

namespace kivo {

namespace {

// Up to two digits at p[pos]; returns the number or -1, advancing pos.
int readNumber(QByteArrayView p, qsizetype &pos)
{
    if (pos >= p.size() || !IsDigitByte(p[pos]))
        return -1;
    int n = p[pos++] - '0';
    if (pos < p.size() && IsDigitByte(p[pos]))
        n = n * 10 + (p[pos++] - '0');
    return n;
}

} // namespace

ColourCode ReadColourCode(QByteArrayView p)
{
    ColourCode code;
    qsizetype pos = 0;
    if (p.isEmpty() || (!IsDigitByte(p[0]) && p[0] != ',')) {
        code.reset = true;
        return code;
    }
    if (p[0] == ',') {
        ++pos;
        code.background = readNumber(p, pos);
    }
    // Also reached after a leading comma: ",123" gives background 12 and then foreground 3.
    if (pos < p.size() && IsDigitByte(p[pos])) {
        code.foreground = readNumber(p, pos);
        if (pos < p.size() && p[pos] == ',') {
            ++pos;
            const int bg = readNumber(p, pos);
            if (bg >= 0) {
                code.background = bg;
                code.clearBackground = false;
            } else {
                // The comma is used up even without a number: "5,x" has consumed 2, so only "x"
                // remains as text.
                code.background = -1;
                code.clearBackground = true;
            }
        }
    }
    code.consumed = int(pos);
    return code;
}

QByteArray StripCodes(QByteArrayView line)
{
    // Written through a pointer into a buffer of the line's size, cut to length at the end:
    // every received line passes here, and appending byte by byte costs a check each.
    const qsizetype n = line.size();
    qsizetype first = 0; // most lines hold no code at all: one copy
    while (first < n && static_cast<unsigned char>(line[first]) >= 0x20)
        ++first;
    if (first == n)
        return line.toByteArray();
    QByteArray out(n, Qt::Uninitialized);
    std::memcpy(out.data(), line.data(), size_t(first));
    char *to = out.data() + first;
    for (qsizetype i = first; i < n; ++i) {
        const char c = line[i];
        if (static_cast<unsigned char>(c) >= 0x20) {
            *to++ = c;
        } else if (c == IrcCode::Colour) {
            while (i + 1 < n && (IsDigitByte(line[i + 1]) || line[i + 1] == ','))
                ++i;
        }
    }
    out.truncate(to - out.constData());
    return out;
}

namespace {

// The colour code and the palette index in decimal, appended without a temporary array.
void appendColour(QByteArray &out, int paletteIndex)
{
    char text[1 + std::numeric_limits<int>::digits10 + 2];
    text[0] = IrcCode::Colour;
    const auto end = std::to_chars(text + 1, text + sizeof text, paletteIndex).ptr;
    out.append(text, end - text);
}

constexpr qsizetype colourRoom = 1 + std::numeric_limits<int>::digits10 + 2;

} // namespace

QByteArray ColourPrefix(int paletteIndex)
{
    QByteArray out;
    appendColour(out, paletteIndex);
    return out;
}

QByteArray TimeStampPrefix(int timeStampColour, QByteArrayView formattedTime)
{
    QByteArray out;
    out.reserve(colourRoom + formattedTime.size() + 2);
    appendColour(out, timeStampColour);
    out.append(formattedTime);
    out.append(IrcCode::Colour);
    out.append(' ');
    return out;
}

QByteArray MessageLine(int nickColour, QByteArrayView nickText, int messageColour, QByteArrayView message)
{
    // Every shown message is built here: one allocation of the final size.
    QByteArray out;
    out.reserve(2 * colourRoom + nickText.size() + 1 + message.size());
    appendColour(out, nickColour);
    out.append(nickText);
    appendColour(out, messageColour);
    out.append(' ');
    out.append(message);
    return out;
}

QByteArray HighlightPrefix(int colour)
{
    QByteArray out(1, IrcCode::Colour);
    // Padding keeps a digit in the following text apart: 3 before "5x" gives "035x", read as
    // colour 3 and the text "5x".
    if (colour >= 0 && colour < 10)
        out.append('0');
    out.append(QByteArray::number(colour));
    return out;
}

QByteArray SmileyCode(int index)
{
    QByteArray out(1, IrcCode::Smiley);
    out.append(QByteArray::number(index));
    return out;
}

} // namespace kivo
