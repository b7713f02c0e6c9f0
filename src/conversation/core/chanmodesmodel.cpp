#include "conversation/core/chanmodesmodel.h"

#include "base/codepage.h"
#include "conversation/core/serverlink.h"
#include "conversation/core/tchatwin.h"
#include "irc/tidirc.h"
#include "textview/core/formatcodes.h"
#include "textview/core/textdecoding.h"

namespace kivo {

// The text "12x" gives "'12x' is not a valid integer value".
QString ChanModesModel::NotAnInteger(const QString &text)
{
    return u'\'' + text + QStringLiteral("' is not a valid integer value");
}

ChanModesModel::ChanModesModel(Tchatwin &channel, QObject *parent) : QObject(parent), m_channel(&channel) {}

ChanModesModel::~ChanModesModel()
{
    // Unhooks only itself: a model opened later on the same channel may have taken the place.
    if (m_channel && m_channel->ModeEditor == this)
        m_channel->ModeEditor = nullptr;
}

Tchatwin *ChanModesModel::Channel() const
{
    return m_channel.data();
}

QString ChanModesModel::Caption() const
{
    if (!m_channel)
        return QStringLiteral("Channel Modes []");
    return QStringLiteral("Channel Modes [") +
           DecodeDisplayText(m_channel->ChannelName, m_channel->parseUtf8()) + u']';
}

bool ChanModesModel::Open()
{
    if (!m_channel)
        return false;
    Tchatwin &chan = *m_channel;
    const bool utf8 = chan.parseUtf8();
    FloodRules flood;
    QByteArray bad;
    if (!flood.Read(chan.FloodRule, &bad)) {
        Error = NotAnInteger(DecodeDisplayText(bad, utf8));
        return false;
    }
    Flood = flood;
    m_want = channelState();
    KeyStr = DecodeDisplayText(chan.ChannelKey, utf8);
    Limit = QString::number(chan.UserLimit);
    chan.ModeEditor = this;

    for (const char list : QByteArrayView(ListLetters))
        chan.IRC().SendLine(QByteArray("MODE " + chan.ChannelName + " +" + list));
    chan.AddLine(ColourPrefix(chan.ServerWindow().colors()[cMode]) + "Getting lists for " + chan.ChannelName);

    Topics.clear();
    for (const QByteArray &topic : chan.TopicHistory)
        Topics.append(DecodeDisplayText(topic, utf8));
    TopicText = DecodeDisplayText(chan.Topic, utf8);
    return true;
}

// Only checking a box touches its partner; unchecking 'p' leaves 's' alone, so both can be off.
void ChanModesModel::SetChecked(char letter, bool on)
{
    m_want.SetFlag(letter, on);
    if (on && letter == 'p')
        m_want.SetFlag('s', false);
    else if (on && letter == 's')
        m_want.SetFlag('p', false);
}

QByteArray ChanModesModel::encode(const QString &text) const
{
    return EncodeDisplayText(text, m_channel && m_channel->parseUtf8());
}

// Read anew on each call, so changes are measured against the modes the channel has now, not those
// it had at Open.
ChannelModeState ChanModesModel::channelState() const
{
    ChannelModeState have;
    if (!m_channel)
        return have;
    for (const char letter : QByteArrayView(ChannelModeState::Letters))
        have.SetFlag(letter, m_channel->ModeFlag(letter));
    have.Key = m_channel->ChannelKey;
    have.Limit = m_channel->UserLimit;
    have.FloodRule = m_channel->FloodRule;
    // Entries leave the lists through "&Remove" at once; the lists are no change of OK.
    have.Bans = m_want.Bans;
    have.Exceptions = m_want.Exceptions;
    have.Invites = m_want.Invites;
    return have;
}

bool ChanModesModel::wantedState(ChannelModeState &want) const
{
    want = m_want;
    want.Key = encode(KeyStr);
    // The limit text is parsed only when 'l' is checked: " 25 " gives 25 and "2x" fails, but with
    // the box off the same "2x" is no error.
    if (want.Flag('l')) {
        bool ok = false;
        want.Limit = Limit.trimmed().toInt(&ok, 10);
        if (!ok)
            return false;
    } else if (m_channel) {
        want.Limit = m_channel->UserLimit;
    }
    // +f without any rule is no flood protection at all.
    want.FloodRule = want.Flag('f') ? Flood.Compose() : QByteArray();
    // With the flag cleared, a channel that has +f gets it removed, and one without it sees no
    // change.
    if (want.FloodRule.isEmpty())
        want.SetFlag('f', false);
    return true;
}

bool ChanModesModel::PendingModeChange(QByteArray &modes) const
{
    ChannelModeState want;
    if (!wantedState(want))
        return false;
    modes = ChannelModeChange(channelState(), want);
    return true;
}

bool ChanModesModel::Apply()
{
    if (!m_channel)
        return false;
    Tchatwin &chan = *m_channel;
    QByteArray modes;
    // Checked before the first SendLine, so a bad limit holds back the topic as well.
    if (!PendingModeChange(modes)) {
        Error = NotAnInteger(Limit);
        return false;
    }
    if (!modes.isEmpty())
        chan.IRC().SendLine(QByteArray("MODE " + chan.ChannelName + ' ' + modes));
    // The flood rule is the channel's at once; the flags follow the server's MODE reply.
    if (FloodEnabled())
        chan.FloodRule = Flood.Compose();
    const QByteArray topic = encode(TopicText);
    // Emptying the topic text also counts as a difference and sends "TOPIC #a :", which clears the
    // topic.
    if (topic != chan.Topic)
        chan.IRC().SendLine(QByteArray("TOPIC " + chan.ChannelName + " :" + topic));
    return true;
}

QByteArrayList *ChanModesModel::list(char letter)
{
    switch (letter) {
    case 'b':
        return &m_want.Bans;
    case 'e':
        return &m_want.Exceptions;
    case 'I':
        return &m_want.Invites;
    default:
        return nullptr;
    }
}

const QByteArrayList &ChanModesModel::List(char letter) const
{
    // Static, so the reference returned for an unknown letter stays valid.
    static const QByteArrayList none;
    switch (letter) {
    case 'b':
        return m_want.Bans;
    case 'e':
        return m_want.Exceptions;
    case 'I':
        return m_want.Invites;
    default:
        return none;
    }
}

void ChanModesModel::AddListEntry(char letter, const QByteArray &mask)
{
    if (QByteArrayList *entries = list(letter)) {
        entries->append(mask);
        emit listChanged(letter);
    }
}

void ChanModesModel::EndList(char letter)
{
    const qsizetype at = QByteArrayView(ListLetters).indexOf(letter);
    if (at < 0)
        return;
    m_listComplete[at] = true;
    emit listChanged(letter);
}

bool ChanModesModel::ListComplete(char letter) const
{
    const qsizetype at = QByteArrayView(ListLetters).indexOf(letter);
    return at >= 0 && m_listComplete[at];
}

void ChanModesModel::RemoveEntry(char letter, int row)
{
    QByteArrayList *entries = list(letter);
    if (!m_channel || !entries || row < 0 || row >= entries->size())
        return;
    // A copy, because the list is cleared before the function ends.
    const QByteArray mask = entries->at(row);
    const QByteArray &channel = m_channel->ChannelName;
    m_channel->IRC().SendLine(QByteArray("MODE " + channel + " -" + letter + ' ' + mask));
    // The server answers the request below with the whole list, so entries left here would appear
    // twice.
    entries->clear();
    // The index cannot be -1: list() has already accepted the letter.
    m_listComplete[QByteArrayView(ListLetters).indexOf(letter)] = false;
    emit listChanged(letter);
    m_channel->IRC().SendLine(QByteArray("MODE " + channel + " +" + letter));
}

} // namespace kivo
