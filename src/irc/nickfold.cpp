#include "irc/nickfold.h"

#include <QString>
#include <QStringDecoder>

namespace kivo::irc::nickfold {

namespace {

inline unsigned char lower(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}

inline bool isAscii(QByteArrayView s)
{
    for (char c : s) {
        if (static_cast<unsigned char>(c) & 0x80)
            return false;
    }
    return true;
}

QString decode(QByteArrayView s)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(s);
    if (decoder.hasError())
        text = QString::fromLatin1(s);
    return text;
}

inline std::uint32_t mix(std::uint32_t h, unsigned char c)
{
    return (h ^ c) * 16777619u;
}

} // namespace

QByteArray folded(QByteArrayView name)
{
    if (isAscii(name)) {
        QByteArray out(name.data(), name.size());
        for (char &c : out)
            c = static_cast<char>(lower(static_cast<unsigned char>(c)));
        return out;
    }
    return decode(name).toCaseFolded().toUtf8();
}

std::uint32_t hash(QByteArrayView name)
{
    std::uint32_t h = 2166136261u;
    if (isAscii(name)) {
        for (char c : name)
            h = mix(h, lower(static_cast<unsigned char>(c)));
        return h;
    }
    const QByteArray f = folded(name);
    for (char c : f)
        h = mix(h, static_cast<unsigned char>(c));
    return h;
}

bool equals(QByteArrayView a, QByteArrayView b)
{
    const bool asciiA = isAscii(a);
    const bool asciiB = isAscii(b);
    if (asciiA && asciiB) {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i])))
                return false;
        }
        return true;
    }
    return folded(a) == folded(b);
}

} // namespace kivo::irc::nickfold
