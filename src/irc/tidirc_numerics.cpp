// Handlers of the numeric table and the registration fallback.
#include "irc/tidirc.h"
namespace kivo::irc {

void TIdIRC::numWelcome(TIdIRCUser *)
{
    m_serverName = m_line.SenderAddress;
    capRegistered();
    setState(irsOnline);
}

void TIdIRC::numMotdStart(TIdIRCUser *)
{
    capRegistered();
    setState(irsOnline);
}

void TIdIRC::numAway(TIdIRCUser *u)
{
    // The text is stored first so that the handler finds it in the record. Callers must pass a
    // record, as u is used without a null test.
    u->Reason = m_line.Params[4];
    if (OnAway)
        OnAway(this, u);
}

void TIdIRC::numUnAway(TIdIRCUser *)
{
    m_away = false;
    if (OnUnAway)
        OnUnAway(this, m_line.Params[3]);
}

void TIdIRC::numNowAway(TIdIRCUser *)
{
    m_away = true;
    if (OnNowAway)
        OnNowAway(this, m_line.Params[3]);
}

void TIdIRC::numListStart(TIdIRCUser *)
{
    if (!OnList)
        return;
    m_listBuffer.clear();
    m_listPosition = 0;
    OnList(this, m_listBuffer, 0, false);
}

void TIdIRC::numListRow(TIdIRCUser *)
{
    if (!OnList)
        return;
    m_listBuffer.append(m_line.Params[3] + ' ' + m_line.Params[4] + ' ' + m_line.Params[5]);
    // The first partial call comes at size 40 with position 0; position then becomes 39, so the
    // next comes at size 79. The whole buffer is passed each time.
    if (m_listBuffer.size() == m_listPosition + 40) {
        OnList(this, m_listBuffer, m_listPosition, false);
        m_listPosition = static_cast<int>(m_listBuffer.size()) - 1;
    }
}

void TIdIRC::numListEnd(TIdIRCUser *)
{
    if (!OnList)
        return;
    OnList(this, m_listBuffer, m_listPosition, true);
    m_listBuffer.clear();
    m_listPosition = 0;
}

void TIdIRC::numChannelModes(TIdIRCUser *)
{
    const QByteArray &name = m_line.Params[3];
    if (OnChannelMode) {
        // Taken before the call because the handler may free users or channels; if either number
        // moved, the modes are not parsed.
        const quint64 users = m_users.Generation();
        const quint64 channels = m_channels.Generation();
        OnChannelMode(this, nullptr, m_channels.Find(name), name, joinedModes(4));
        if (registryChanged(users, channels))
            return;
    }
    ParseChannelModes(3);
}

void TIdIRC::numNoTopic(TIdIRCUser *)
{
    TIdIRCChannel *channel = m_channels.Find(m_line.Params[3]);
    if (!channel)
        return;
    const quint64 channels = m_channels.Generation();
    // SetTopic reports through OnChannelUpdate, whose handler can free this channel; the saved
    // generation tells whether the pointer may still be used.
    channel->SetTopic(QByteArray());
    if (OnNoTopic && m_channels.Generation() == channels)
        OnNoTopic(this, channel, m_line.Params[4]);
}

void TIdIRC::numTopic(TIdIRCUser *u)
{
    TIdIRCChannel *channel = m_channels.Find(m_line.Params[3]);
    if (channel) {
        const quint64 channels = m_channels.Generation();
        channel->SetTopic(m_line.Params[4]);
        // After channels were freed the name is looked up again instead of ending the method,
        // since OnTopic also runs with a null channel.
        if (m_channels.Generation() != channels)
            channel = m_channels.Find(m_line.Params[3]);
    }
    if (OnTopic)
        OnTopic(this, u, channel, m_line.Params[3], m_line.Params[4]);
}

void TIdIRC::numInviting(TIdIRCUser *)
{
    if (OnInviting)
        OnInviting(this, m_line.Params[3], m_line.Params[4]);
}

void TIdIRC::numNames(TIdIRCUser *)
{
    TIdIRCChannel *channel = m_channels.Find(m_line.Params[4]);
    if (!channel)
        return;
    // Each word of slot 5 is one entry; slot 5 is consumed.
    QByteArray &list = m_line.Params[5];
    if (CapEnabled("multi-prefix") || CapEnabled("userhost-in-names"))
        addExtendedNames(channel, list);
    else
        channel->AddNamesList(list);
    list.clear();
    channel->Report(cuNames, nullptr, 0);
}

// Names words of multi-prefix ("@+bob") and userhost-in-names ("@bob!b@host"): every prefix
// goes to the member's flags and the address to the member's record.
void TIdIRC::addExtendedNames(TIdIRCChannel *channel, QByteArrayView list)
{
    for (QByteArrayView word : list.toByteArray().split(' ')) {
        QByteArrayView address;
        if (const qsizetype bang = word.indexOf('!'); bang >= 0) {
            address = word.sliced(bang + 1);
            word = word.first(bang);
        }
        channel->AddNamesEntry(word, address);
    }
}

void TIdIRC::numLinks(TIdIRCUser *)
{
    if (!OnLinks)
        return;
    const QByteArray &info = m_line.Params[5];
    // For example, "3 Some server" gives hops "3" and info "Some server"; with no blank the whole
    // text is hops.
    const qsizetype blank = info.indexOf(' ');
    const QByteArray hops = blank < 0 ? info : info.left(blank);
    const QByteArray serverInfo = blank < 0 ? QByteArray() : info.mid(blank + 1);
    OnLinks(this, m_line.Params[4], m_line.Params[3], hops, serverInfo);
}

void TIdIRC::numEndOfNames(TIdIRCUser *)
{
    if (OnNames)
        OnNames(this, &m_users, m_channels.Find(m_line.Params[3]));
}

void TIdIRC::numError(TIdIRCUser *u)
{
    const quint64 connection = m_connection;
    if (OnError)
        OnError(this, u, m_line.Command, m_line.RawParams);
    // The handler may have dropped or replaced the connection, and the nick fallback must not act
    // on a different one.
    if (connection != m_connection)
        return;
    const QByteArray &c = m_line.Command;
    if ((c == "431" || c == "432" || c == "433") && m_state == irsLoggingOn)
        NickFallback();
}

// The server refused the nick we registered with: try the next one, and give up (drop the
// connection) rather than offer a refused nick again.
void TIdIRC::NickFallback()
{
    if (!m_refusedNicks.contains(m_currentNick))
        m_refusedNicks.append(m_currentNick);
    const auto refused = [this](const QByteArray &nick) { return m_refusedNicks.contains(nick); };

    QByteArray next;
    if (m_currentNick == m_nick && !refused(AltNick)) {
        next = AltNick;
    } else if (OnNickInUseQuestion && m_refusedNicks.size() < kMaxNickAttempts) {
        if (NickQuestionOpen())
            return; // one question at a time: a second refusal waits for the same answer
        m_nickQuestion = m_connection;
        OnNickInUseQuestion(this, m_currentNick);
        return;
    } else if (OnNicksInUse && m_refusedNicks.size() < kMaxNickAttempts) {
        // Asked after AltNick, and again after a nick the handler gave was refused too.
        next = m_currentNick;
        const quint64 connection = m_connection;
        OnNicksInUse(this, next);
        if (connection != m_connection)
            return;
        if (refused(next))
            next.clear();
    }
    m_currentNick = next;
    if (!m_currentNick.isEmpty())
        SendLine(QByteArray("NICK " + m_currentNick));
    else
        Disconnect(true);
}

void TIdIRC::AnswerNickInUse(const QByteArray &Nick)
{
    if (!NickQuestionOpen())
        return;
    m_nickQuestion = 0;
    if (m_state != irsLoggingOn)
        return;
    const QByteArray next = Nick.trimmed();
    if (next.isEmpty() || m_refusedNicks.contains(next)) {
        m_currentNick.clear();
        Disconnect(true);
        return;
    }
    m_currentNick = next;
    SendLine(QByteArray("NICK " + m_currentNick));
}

} // namespace kivo::irc
