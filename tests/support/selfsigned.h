#pragma once

#include <QSslCertificate>
#include <QString>

namespace kivo::test {

// A self-signed RSA certificate that openssl makes in a folder, for test servers and clients.
struct SelfSigned
{
    QString keyFile, certFile;
    QSslCertificate certificate;
    QString error; // empty when made
};

// key.pem and cert.pem in `folder`, subject "/CN=<commonName>",
// with `altNames` ("IP:127.0.0.1,DNS:localhost") as its subjectAltName when given.
SelfSigned MakeSelfSigned(const QString &folder, const QString &commonName, const QString &altNames = {});

// A client certificate with its key in one file (what a SASL EXTERNAL login presents); the path,
// or empty when openssl failed.
QString MakeClientPem(const QString &folder, const QString &commonName);

} // namespace kivo::test
