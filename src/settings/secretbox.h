#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace kivo {

// Protection of stored passwords (the password item of servers.ini) with a random per-user key
// kept in a separate file readable only by its owner, so that the list file alone (copied,
// shared, pasted into a bug report) does not give the passwords away.
//
// A protected value is "kivo1$" followed by base64url of nonce (16 bytes), cipher text and
// tag (16 bytes): the text is XORed with HMAC-SHA256(key_enc, nonce || block counter) and
// authenticated with HMAC-SHA256(key_mac, nonce || cipher text).
class SecretBox
{
public:
    // Reads the key from `keyFile`, creating it (mode 0600, 32 random bytes) when it is missing.
    // Returns nothing when no key could be read or made, and then says why in `problem`. A
    // damaged key file is left as it is: a new key would make every stored password unreadable
    // for good, while the user may still restore the old file.
    static std::optional<SecretBox> open(const QString &keyFile, QString *problem = nullptr);
    // A box over a given key (tests).
    explicit SecretBox(QByteArray key);

    QString protect(const QString &plain) const;
    static bool isProtected(QStringView stored);
    // The plain text of a protected value; a value that is not protected is returned as it is;
    // nothing when a protected value does not decrypt (another key, damaged text).
    std::optional<QString> unprotect(const QString &stored) const;

private:
    QByteArray m_encKey;
    QByteArray m_macKey;
};

} // namespace kivo
