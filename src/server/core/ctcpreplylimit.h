#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <deque>
#include <optional>

namespace kivo::server {

// How many CTCP replies a connection sends: at most `perSender` to one nick and `overall` in
// all within any `windowMs`, so a channel-wide CTCP flood cannot make the client flood itself
// off the server. Replies beyond the limit are dropped; the first drop of a burst is reported,
// and a burst lasts a window from that report, so a flood from many senders, whose replies
// to new senders still go out between the drops, is reported once.
class CtcpReplyLimit
{
public:
    int perSender = 4;
    int overall = 8;
    qint64 windowMs = 10000;

    enum class Verdict { Send, Drop, DropFirstOfBurst };

    // Whether a reply to `nick` may go out at `nowMs` (a clock in milliseconds that never goes
    // back); a reply that may is counted.
    Verdict Reply(QByteArrayView nick, qint64 nowMs);
    void Clear();

private:
    struct Sent
    {
        qint64 at;
        QByteArray nick; // folded
    };
    std::deque<Sent> m_sent;            // the replies within the window, oldest first (at most `overall`)
    std::optional<qint64> m_reportedAt; // when the last burst was reported
};

} // namespace kivo::server
