/*
 * Reads, strips and composes the inline codes of a line. ReadColourCode expects a view that starts
 * just after the 0x03 and reports how many bytes the caller must skip. StripCodes does its own
 * skipping instead of calling it.
 */
#include "textview/core/formatcodes.h"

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
    QByteArray out;
    out.reserve(line.size());
    const qsizetype n = line.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = line[i];
        // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, and
        // would be dropped as codes.
        if (static_cast<unsigned char>(c) >= 0x20) {
            out.append(c);
        } else if (c == IrcCode::Colour) {
            // Takes more than ReadColourCode: "123,4" vanishes here, while that function stops
            // after "12".
            while (i + 1 < n && (IsDigitByte(line[i + 1]) || line[i + 1] == ','))
                ++i;
        }
    }
    return out;
}

QByteArray ColourPrefix(int paletteIndex)
{
    QByteArray out(1, IrcCode::Colour);
    out.append(QByteArray::number(paletteIndex));
    return out;
}

QByteArray TimeStampPrefix(int timeStampColour, QByteArrayView formattedTime)
{
    QByteArray out = ColourPrefix(timeStampColour);
    out.append(formattedTime);
    // The bare 0x03 resets the colours, and the blank after it keeps a message that starts with a
    // digit from being read as a colour number.
    out.append(IrcCode::Colour);
    out.append(' ');
    return out;
}

QByteArray MessageLine(int nickColour, QByteArrayView nickText, int messageColour, QByteArrayView message)
{
    QByteArray out = ColourPrefix(nickColour);
    out.append(nickText);
    out.append(ColourPrefix(messageColour));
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
