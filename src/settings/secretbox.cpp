#include "settings/secretbox.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kivo {
namespace {

constexpr QStringView kPrefix = u"kivo1$";
constexpr int kKeySize = 32;
constexpr int kNonceSize = 16;
constexpr int kTagSize = 16;

QByteArray hmac(const QByteArray &key, const QByteArray &data)
{
    return QMessageAuthenticationCode::hash(data, key, QCryptographicHash::Sha256);
}

QByteArray keystreamXor(const QByteArray &key, const QByteArray &nonce, const QByteArray &data)
{
    QByteArray out = data;
    for (qsizetype offset = 0, block = 0; offset < out.size(); offset += 32, ++block) {
        QByteArray input = nonce;
        for (int shift = 24; shift >= 0; shift -= 8)
            input.append(char((block >> shift) & 0xff));
        const QByteArray stream = hmac(key, input);
        for (qsizetype i = 0; i < 32 && offset + i < out.size(); ++i)
            out[offset + i] = char(out[offset + i] ^ stream[i]);
    }
    return out;
}

bool constantTimeEqual(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

QByteArray randomBytes(int count)
{
    QByteArray out(count, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(out.data()),
                                         reinterpret_cast<quint32 *>(out.data()) + count / 4);
    return out;
}

} // namespace

SecretBox::SecretBox(QByteArray key)
    : m_encKey(hmac(key, QByteArrayLiteral("kivo-enc"))), m_macKey(hmac(key, QByteArrayLiteral("kivo-mac")))
{}

std::optional<SecretBox> SecretBox::open(const QString &keyFile, QString *problem)
{
    const QString name = QFileInfo(keyFile).fileName();
    auto fail = [&](const QString &why) -> std::optional<SecretBox> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    const QByteArray path = QFile::encodeName(keyFile);
    const int existing = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (existing >= 0) {
        // The key must be this user's alone: one that others may read is closed before use,
        // one that belongs to somebody else (or is not a plain file) is not used at all.
        struct stat st
        {
        };
        const bool regular = ::fstat(existing, &st) == 0 && S_ISREG(st.st_mode);
        QString refusal;
        if (!regular)
            refusal = name + QStringLiteral(" is not a plain file");
        else if (st.st_uid != ::geteuid())
            refusal = name + QStringLiteral(" belongs to another user");
        else if ((st.st_mode & 077) != 0 && ::fchmod(existing, 0600) != 0)
            refusal = name + QStringLiteral(" can be read by other users and cannot be made private (") +
                      qt_error_string(errno) + u')';
        QByteArray key(kKeySize + 1, Qt::Uninitialized);
        ssize_t got = 0;
        if (refusal.isEmpty()) {
            do {
                got = ::read(existing, key.data(), size_t(key.size()));
            } while (got < 0 && errno == EINTR);
        }
        ::close(existing);
        if (!refusal.isEmpty())
            return fail(refusal);
        if (got == kKeySize)
            return SecretBox(key.left(kKeySize));
        // Damaged key file: keep it, protect nothing with a new key.
        return fail(name + QStringLiteral(" is damaged (it should hold %1 bytes)").arg(kKeySize));
    }
    if (errno != ENOENT)
        return fail(name + QStringLiteral(" cannot be read (") + qt_error_string(errno) + u')');
    // Created with owner-only permissions from the start: the key is never readable by others.
    const QByteArray key = randomBytes(kKeySize);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return fail(name + QStringLiteral(" cannot be made (") + qt_error_string(errno) + u')');
    const bool written = ::write(fd, key.constData(), size_t(key.size())) == key.size() && ::fsync(fd) == 0;
    const int writeError = errno;
    ::close(fd);
    if (!written) {
        ::unlink(path.constData()); // a cut-off key would read as a damaged one from now on
        return fail(name + QStringLiteral(" cannot be written (") + qt_error_string(writeError) + u')');
    }
    return SecretBox(key);
}

QString SecretBox::protect(const QString &plain) const
{
    const QByteArray nonce = randomBytes(kNonceSize);
    const QByteArray cipher = keystreamXor(m_encKey, nonce, plain.toUtf8());
    const QByteArray tag = hmac(m_macKey, QByteArray(nonce + cipher)).left(kTagSize);
    return kPrefix +
           QString::fromLatin1(QByteArray(nonce + cipher + tag)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

bool SecretBox::isProtected(QStringView stored)
{
    return stored.startsWith(kPrefix);
}

std::optional<QString> SecretBox::unprotect(const QString &stored) const
{
    if (!isProtected(stored))
        return stored;
    const auto decoded = QByteArray::fromBase64Encoding(QStringView(stored).sliced(kPrefix.size()).toLatin1(),
                                                        QByteArray::Base64UrlEncoding |
                                                            QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() < kNonceSize + kTagSize)
        return std::nullopt;
    const QByteArray &raw = decoded.decoded;
    const QByteArray nonce = raw.left(kNonceSize);
    const QByteArray cipher = raw.mid(kNonceSize, raw.size() - kNonceSize - kTagSize);
    const QByteArray tag = raw.right(kTagSize);
    if (!constantTimeEqual(hmac(m_macKey, QByteArray(nonce + cipher)).left(kTagSize), tag))
        return std::nullopt;
    return QString::fromUtf8(keystreamXor(m_encKey, nonce, cipher));
}

} // namespace kivo
