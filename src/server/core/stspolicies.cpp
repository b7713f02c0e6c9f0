#include "server/core/stspolicies.h"

#include "base/atomicfile.h"
#include "base/privatefiles.h"

#include <QFileInfo>

#include <algorithm>

namespace kivo::server {

namespace {

QByteArray hostKey(const QString &host)
{
    return host.toLower().toUtf8();
}

bool validHost(QByteArrayView host)
{
    if (host.isEmpty() || host.size() > 255)
        return false;
    return std::none_of(host.begin(), host.end(), [](char c) { return c == ' ' || c < 0x21 || c == 0x7f; });
}

} // namespace

std::vector<StsPolicies::Policy> StsPolicies::Parse(QByteArrayView text)
{
    std::vector<Policy> out;
    for (const QByteArray &line : text.toByteArray().split('\n')) {
        const QByteArrayList words = line.trimmed().split(' ');
        if (words.size() != 3 || !validHost(words[0]))
            continue;
        bool portOk = false, expiryOk = false;
        const int port = words[1].toInt(&portOk);
        const qint64 expires = words[2].toLongLong(&expiryOk);
        if (!portOk || !expiryOk || port <= 0 || port > 65535 || expires <= 0)
            continue;
        const QByteArray host = words[0].toLower();
        std::erase_if(out, [&](const Policy &p) { return p.host == host; });
        if (int(out.size()) >= kMaxPolicies)
            continue;
        out.push_back({host, port, expires});
    }
    return out;
}

QByteArray StsPolicies::Write(const std::vector<Policy> &policies)
{
    QByteArray text;
    for (const Policy &p : policies)
        text += p.host + ' ' + QByteArray::number(p.port) + ' ' + QByteArray::number(p.expires) + '\n';
    return text;
}

std::vector<StsPolicies::Policy> StsPolicies::read() const
{
    if (m_file.isEmpty())
        return m_memory;
    QByteArray data;
    if (readWholeFile(m_file, kMaxFileBytes, data) != ReadResult::Ok)
        return {};
    return Parse(data);
}

std::optional<int> StsPolicies::PortFor(const QString &host, qint64 now) const
{
    const QByteArray key = hostKey(host);
    for (const Policy &p : read()) {
        if (p.host == key && p.expires > now)
            return p.port;
    }
    return std::nullopt;
}

bool StsPolicies::Remember(const QString &host, int port, qint64 duration, qint64 now, QString *error)
{
    const QByteArray key = hostKey(host);
    if (!validHost(key) || port <= 0 || port > 65535)
        return false;
    std::vector<Policy> policies = read();
    std::erase_if(policies, [&](const Policy &p) { return p.host == key || p.expires <= now; });
    if (duration > 0) {
        if (int(policies.size()) >= kMaxPolicies)
            policies.erase(policies.begin());
        policies.push_back({key, port, now + duration});
    }
    if (m_file.isEmpty()) {
        m_memory = policies;
        return true;
    }
    if (!makePrivateFolder(QFileInfo(m_file).absolutePath())) {
        if (error)
            *error = QStringLiteral("the folder of %1 cannot be made").arg(m_file);
        return false;
    }
    return writeFileAtomically(m_file, Write(policies), error, true);
}

} // namespace kivo::server
