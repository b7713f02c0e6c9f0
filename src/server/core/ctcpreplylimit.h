#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <deque>

namespace kivo::server {

// How many CTCP replies a connection sends: at most `perSender` to one nick and `overall` in
// all within any `windowMs`, so a channel-wide CTCP flood cannot make the client flood itself
// off the server. Replies beyond the limit are dropped; the first drop of a burst is reported
// once (a burst ends with the next reply that may go out).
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
    std::deque<Sent> m_sent; // the replies within the window, oldest first (at most `overall`)
    bool m_dropping = false;
};

} // namespace kivo::server
