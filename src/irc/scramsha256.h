#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>

#include <optional>

namespace kivo::irc {

// The client side of SCRAM-SHA-256 (RFC 5802 with the hash of RFC 7677), without channel
// binding. Messages are the plain SCRAM texts; the caller does the base64 of the transport.
//
//   client-first  = "n,," "n=" user ",r=" cnonce
//   server-first  = "r=" cnonce snonce ",s=" salt ",i=" iterations
//   client-final  = "c=biws,r=" nonce ",p=" proof
//   server-final  = "v=" signature / "e=" error
//
// A step that meets a malformed or dishonest message returns an empty text and leaves
// Error() set; the exchange is then over.
class ScramSha256
{
public:
    // Iteration counts above this are refused: a server must not make the client spend
    // minutes deriving a key.
    static constexpr int kMaxIterations = 1000000;

    // `nonce` empty: a random one is made (tests pass the known one).
    ScramSha256(QByteArray user, QByteArray password, QByteArray nonce = {});

    QByteArray ClientFirst();
    QByteArray ClientFinal(QByteArrayView serverFirst);
    // Whether the server proved that it knows the password.
    bool VerifyServerFinal(QByteArrayView serverFinal);
    const QByteArray &Error() const { return m_error; }

    // The user name as SCRAM writes it ("=" as "=3D", "," as "=2C").
    static QByteArray SaslName(QByteArrayView user);
    // SASLprep (RFC 4013, as a query: unassigned code points pass) of UTF-8 text: non-ASCII
    // spaces become blanks, characters commonly mapped to nothing go, then NFKC. Empty
    // optional when the result holds a prohibited character or breaks the bidirectional
    // rule. Bytes that are not UTF-8 are given back as they are.
    static std::optional<QByteArray> SaslPrep(QByteArrayView text);

private:
    QByteArray m_user, m_password, m_nonce;
    QByteArray m_clientFirstBare;
    QByteArray m_serverSignature;
    QByteArray m_error;
};

} // namespace kivo::irc
