#include "server/core/knowncertificates.h"

#include "base/atomicfile.h"
#include "base/inidocument.h"

#include <QCryptographicHash>

namespace kivo::server {

namespace {

constexpr QStringView kSection = u"certificates";

IniDocument readDocument(const QString &path, bool *readable = nullptr)
{
    QByteArray bytes;
    const ReadResult result =
        path.isEmpty() ? ReadResult::Missing : readWholeFile(path, KnownCertificates::kMaxFileSize, bytes);
    if (readable)
        *readable = result == ReadResult::Ok || result == ReadResult::Missing;
    return result == ReadResult::Ok ? IniDocument::parse(bytes) : IniDocument();
}

} // namespace

KnownCertificates::KnownCertificates(QString path) : m_path(std::move(path)) {}

QString KnownCertificates::key(const QString &host, quint16 port)
{
    return host.toLower() + u':' + QString::number(port);
}

QByteArray KnownCertificates::Digest(const QSslCertificate &certificate)
{
    return certificate.isNull() ? QByteArray() : certificate.digest(QCryptographicHash::Sha256);
}

QByteArray KnownCertificates::find(const QString &host, quint16 port) const
{
    const QString k = key(host, port);
    const std::optional<QString> stored = readDocument(m_path).value(kSection, k);
    if (stored) {
        const QByteArray digest = QByteArray::fromHex(stored->toLatin1());
        if (digest.size() == 32)
            return digest;
    }
    return m_session.value(k);
}

bool KnownCertificates::remember(const QString &host, quint16 port, const QByteArray &sha256, QString *error)
{
    const QString k = key(host, port);
    m_session.insert(k, sha256);
    if (m_path.isEmpty())
        return true;
    bool readable = false;
    IniDocument document = readDocument(m_path, &readable);
    if (!readable) {
        // Never replace a file that could not be read: what it holds would be lost.
        if (error)
            *error = QStringLiteral("cannot read ") + m_path;
        return false;
    }
    document.writeString(kSection, k, QString::fromLatin1(sha256.toHex()));
    return writeFileAtomically(m_path, document.toBytes(), error, true);
}

} // namespace kivo::server
