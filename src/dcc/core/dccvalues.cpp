#include "dcc/core/dccvalues.h"

#include "base/codepage.h"
#include "base/safefilename.h"

#include <QFileInfo>

namespace kivo::dcc {

namespace {

bool allDigits(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// Splits "stem.ext" at a last '.' that is neither the first character nor followed by more
// than 16 characters.
void splitExtension(const QString &name, QString &stem, QString &ext)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot > 0 && name.size() - dot - 1 <= 16 && dot < name.size() - 1) {
        stem = name.left(dot);
        ext = name.mid(dot);
    } else {
        stem = name;
        ext.clear();
    }
}

} // namespace

std::optional<quint32> ParseDottedQuad(QStringView text)
{
    const auto parts = text.split(u'.');
    if (parts.size() != 4)
        return std::nullopt;
    quint32 value = 0;
    for (QStringView part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return std::nullopt;
        uint n = 0;
        for (QChar c : part) {
            if (c < u'0' || c > u'9')
                return std::nullopt;
            n = n * 10 + uint(c.unicode() - u'0');
        }
        if (n > 255)
            return std::nullopt;
        value = value << 8 | n;
    }
    return value;
}

std::optional<QByteArray> AddressToNumber(QStringView dottedQuad)
{
    const auto value = ParseDottedQuad(dottedQuad.trimmed());
    if (!value)
        return std::nullopt;
    return QByteArray::number(*value);
}

std::optional<QString> NumberToAddress(QByteArrayView number)
{
    if (!allDigits(number) || number.size() > 20)
        return std::nullopt;
    // 20 digits may overflow 64 bits; only the low 32 bits matter, so reduce as we go.
    quint64 value = 0;
    for (char c : number)
        value = (value * 10 + quint64(c - '0')) & 0xFFFFFFFFFFull;
    const quint32 a = quint32(value);
    return QStringLiteral("%1.%2.%3.%4").arg(a >> 24).arg((a >> 16) & 255).arg((a >> 8) & 255).arg(a & 255);
}

std::optional<quint16> ParsePort(QByteArrayView text)
{
    if (!allDigits(text) || text.size() > 5)
        return std::nullopt;
    const int port = QByteArray(text.data(), text.size()).toInt();
    if (port < 1 || port > 65535)
        return std::nullopt;
    return quint16(port);
}

std::optional<qint64> ParseSize(QByteArrayView text)
{
    if (!allDigits(text) || text.size() > 19)
        return std::nullopt;
    bool ok = false;
    const qint64 value = QByteArray(text.data(), text.size()).toLongLong(&ok);
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

AddressKind ClassifyAddress(quint32 a)
{
    const quint32 first = a >> 24;
    if (a == 0 || first == 0)
        return AddressKind::Unspecified;
    if (first == 127)
        return AddressKind::Loopback;
    if (first == 10 || (a & 0xFFF00000u) == 0xAC100000u || (a & 0xFFFF0000u) == 0xC0A80000u ||
        (a & 0xFFC00000u) == 0x64400000u)
        return AddressKind::Private;
    if ((a & 0xFFFF0000u) == 0xA9FE0000u)
        return AddressKind::LinkLocal;
    if (first >= 224 && first <= 239)
        return AddressKind::Multicast;
    if (first >= 240)
        return AddressKind::Reserved;
    return AddressKind::Public;
}

QString OfferedName(const QString &path)
{
    QString name = path;
    const qsizetype cut = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    if (cut >= 0)
        name = name.mid(cut + 1);
    name.replace(u' ', u'_');
    return name;
}

QString DecodeName(QByteArrayView bytes)
{
    return IsValidUtf8(bytes) ? QString::fromUtf8(bytes) : SystemCodePageToWide(bytes);
}

QString CapFileName(const QString &name, int maxBytes)
{
    if (name.toUtf8().size() <= maxBytes)
        return name;
    QString stem, ext;
    splitExtension(name, stem, ext);
    const qsizetype extBytes = ext.toUtf8().size();
    if (extBytes >= maxBytes) {
        stem = name;
        ext.clear();
    }
    qsizetype budget = maxBytes - ext.toUtf8().size();
    // Cut whole code points (a surrogate pair stays together).
    QString cut;
    qsizetype used = 0;
    for (qsizetype i = 0; i < stem.size(); ++i) {
        const bool pair = stem.at(i).isHighSurrogate() && i + 1 < stem.size();
        const QString piece = stem.mid(i, pair ? 2 : 1);
        const qsizetype bytes = piece.toUtf8().size();
        if (used + bytes > budget)
            break;
        cut += piece;
        used += bytes;
        if (pair)
            ++i;
    }
    return cut + ext;
}

QString LocalFileName(QByteArrayView offeredName)
{
    QString name = DecodeName(offeredName);
    const qsizetype cut = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    if (cut >= 0)
        name = name.mid(cut + 1);
    return CapFileName(SafeFileName(name));
}

QString FreeFileName(const QString &folder, const QString &name)
{
    const QString capped = CapFileName(name);
    auto exists = [&](const QString &candidate) {
        const QFileInfo info(folder + u'/' + candidate);
        return info.exists() || info.isSymLink();
    };
    if (!exists(capped))
        return capped;
    QString stem, ext;
    splitExtension(capped, stem, ext);
    for (int n = 1;; ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n) + ext;
        const QString candidate = CapFileName(stem, 255 - int(suffix.toUtf8().size())) + suffix;
        if (!exists(candidate))
            return candidate;
    }
}

GreetingError ParseGreeting(QByteArrayView line, Greeting &greeting)
{
    QList<QByteArray> parts;
    for (const QByteArray &w : QByteArray(line.data(), line.size()).split(' ')) {
        if (!w.isEmpty())
            parts.append(w);
    }
    if (parts.isEmpty())
        return GreetingError::Empty;
    if (parts.at(0) != "120")
        return GreetingError::NotGreeting;
    greeting.nick = parts.value(1);
    if (parts.size() < 4)
        return GreetingError::NoName;
    const auto size = ParseSize(parts.at(2));
    if (!size)
        return GreetingError::BadSize;
    greeting.size = *size;
    greeting.name = parts.mid(3).join(' ');
    return GreetingError::None;
}

qint64 UnwrapAck(quint32 ack, qint64 sent)
{
    const quint32 low = quint32(quint64(sent));
    const quint32 behind = low - ack; // modulo 2^32
    return sent - qint64(behind);
}

} // namespace kivo::dcc
