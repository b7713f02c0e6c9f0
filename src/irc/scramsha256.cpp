#include "irc/scramsha256.h"

#include <QByteArrayList>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QString>
#include <QStringDecoder>

namespace kivo::irc {

namespace {

QByteArray hmac(const QByteArray &key, const QByteArray &text)
{
    return QMessageAuthenticationCode::hash(text, key, QCryptographicHash::Sha256);
}

// The value of attribute `name` ("r", "s", "i", "v", "e") in a comma-separated message.
bool attribute(QByteArrayView message, char name, QByteArray &value)
{
    for (QByteArrayView part : message.toByteArray().split(',')) {
        if (part.size() >= 2 && part[0] == name && part[1] == '=') {
            value = part.sliced(2).toByteArray();
            return true;
        }
    }
    return false;
}

} // namespace

ScramSha256::ScramSha256(QByteArray user, QByteArray password, QByteArray nonce)
    : m_user(std::move(user)), m_password(std::move(password)), m_nonce(std::move(nonce))
{
    if (m_nonce.isEmpty()) {
        QByteArray random(18, Qt::Uninitialized);
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(random.data()), 18 / 4);
        for (int i = 16; i < 18; ++i)
            random[i] = static_cast<char>(QRandomGenerator::system()->bounded(256));
        m_nonce = random.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    }
}

QByteArray ScramSha256::SaslName(QByteArrayView user)
{
    QByteArray out;
    for (const char c : user) {
        if (c == '=')
            out += "=3D";
        else if (c == ',')
            out += "=2C";
        else
            out += c;
    }
    return out;
}

QByteArray ScramSha256::ClientFirst()
{
    m_clientFirstBare = "n=" + SaslName(m_user) + ",r=" + m_nonce;
    return "n,," + m_clientFirstBare;
}

QByteArray ScramSha256::ClientFinal(QByteArrayView serverFirst)
{
    QByteArray nonce, salt64, iterText;
    if (serverFirst.startsWith("m=")) {
        m_error = "the server asks for an extension this client does not know";
        return {};
    }
    if (!attribute(serverFirst, 'r', nonce) || !attribute(serverFirst, 's', salt64) ||
        !attribute(serverFirst, 'i', iterText)) {
        m_error = "malformed server challenge";
        return {};
    }
    if (!nonce.startsWith(m_nonce) || nonce.size() == m_nonce.size()) {
        m_error = "the server's nonce does not continue ours";
        return {};
    }
    bool ok = false;
    const int iterations = iterText.toInt(&ok);
    if (!ok || iterations < 1 || iterations > kMaxIterations) {
        m_error = "unacceptable iteration count";
        return {};
    }
    const auto salt = QByteArray::fromBase64Encoding(salt64, QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || salt.decoded.isEmpty()) {
        m_error = "malformed salt";
        return {};
    }
    const QByteArray salted = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, m_password,
                                                                 salt.decoded, iterations, 32);
    const QByteArray clientKey = hmac(salted, "Client Key");
    const QByteArray storedKey = QCryptographicHash::hash(clientKey, QCryptographicHash::Sha256);
    const QByteArray withoutProof = "c=biws,r=" + nonce;
    const QByteArray authMessage = m_clientFirstBare + ',' + serverFirst.toByteArray() + ',' + withoutProof;
    const QByteArray signature = hmac(storedKey, authMessage);
    QByteArray proof = clientKey;
    for (int i = 0; i < proof.size(); ++i)
        proof[i] = static_cast<char>(proof[i] ^ signature[i]);
    m_serverSignature = hmac(hmac(salted, "Server Key"), authMessage);
    return withoutProof + ",p=" + proof.toBase64();
}

bool ScramSha256::VerifyServerFinal(QByteArrayView serverFinal)
{
    QByteArray value;
    if (attribute(serverFinal, 'e', value)) {
        m_error = "the server refused: " + value;
        return false;
    }
    if (m_serverSignature.isEmpty() || !attribute(serverFinal, 'v', value) ||
        QByteArray::fromBase64(value) != m_serverSignature) {
        m_error = "the server could not prove that it knows the password";
        return false;
    }
    return true;
}

namespace {

// RFC 3454 C.1.2: non-ASCII space characters.
bool isNonAsciiSpace(char32_t c)
{
    return c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200B) || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// RFC 3454 B.1: commonly mapped to nothing.
bool isMappedToNothing(char32_t c)
{
    return c == 0x00AD || c == 0x034F || c == 0x1806 || (c >= 0x180B && c <= 0x180D) ||
           (c >= 0x200B && c <= 0x200D) || c == 0x2060 || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF;
}

// RFC 4013 2.3: C.1.2, C.2.1, C.2.2, C.3, C.4, C.5, C.6, C.7, C.8, C.9.
bool isProhibited(char32_t c)
{
    if (isNonAsciiSpace(c) || c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F))
        return true;
    if (c == 0x06DD || c == 0x070F || c == 0x180E || c == 0x200C || c == 0x200D || c == 0x2028 ||
        c == 0x2029 || (c >= 0x2060 && c <= 0x2063) || (c >= 0x206A && c <= 0x206F) || c == 0xFEFF ||
        (c >= 0xFFF9 && c <= 0xFFFD) || (c >= 0x1D173 && c <= 0x1D17A))
        return true;
    if ((c >= 0xE000 && c <= 0xF8FF) || (c >= 0xF0000 && c <= 0xFFFFD) || (c >= 0x100000 && c <= 0x10FFFD))
        return true;
    if ((c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE || (c >= 0xD800 && c <= 0xDFFF))
        return true;
    if ((c >= 0x2FF0 && c <= 0x2FFB) || c == 0x0340 || c == 0x0341 || c == 0x200E || c == 0x200F ||
        (c >= 0x202A && c <= 0x202E))
        return true;
    return c == 0xE0001 || (c >= 0xE0020 && c <= 0xE007F);
}

} // namespace

std::optional<QByteArray> ScramSha256::SaslPrep(QByteArrayView text)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8(text);
    if (utf8.hasError())
        return text.toByteArray();
    QString mapped;
    mapped.reserve(decoded.size());
    for (const char32_t c : decoded.toUcs4()) {
        if (isNonAsciiSpace(c))
            mapped += u' ';
        else if (!isMappedToNothing(c))
            mapped += QString::fromUcs4(&c, 1);
    }
    const QString normal = mapped.normalized(QString::NormalizationForm_KC);
    const QList<uint> points = normal.toUcs4();
    bool randAL = false, leftToRight = false;
    for (const uint c : points) {
        if (isProhibited(c))
            return std::nullopt;
        const QChar::Direction d = QChar::direction(c);
        randAL = randAL || d == QChar::DirR || d == QChar::DirAL;
        leftToRight = leftToRight || d == QChar::DirL;
    }
    if (randAL) {
        const auto rtl = [](uint c) {
            const QChar::Direction d = QChar::direction(c);
            return d == QChar::DirR || d == QChar::DirAL;
        };
        if (leftToRight || !rtl(points.first()) || !rtl(points.last()))
            return std::nullopt;
    }
    return normal.toUtf8();
}

} // namespace kivo::irc
