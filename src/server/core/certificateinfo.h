#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSslCertificate>
#include <QSslError>
#include <QString>
#include <QStringList>

namespace kivo::server {

// What the certificate prompt shows of a server's certificate.
struct CertificateInfo
{
    QString issuer; // "CN=..., O=..." in the certificate's order
    QString subject;
    QDateTime validFrom;
    QDateTime validUntil;
    QString sha256Fingerprint; // upper-case hex pairs separated by ":"

    static CertificateInfo From(const QSslCertificate &certificate);

    // The prompt's text: "You received a certificate!", issuer, subject, validity (short date
    // format of the system) and fingerprint, lines separated by CR LF.
    QString PromptText() const;
};

// The certificate question of a TLS connection: the certificate, what the TLS layer found
// wrong with it, and what the user accepted before for the same host and port.
struct CertificateQuestion
{
    CertificateInfo certificate;
    QString host;
    quint16 port = 0;
    QStringList problems;        // each problem in words, in the order the TLS layer found them
    bool hostMismatch = false;   // the certificate is not made for `host`
    QStringList names;           // the names it is made for (subject alternative names, else CN)
    QString acceptedFingerprint; // non-empty: another certificate was accepted here before

    static CertificateQuestion From(const QSslCertificate &peer, const QList<QSslError> &errors,
                                    const QString &host, quint16 port, const QByteArray &acceptedSha256);
    bool changed() const { return !acceptedFingerprint.isEmpty(); }
    // The warnings ("certificate CHANGED", a host name that does not match), a blank line and
    // the details. Lines separated by CR LF.
    QString PromptText() const;
    // The warnings alone; empty when there are none.
    QString WarningText() const;
    // The problems one per line, the certificate's details (CertificateInfo::PromptText) and
    // what a Yes does.
    QString DetailText() const;
};

// A SHA-256 digest as the prompts show it: upper-case hex pairs separated by ":".
QString FingerprintText(const QByteArray &sha256);

} // namespace kivo::server
