// What the capability extensions tell of users (away-notify, account-notify, account-tag,
// extended-join's account and real name, a WHO reply's away flag), MONITOR, labeled replies
// and batches.
#include "irc/nickfold.h"
#include "irc/tidirc.h"

namespace kivo::irc {

namespace {

constexpr int kMaxAwaitedLabels = 64;
constexpr int kMaxOpenBatches = 64;
constexpr qsizetype kMonitorLineBytes = 400;

// "*" stands for "no account" in ACCOUNT and in extended-join.
QByteArray accountOf(const QByteArray &word)
{
    return word == "*" ? QByteArray() : word;
}

} // namespace

// ---- users ----

void TIdIRC::readAccountTag(TIdIRCUser *u)
{
    if (!m_accountTagEnabled || !u || m_line.SenderNick.isEmpty())
        return;
    if (m_line.Tags.ValueIs("account", u->Account()))
        return; // the usual case: nothing to copy
    u->SetAccount(m_line.Tags.Value("account"));
    if (OnAccountChanged)
        OnAccountChanged(this, u);
}

// AWAY [:text] from another user (away-notify): gone away with a text, back without one
// (then the command word stands in the first parameter slot, see dispatchCommand).
void TIdIRC::cmdAway(TIdIRCUser *u)
{
    const QByteArray text = m_line.Command.isEmpty() ? QByteArray() : m_line.Params[2];
    u->IsAway = !text.isEmpty();
    u->Reason = text;
    if (OnAwayChanged)
        OnAwayChanged(this, u);
}

// ACCOUNT <name|*> (account-notify).
void TIdIRC::cmdAccount(TIdIRCUser *u)
{
    const QByteArray account = accountOf(m_line.Params[2]);
    if (account == u->Account())
        return;
    u->SetAccount(account);
    if (OnAccountChanged)
        OnAccountChanged(this, u);
}

// RPL_WHOREPLY: "<me> <channel> <user> <host> <server> <nick> <H|G>[*][@+] :<hops> <real name>".
// Read on a negotiated connection only: a classic one changes nothing it did before.
void TIdIRC::numWhoReply(TIdIRCUser *)
{
    if (m_capsOffered.isEmpty())
        return;
    TIdIRCUser *member = m_users.Find(m_line.Params[7]);
    if (!member)
        return;
    const QByteArray &trailing = m_line.Params[9];
    const qsizetype blank = trailing.indexOf(' ');
    member->SetRealName(blank < 0 ? QByteArray() : trailing.mid(blank + 1));
    const bool away = m_line.Params[8].startsWith('G');
    if (away == member->IsAway)
        return;
    member->IsAway = away;
    if (OnAwayChanged)
        OnAwayChanged(this, member);
}

// ---- MONITOR ----

void TIdIRC::readMonitorSupport()
{
    for (const QByteArray &token : m_line.RawParams.split(' ')) {
        if (token == "MONITOR" || token.startsWith("MONITOR=")) {
            m_monitorLimit = qMax(0, token.mid(8).toInt());
            break;
        }
    }
    if (m_monitorLimit < 0 || m_monitorSent || !CapNegotiation)
        return;
    m_monitorSent = true;
    QByteArrayList nicks = m_monitorNicks;
    if (m_monitorLimit > 0 && nicks.size() > m_monitorLimit)
        nicks.resize(m_monitorLimit);
    sendMonitor('+', nicks);
}

void TIdIRC::sendMonitor(char sign, const QByteArrayList &nicks)
{
    QByteArray list;
    const auto flush = [&] {
        if (!list.isEmpty())
            SendLine(QByteArray(QByteArray("MONITOR ") + sign + " " + list));
        list.clear();
    };
    for (const QByteArray &nick : nicks) {
        if (nick.isEmpty() || nick.contains(',') || nick.contains(' '))
            continue;
        if (!list.isEmpty() && list.size() + nick.size() + 1 > kMonitorLineBytes)
            flush();
        list += (list.isEmpty() ? "" : ",") + nick;
    }
    flush();
}

void TIdIRC::SetMonitorNicks(const QByteArrayList &nicks)
{
    const auto listed = [](const QByteArrayList &list, const QByteArray &nick) {
        for (const QByteArray &n : list) {
            if (nickfold::equals(n, nick))
                return true;
        }
        return false;
    };
    QByteArrayList unique;
    for (const QByteArray &nick : nicks) {
        if (!nick.isEmpty() && !listed(unique, nick))
            unique.append(nick);
    }
    QByteArrayList added, removed;
    for (const QByteArray &nick : unique) {
        if (!listed(m_monitorNicks, nick))
            added.append(nick);
    }
    for (const QByteArray &nick : m_monitorNicks) {
        if (!listed(unique, nick))
            removed.append(nick);
    }
    m_monitorNicks = unique;
    if (!m_monitorSent || !Connected())
        return;
    sendMonitor('-', removed);
    if (m_monitorLimit > 0) {
        const qsizetype room = m_monitorLimit - (unique.size() - added.size());
        added.resize(qBound<qsizetype>(0, room, added.size()));
    }
    sendMonitor('+', added);
}

// RPL_MONONLINE / RPL_MONOFFLINE: "<me> :nick!user@host,nick2!user@host" (online) or
// "<me> :nick,nick2" (offline).
void TIdIRC::numMonitor(TIdIRCUser *)
{
    const bool online = m_line.Command == "730";
    for (const QByteArray &target : m_line.Params[3].split(',')) {
        const qsizetype bang = target.indexOf('!');
        const QByteArray nick = bang < 0 ? target : target.left(bang);
        if (nick.isEmpty())
            continue;
        if (OnMonitor)
            OnMonitor(this, nick, bang < 0 ? QByteArray() : target.mid(bang + 1), online);
    }
}

// ---- labeled replies ----

QByteArray TIdIRC::SendLabeled(QByteArrayView Text)
{
    if (!CapEnabled("labeled-response") || !Connected()) {
        SendLine(Text);
        return {};
    }
    const QByteArray label = "k" + QByteArray::number(++m_nextLabel);
    qsizetype n = 0;
    while (n < Text.size() && Text[n] != '\r' && Text[n] != '\n' && Text[n] != '\0')
        ++n;
    const QByteArray line = Text.first(n).toByteArray();
    m_labels.append({label, line});
    if (m_labels.size() > kMaxAwaitedLabels)
        m_labels.removeFirst();
    SendLine(QByteArray("@label=" + label + ' ' + line));
    return label;
}

QByteArray TIdIRC::CurrentLabel() const
{
    if (!m_handlingLine || m_line.RawTags.isEmpty())
        return {};
    const QByteArray own = m_line.Tags.Value("label");
    if (!own.isEmpty())
        return own;
    const Batch *batch = FindBatch(CurrentBatch());
    return batch ? batch->Label : QByteArray();
}

QByteArray TIdIRC::LabeledRequest(const QByteArray &label) const
{
    for (const auto &[l, line] : m_labels) {
        if (l == label)
            return line;
    }
    return {};
}

// ACK: a labeled command that has no other reply. Nothing to show; the label is done.
void TIdIRC::cmdAck(TIdIRCUser *) {}

// After a line was handled: a reply with a label of its own (other than the start of the
// batch that carries the reply) was the whole reply.
void TIdIRC::lineHandled()
{
    if (m_line.RawTags.isEmpty() || m_labels.isEmpty())
        return;
    const QByteArray label = m_line.Tags.Value("label");
    if (label.isEmpty() || (m_line.Command == "BATCH" && m_line.Params[2].startsWith('+')))
        return;
    m_labels.removeIf([&](const auto &entry) { return entry.first == label; });
}

// ---- batches ----

QByteArray TIdIRC::CurrentBatch() const
{
    return m_line.RawTags.isEmpty() ? QByteArray() : m_line.Tags.Value("batch");
}

const TIdIRC::Batch *TIdIRC::FindBatch(const QByteArray &ref) const
{
    if (ref.isEmpty())
        return nullptr;
    const auto it = m_batches.constFind(ref);
    return it == m_batches.constEnd() ? nullptr : &it.value();
}

QByteArray TIdIRC::CurrentBatchType() const
{
    const Batch *batch = FindBatch(CurrentBatch());
    return batch ? batch->Type : QByteArray();
}

// BATCH +ref type [params] opens a batch, BATCH -ref closes it; lines of the batch carry
// "batch=ref". Batches nest (a nested one inherits the label of the one around it); a
// reference is forgotten when it closes, and so is the label of a labeled batch.
void TIdIRC::cmdBatch(TIdIRCUser *)
{
    const QByteArray &word = m_line.Params[2];
    if (word.size() < 2)
        return;
    const QByteArray ref = word.mid(1);
    if (word.startsWith('+')) {
        if (m_batches.size() >= kMaxOpenBatches || m_batches.contains(ref))
            return;
        Batch batch;
        batch.Type = m_line.Params[3];
        for (int n = 4; n < IrcLine::kSlotCount && !m_line.Params[n].isEmpty(); ++n)
            batch.Params.append(m_line.Params[n]);
        batch.Label = CurrentLabel();
        m_batches.insert(ref, batch);
        if (OnBatch)
            OnBatch(this, ref, true);
    } else if (word.startsWith('-')) {
        const auto it = m_batches.constFind(ref);
        if (it == m_batches.constEnd())
            return;
        const QByteArray label = it->Label;
        if (OnBatch)
            OnBatch(this, ref, false);
        m_batches.remove(ref);
        if (!label.isEmpty())
            m_labels.removeIf([&](const auto &entry) { return entry.first == label; });
    }
}

} // namespace kivo::irc
