#include "irc/scramsha256.h"

#include <QByteArrayList>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QPasswordDigestor>
#include <QRandomGenerator>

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

} // namespace kivo::irc
