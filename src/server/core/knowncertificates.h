#pragma once

#include <QByteArray>
#include <QHash>
#include <QSslCertificate>
#include <QString>

namespace kivo::server {

// The server certificates the user accepted, one per host and port: the file certificates.ini
// of the data folder, section [certificates], key host ":" port (the host in lower case), value
// the certificate's SHA-256 in hex. The file is written for its owner alone (mode 0600), and
// read again at every look-up, so every window and a later start see the same decisions.
// Without a file (an empty path), or when it cannot be written, a decision lasts as long as
// the object. A file larger than kMaxFileSize, or one that cannot be read, holds nothing.
class KnownCertificates
{
public:
    static constexpr qint64 kMaxFileSize = 1 << 20;
    static QString FileName() { return QStringLiteral("certificates.ini"); }

    explicit KnownCertificates(QString path = {});

    // The SHA-256 digest of the certificate accepted for host and port; empty when none.
    QByteArray find(const QString &host, quint16 port) const;
    // Remembers `sha256` for host and port; false (with the reason in `error`) when the file
    // could not be written (the decision then holds for this object only).
    bool remember(const QString &host, quint16 port, const QByteArray &sha256, QString *error = nullptr);

    static QByteArray Digest(const QSslCertificate &certificate);

private:
    static QString key(const QString &host, quint16 port);

    QString m_path;
    QHash<QString, QByteArray> m_session; // decisions of this object (used when the file has none)
};

} // namespace kivo::server
