#include "server/core/ctcpreplylimit.h"

#include "irc/nickfold.h"

namespace kivo::server {

CtcpReplyLimit::Verdict CtcpReplyLimit::Reply(QByteArrayView nick, qint64 nowMs)
{
    // A clock set back forgets what was sent, rather than holding every reply back.
    if (!m_sent.empty() && m_sent.back().at > nowMs)
        m_sent.clear();
    if (m_reportedAt && *m_reportedAt > nowMs)
        m_reportedAt.reset();
    while (!m_sent.empty() && nowMs - m_sent.front().at >= windowMs)
        m_sent.pop_front();
    int toSender = 0;
    for (const Sent &sent : m_sent) {
        if (irc::nickfold::equals(sent.nick, nick))
            ++toSender;
    }
    if (int(m_sent.size()) >= overall || toSender >= perSender) {
        if (m_reportedAt && nowMs - *m_reportedAt < windowMs)
            return Verdict::Drop;
        m_reportedAt = nowMs;
        return Verdict::DropFirstOfBurst;
    }
    m_sent.push_back({nowMs, nick.toByteArray()});
    return Verdict::Send;
}

void CtcpReplyLimit::Clear()
{
    m_sent.clear();
    m_reportedAt.reset();
}

} // namespace kivo::server
