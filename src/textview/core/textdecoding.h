#pragma once

#include "base/codepage.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Conversions between the byte strings conversation text is kept in and UTF-16.
namespace kivo {

// Lenient UTF-8: well-formed 2-, 3- and 4-byte forms decode to their bits (overlong forms and
// encoded surrogates included); every other byte of 0x80 or more stands for its character in
// the system code page (StrayByteChar), so a line a peer wrote in Windows-1252 or Latin-1
// still shows its accented letters, quotes and euro signs.
QString Utf8ToWide(QByteArrayView bytes);

// The character a byte of 0x80 or more stands for where it is not part of a UTF-8 form. Every
// reader of UTF-8 display bytes (the decoder, the text box's measuring and shaping) uses it.
inline char16_t StrayByteChar(unsigned char byte)
{
    return SystemCodePageChar(byte).unicode();
}

// UTF-8 of each UTF-16 unit; a surrogate pair becomes the four-byte form of its code point,
// a lone surrogate the three-byte form of its unit.
QByteArray WideToUtf8(QStringView text);

// True when ESC "$" "B" occurs anywhere in the text.
bool LooksLikeIso2022Jp(QByteArrayView bytes);

// ISO-2022-JP (ASCII, JIS X 0201 Roman, JIS X 0208) to UTF-8. Decoding stops at the first
// byte of 0x80 or more, an unmapped or out-of-range pair, an unknown escape or a sequence cut
// off by the end; what was decoded before stays. Decoded U+0000 characters are left out.
QByteArray DecodeIso2022Jp(QByteArrayView bytes);

// The system code page (SystemCodePageToWide, WideToSystemCodePage) lives in base/codepage.h.

// Display text of a line: UTF-8 when `useUtf8`, else the system code page.
inline QString DecodeDisplayText(QByteArrayView bytes, bool useUtf8)
{
    return useUtf8 ? Utf8ToWide(bytes) : SystemCodePageToWide(bytes);
}

// The bytes of a text as conversation and console text keep them, and as they go to the
// server: UTF-8 when `useUtf8` (the setting parseutf8), else the system code page.
inline QByteArray EncodeDisplayText(QStringView text, bool useUtf8)
{
    return useUtf8 ? WideToUtf8(text) : WideToSystemCodePage(text);
}

} // namespace kivo
