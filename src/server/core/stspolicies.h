#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

namespace kivo::server {

// The TLS policies servers gave (STS), remembered per host for as long as each said: a host
// with a policy is reached through TLS on the policy's port, whatever the window was opened
// with.
//
// The file ("sts.txt" in the data folder) holds one policy a line, "host port expiry" (the
// expiry in seconds since 1970, UTC). It is read on every question and replaced whole on every
// change, readable by its owner alone; a line that does not read is skipped, and expired
// policies are dropped when the file is written. Without a file name the policies are kept in
// memory only. User-interface thread only.
class StsPolicies
{
public:
    struct Policy
    {
        QByteArray host; // lower case
        int port = 0;
        qint64 expires = 0;
        bool operator==(const Policy &) const = default;
    };
    static constexpr int kMaxPolicies = 1000;
    static constexpr qint64 kMaxFileBytes = 256 * 1024;

    explicit StsPolicies(QString file = {}) : m_file(std::move(file)) {}

    // The port to reach `host` on with TLS, when an unexpired policy says so.
    std::optional<int> PortFor(const QString &host, qint64 now) const;
    // Remembers (duration > 0) or forgets (duration 0) the host's policy. False when the file
    // could not be written (`error` says why).
    bool Remember(const QString &host, int port, qint64 duration, qint64 now, QString *error = nullptr);

    // The file's lines read (at most kMaxPolicies, the last one for a host counts).
    static std::vector<Policy> Parse(QByteArrayView text);
    static QByteArray Write(const std::vector<Policy> &policies);

private:
    std::vector<Policy> read() const;

    QString m_file;
    std::vector<Policy> m_memory; // without a file
};

} // namespace kivo::server
