// What the capability extensions show: away members greyed, typing in the status bar,
// invitations of others, watched
// nicks (MONITOR: the nicks of the open query windows), own messages from the server's echo,
// netsplits and netjoins as one line, fetched history (chathistory) without duplicates, and
// the TLS policy of a server (STS).
#include "server/core/tservwin.h"

#include "conversation/core/tchatwin.h"
#include "conversation/core/tquerywin.h"
#include "irc/nickfold.h"
#include "settings/settings.h"

#include <QDateTime>

namespace kivo::server {

using irc::TIdIRC;
using irc::TIdIRCUser;

namespace {

constexpr std::size_t kMaxPendingEchoes = 100;
constexpr qsizetype kMaxSeenIds = 2000;
constexpr int kHistoryLimit = 100;

bool isHistoryType(const QByteArray &type)
{
    return type == "chathistory" || type == "draft/chathistory";
}

QByteArray historyTime(const QDateTime &when)
{
    return when.toUTC().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzzZ")).toLatin1();
}

} // namespace

void TservWin::bindExtensionEvents()
{
    using B = const QByteArray &;
    IRC.OnAwayChanged = [this](TIdIRC *, TIdIRCUser *u) {
        for (Tchatwin *window : m_channels)
            window->SetNickAway(u->Nick, u->IsAway);
    };
    IRC.OnInviteNotify = [this](TIdIRC *, TIdIRCUser *u, B nick, B channel) {
        if (Tchatwin *window = FindChannelWindow(channel); window && Settings().showmiscmsg)
            window->AddLine(m_texts.InviteNotify(u->Nick, nick, channel));
    };
    IRC.OnMonitor = [this](TIdIRC *, B nick, B, bool online) {
        const QByteArray line = m_texts.Monitor(nick, online);
        AddLine(line);
        if (TQueryWin *query = FindQueryWindow(nick, {}))
            query->AddLine(line);
    };
    IRC.OnTagMessage = [this](TIdIRC *, TIdIRCUser *u, irc::TIdIRCChannel *, B target) {
        // Typing notifications ("+typing": active, paused, done) in the status bar.
        const QByteArray typing = IRC.Tags().Value("+typing");
        if (typing == "active" && !ignored(u->Nick, u->Address))
            m_services->statusText(decode(u->Nick) + QStringLiteral(" is typing in ") + decode(target));
        else if (typing == "paused" || typing == "done")
            m_services->statusText(QString());
    };
    IRC.OnOwnEcho = [this](TIdIRC *, B target, B text, bool action) { onOwnEcho(target, text, action); };
    IRC.OnBatch = [this](TIdIRC *, B ref, bool start) { onBatch(ref, start); };
    IRC.OnStsPolicy = [this](TIdIRC *, int port, qint64 duration, bool &upgrade) {
        onStsPolicy(port, duration, upgrade);
    };
}

void TservWin::unbindExtensionEvents()
{
    IRC.OnAwayChanged = nullptr;
    IRC.OnInviteNotify = nullptr;
    IRC.OnMonitor = nullptr;
    IRC.OnTagMessage = nullptr;
    IRC.OnOwnEcho = nullptr;
    IRC.OnBatch = nullptr;
    IRC.OnStsPolicy = nullptr;
}

// ---- away members, watched nicks ----

void TservWin::applyAwayFlags(Tchatwin &window, const irc::TIdIRCChannel &channel)
{
    if (!IRC.CapEnabled("away-notify"))
        return;
    channel.Names.ForEach([&](const QByteArray &nick, int) {
        if (const TIdIRCUser *member = IRC.Users().Find(nick); member && member->IsAway)
            window.SetNickAway(nick, true);
    });
}

void TservWin::updateMonitorNicks()
{
    QByteArrayList nicks;
    for (const TQueryWin *query : m_queries)
        nicks.append(query->Nick);
    IRC.SetMonitorNicks(nicks);
}

// ---- own messages ----

bool TservWin::SendEchoed(const QByteArray &target, const QByteArray &text, bool action)
{
    if (!IRC.Connected() || !IRC.CapEnabled("echo-message"))
        return false;
    const QByteArray content = action ? QByteArray("\x01"
                                                   "ACTION " +
                                                   text + "\x01")
                                      : text;
    const QByteArray label = IRC.SendLabeled(QByteArray("PRIVMSG " + target + " :" + content));
    m_pendingEchoes.push_back({target, label});
    if (m_pendingEchoes.size() > kMaxPendingEchoes)
        m_pendingEchoes.pop_front();
    return true;
}

// The server's copy of our own message: shown when a window sent it through SendEchoed (found
// by its label, else the oldest pending one to the same target), or when it is part of fetched
// history. Other echoes (of /MSG and the like, shown when they were sent) show nothing.
void TservWin::onOwnEcho(const QByteArray &target, const QByteArray &content, bool action)
{
    const bool history = isHistoryType(IRC.CurrentBatchType());
    if (!history) {
        const QByteArray label = IRC.CurrentLabel();
        auto it = m_pendingEchoes.begin();
        for (; it != m_pendingEchoes.end(); ++it) {
            if (label.isEmpty() ? irc::nickfold::equals(it->target, target) : it->label == label)
                break;
        }
        if (it == m_pendingEchoes.end())
            return;
        m_pendingEchoes.erase(it);
    }
    const QByteArray text = decodeReceived(content);
    const QByteArray own = IRC.CurrentNick();
    if (Tchatwin *window = FindChannelWindow(target)) {
        if (!noteSeen(window->ChannelName))
            return;
        action ? window->AddActionLine(own, text) : window->AddMessageLine(own, text);
        return;
    }
    if (irc::nickfold::equals(target, own))
        return;
    TQueryWin *query = FindQueryWindow(target, {});
    if (!query)
        query = openQueryWindow(target, {});
    action ? query->AddActionLine(own, text) : query->AddMessageLine(own, text);
}

// ---- batches ----

void TservWin::onBatch(const QByteArray &ref, bool start)
{
    const TIdIRC::Batch *batch = IRC.FindBatch(ref);
    if (!batch)
        return;
    const bool split = batch->Type == "netsplit";
    const bool join = batch->Type == "netjoin";
    if (split || join) {
        if (start) {
            m_netBatches.insert(ref, NetBatch{join, batch->Params, {}});
            return;
        }
        const NetBatch done = m_netBatches.take(ref);
        for (Tchatwin *window : m_channels) {
            const QByteArrayList nicks = done.nicks.value(window->ChannelName.toLower());
            if (!nicks.isEmpty())
                window->AddLine(m_texts.Netsplit(done.servers, nicks, done.join));
        }
        return;
    }
    if (isHistoryType(batch->Type)) {
        if (start) {
            m_historyBatches.insert(ref, 0);
            return;
        }
        const int shown = m_historyBatches.take(ref);
        if (Tchatwin *window = FindChannelWindow(batch->Params.value(0)); window && shown > 0)
            window->AddLine(m_texts.HistoryEnd());
    }
}

TservWin::NetBatch *TservWin::currentNetBatch(bool join)
{
    const QByteArray ref = IRC.CurrentBatch();
    if (ref.isEmpty())
        return nullptr;
    const auto it = m_netBatches.find(ref);
    return it != m_netBatches.end() && it->join == join ? &it.value() : nullptr;
}

// ---- history ----

// Notes a channel line about to be shown: false when it was shown already (its msgid, or a
// history line without one from within the time already seen).
bool TservWin::noteSeen(const QByteArray &channel)
{
    // A server that offers no history sends every line once: nothing to tell apart, and no
    // per-line bookkeeping on a busy channel.
    if (!historyOffered() && IRC.CurrentBatch().isEmpty())
        return true;
    ChannelHistory &h = m_history[channel.toLower()];
    const QByteArray ref = IRC.CurrentBatch();
    const bool history = isHistoryType(IRC.CurrentBatchType());
    const QByteArray id = IRC.HandlingLine() ? IRC.Tags().Value("msgid") : QByteArray();
    const QDateTime when = IRC.LineTime();
    if (!id.isEmpty()) {
        if (h.seen.contains(id))
            return false;
        h.seen.insert(id);
        h.order.append(id);
        if (h.order.size() > kMaxSeenIds)
            h.seen.remove(h.order.takeFirst());
    } else if (history && h.oldest.isValid() && when >= h.oldest && when <= h.newest) {
        return false;
    }
    if (!h.newest.isValid() || when >= h.newest) {
        h.newest = when;
        h.newestId = id;
    }
    if (!h.oldest.isValid() || when < h.oldest) {
        h.oldest = when;
        h.oldestId = id;
    }
    if (history) {
        const auto it = m_historyBatches.find(ref);
        if (it != m_historyBatches.end())
            ++*it;
    }
    return true;
}

bool TservWin::historyOffered() const
{
    return IRC.CapEnabled("draft/chathistory") && IRC.CapEnabled("batch");
}

int TservWin::historyLimit() const
{
    const int offered = GetServerParam("CHATHISTORY").toInt();
    return offered > 0 ? qMin(offered, kHistoryLimit) : kHistoryLimit;
}

// After our own join: what was said since the last line this window saw (all it may have,
// up to the limit, the first time).
void TservWin::fetchHistory(const QByteArray &channel)
{
    if (!historyOffered())
        return;
    const auto it = m_history.constFind(channel.toLower());
    QByteArray bound = "*";
    if (it != m_history.constEnd() && !it->newestId.isEmpty())
        bound = "msgid=" + it->newestId;
    else if (it != m_history.constEnd() && it->newest.isValid())
        bound = "timestamp=" + historyTime(it->newest);
    IRC.SendLine(
        QByteArray("CHATHISTORY LATEST " + channel + ' ' + bound + ' ' + QByteArray::number(historyLimit())));
}

void TservWin::RequestOlderHistory(ChildWindow &window)
{
    auto *channel = dynamic_cast<Tchatwin *>(&window);
    if (!channel || !historyOffered())
        return;
    const auto it = m_history.find(channel->ChannelName.toLower());
    if (it == m_history.end() || !it->oldest.isValid())
        return;
    const QByteArray bound = it->oldestId.isEmpty() ? QByteArray("timestamp=" + historyTime(it->oldest))
                                                    : QByteArray("msgid=" + it->oldestId);
    if (bound == it->askedBefore)
        return; // asked already: the answer adds what there is
    it->askedBefore = bound;
    IRC.SendLine(QByteArray("CHATHISTORY BEFORE " + channel->ChannelName + ' ' + bound + ' ' +
                            QByteArray::number(historyLimit())));
}

// ---- STS ----

void TservWin::beforeConnect(const QString &host)
{
    m_stsHost = host;
    if (UseSsl)
        return;
    const std::optional<int> port = m_sts.PortFor(host, IRC.Now().toSecsSinceEpoch());
    if (!port)
        return;
    UseSsl = true;
    IRC.Port = static_cast<quint16>(*port);
    AddLine("[CONNECTION]: " + encode(host) +
            " asks for TLS connections (STS): connecting with TLS to port " + QByteArray::number(*port));
}

// A policy offered on a plain connection upgrades it at once (it is not remembered: nobody
// vouches for it); one offered over TLS is remembered for its duration, 0 forgets it.
void TservWin::onStsPolicy(int port, qint64 duration, bool &upgrade)
{
    if (!UseSsl) {
        if (port <= 0)
            return;
        upgrade = true;
        m_stsPort = port;
        AddLine("[CONNECTION]: the server asks for TLS connections (STS): reconnecting with TLS to port " +
                QByteArray::number(port));
        m_stsTimer->start(); // not from inside the transport's call
        return;
    }
    if (duration < 0 || m_stsHost.isEmpty())
        return;
    QString error;
    if (!m_sts.Remember(m_stsHost, IRC.Port, duration, IRC.Now().toSecsSinceEpoch(), &error))
        AddLine("[CONNECTION]: the TLS policy could not be remembered: " + encode(error));
}

void TservWin::stsReconnect()
{
    if (m_stsPort <= 0)
        return;
    IRC.CloseSocket();
    UseSsl = true;
    IRC.Port = static_cast<quint16>(m_stsPort);
    m_stsPort = 0;
    m_connection.ConnectClick();
}

} // namespace kivo::server
