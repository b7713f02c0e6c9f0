#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringView>

// The byte encodings of text this program reads and writes besides UTF-16: the system code
// page of the Windows version of this client (Windows-1252) and UTF-8.
namespace kivo {

// The system code page of byte strings when UTF-8 parsing is off: Windows-1252. The five
// bytes it leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the
// same value, so every byte string survives a round trip through UTF-16.
QChar SystemCodePageChar(unsigned char byte);
QString SystemCodePageToWide(QByteArrayView bytes);
// Characters without a Windows-1252 byte become '?'.
QByteArray WideToSystemCodePage(QStringView text);
// True when every character of the text has a Windows-1252 byte (WideToSystemCodePage then
// loses nothing).
bool SystemCodePageCanEncode(QStringView text);

// Strict UTF-8: shortest forms only, no encoded surrogates, nothing above U+10FFFF, no
// sequence cut off by the end.
bool IsValidUtf8(QByteArrayView bytes);

} // namespace kivo
