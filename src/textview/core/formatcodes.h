#pragma once

#include <QByteArray>
#include <QByteArrayView>

// IRC formatting codes carried inline in a line of conversation text, and the prefixes the
// client composes itself. Codes are single bytes below 0x20, so they never split a UTF-8
// sequence.
namespace kivo {

namespace IrcCode {
inline constexpr char Bold = 0x02;
inline constexpr char Colour = 0x03;
inline constexpr char Dropped04 = 0x04;
inline constexpr char Smiley = 0x07;
inline constexpr char Tab = 0x09;
inline constexpr char Reset = 0x0F;
inline constexpr char FixedPitch = 0x11;
inline constexpr char Reverse = 0x12;
inline constexpr char Italic = 0x16;
inline constexpr char Italic2 = 0x1D;
inline constexpr char Underline = 0x1F;
} // namespace IrcCode

inline constexpr bool IsDigitByte(char c)
{
    return c >= '0' && c <= '9';
}

// What the bytes after a 0x03 ask for. Grammar (p = the bytes after the 0x03):
//   end of line, or p[0] neither digit nor comma   -> reset the colours
//   ',' [d [d]]                                    -> background d (opaque); no digit: no change;
//                                                     then a following digit goes on as below
//   d [d] [',' [d [d]]]                            -> foreground; after the comma a background
//                                                     number, or none (transparent) without one
// A third digit after a two-digit number is ordinary text.
struct ColourCode
{
    int consumed = 0;             // bytes taken after the 0x03
    bool reset = false;           // rule 1: colours back to the base
    int foreground = -1;          // colour number read (0..99), -1 none
    int background = -1;          // colour number read (0..99), -1 none
    bool clearBackground = false; // "fg," without digits: background none
};

ColourCode ReadColourCode(QByteArrayView afterCode);

// Plain text: every byte below 0x20 is dropped, and after a 0x03 every digit and comma that
// directly follows it (any number of them). Digits after a 0x07 stay.
QByteArray StripCodes(QByteArrayView line);

// "\003" n: a role colour in front of a text.
QByteArray ColourPrefix(int paletteIndex);
// "\003" n time "\003 ": the time stamp in front of a line.
QByteArray TimeStampPrefix(int timeStampColour, QByteArrayView formattedTime);
// "\003" nickColour nick "\003" messageColour " " message.
QByteArray MessageLine(int nickColour, QByteArrayView nickText, int messageColour, QByteArrayView message);
// "\003" and the colour as exactly two digits ("03", "12").
QByteArray HighlightPrefix(int colour);
// 0x07 and the smiley index in decimal.
QByteArray SmileyCode(int index);

} // namespace kivo
