#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

// The values DCC messages carry, read and written: address numbers, ports, sizes and
// positions, file names; and the file names a download is stored under.
namespace kivo::dcc {

// The dotted quad a.b.c.d as a·16777216 + b·65536 + c·256 + d in unsigned decimal; nothing
// when the text is not four decimal parts of 0..255.
std::optional<QByteArray> AddressToNumber(QStringView dottedQuad);
// The low 32 bits of the decimal number as a dotted quad (digits only; anything else, or a
// number of more than 20 digits, gives nothing).
std::optional<QString> NumberToAddress(QByteArrayView number);

// A port of 1..65535 written in decimal digits only; nothing otherwise.
std::optional<quint16> ParsePort(QByteArrayView text);
// A size or position: decimal digits only, at most 2^63 - 1; nothing otherwise ("-1", "abc",
// "", 2^70).
std::optional<qint64> ParseSize(QByteArrayView text);

enum class AddressKind { Public, Unspecified, Loopback, Private, LinkLocal, Multicast, Reserved };
AddressKind ClassifyAddress(quint32 address);
// Every kind but Public: an address a peer on the Internet has no business sending us to.
inline bool IsSpecialAddress(quint32 address)
{
    return ClassifyAddress(address) != AddressKind::Public;
}
std::optional<quint32> ParseDottedQuad(QStringView text);

// The name an offer carries for a path: its last component, every blank replaced by '_'.
QString OfferedName(const QString &path);

// The name a received file is stored under, made from the name an offer carried: the bytes
// are read as UTF-8 when they are valid UTF-8, else as Windows-1252; everything up to the
// last '/' or '\\' goes; control characters (NUL included) become '_'; "", "." and ".."
// become safe names; the result is at most 255 bytes of UTF-8, keeping its extension.
QString LocalFileName(QByteArrayView offeredName);

// `name` cut to at most `maxBytes` bytes of UTF-8, the cut made in the stem so that the
// extension (a last '.' and at most 16 characters after it) stays.
QString CapFileName(const QString &name, int maxBytes = 255);

// The first of "name.ext", "name (1).ext", "name (2).ext", ... that does not exist in the
// folder (a dangling link counts as existing). Each candidate is capped to 255 bytes.
QString FreeFileName(const QString &folder, const QString &name);

// A text for a question or line: the name as it came, decoded as LocalFileName decodes it.
QString DecodeName(QByteArrayView bytes);

// The low 32 bits of an acknowledged count, unwrapped against the bytes sent: the largest
// count up to `sent` whose low 32 bits are `ack`. Peers acknowledge modulo 2^32.
qint64 UnwrapAck(quint32 ack, qint64 sent);

// The greeting of the DCC-server handshake, "120 <nick> <size> <file name>" (the name is the
// words after the third, joined by single blanks; runs of blanks separate words).
struct Greeting
{
    QByteArray nick;
    qint64 size = 0;
    QByteArray name;
};
enum class GreetingError { None, Empty, NotGreeting, NoName, BadSize };
GreetingError ParseGreeting(QByteArrayView line, Greeting &greeting);

} // namespace kivo::dcc
