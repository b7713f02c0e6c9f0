// Channel window: what the server window calls (lines, nick list, topic, caption, query
// lookup) and the kept text.
#include "conversation/core/tchatwin.h"

#include "conversation/core/serverlink.h"
#include "conversation/core/tquerywin.h"
#include "conversation/core/windowservices.h"
#include "irc/ircnames.h"
#include "irc/nickfold.h"
#include "irc/tidirc.h"
#include "irc/tidircuser.h"
#include "settings/settings.h"
#include "textview/core/formatcodes.h"
#include "textview/core/linebuffer.h"
#include "textview/core/textdecoding.h"

#include <cstring>

namespace kivo {

Tchatwin::Tchatwin(ServerLink &server, const QByteArray &channelName, QObject *parent)
    : ConversationWindow(server, parent), ChannelName(channelName), NickPrefixes(server.NickPrefixes())
{
    View().LogFileName = channelName + ".log";
    m_names.SetParseUtf8(parseUtf8());
    m_names.SetColors(server.colors());
    setNodeText(decodeText(ChannelName));
    UpdateCaption();
}

// Saving goes through the server link for the store and the host name, so the link must outlive
// this window.
Tchatwin::~Tchatwin()
{
    if (Settings().keepwindowstate)
        SaveKeptText();
}

void Tchatwin::RequestClose()
{
    if (IRC().Connected())
        IRC().SendPart(ChannelName, "without a particular reason");
    ServerWindow().closeConversation(*this);
}

void Tchatwin::Activate()
{
    services().conversationActivated(ServerWindow(), *this);
    setNodeText(decodeText(ChannelName));
    ConversationWindow::Activate();
}

void Tchatwin::SettingsChanged()
{
    ConversationWindow::SettingsChanged();
    m_names.SetParseUtf8(parseUtf8());
    m_names.SetColors(ServerWindow().colors());
    if (m_names.Count() > 0)
        emit m_names.dataChanged(m_names.index(0), m_names.index(m_names.Count() - 1));
    UpdateCaption();
}

// A letter's place in ModeLetters is its index in ModeFlags: 'k' is 4, 'n' is 1 and 'N' is 13. The
// zero letter is turned away first, since strchr would find the string's terminator at 14, one
// past the array.
bool Tchatwin::ModeFlag(char letter) const
{
    const char *at = letter ? std::strchr(ModeLetters, letter) : nullptr;
    return at ? ModeFlags[size_t(at - ModeLetters)] : false;
}

void Tchatwin::SetModeFlag(char letter, bool on)
{
    if (const char *at = letter ? std::strchr(ModeLetters, letter) : nullptr)
        ModeFlags[size_t(at - ModeLetters)] = on;
}

// Repeating the current topic adds nothing to the history, but a topic that returns after another
// one is appended again. The caption is not touched, so the caller has to call UpdateCaption.
void Tchatwin::SetTopicText(const QByteArray &topic)
{
    if (topic == Topic)
        return;
    Topic = topic;
    TopicHistory.append(topic);
}

void Tchatwin::UpdateCaption()
{
    QByteArray caption = ChannelName;
    caption += " [";
    caption += QByteArray::number(UserCount);
    caption += "]: ";
    caption += StripCodes(Topic);
    SetCaption(decodeText(caption));
}

void Tchatwin::AddMessageLine(const QByteArray &nick, const QByteArray &text)
{
    const settings &s = Settings();
    const UserListChecks checks = ServerWindow().checks();
    const QByteArray plain = StripCodes(text);
    // Only the info panel uses the time; most messages never need it.
    const auto time = [this] { return View().Clock().toString(QStringLiteral("hh:mm:ss")); };

    if (checks.urls && checks.urls->CatchUrls(nick, plain))
        services().addUrlInfo(time(), nick, ChannelName + "> " + plain);

    const bool own = nick == IRC().CurrentNick();
    QByteArray shown = text;
    if (s.highlights_enable && checks.highlights) {
        const HighlightHit hit = checks.highlights->MatchHighlight(nick, text);
        if (hit.found) {
            if (hit.colour > 0)
                shown.prepend(HighlightPrefix(hit.colour - 1));
            Lines().Mark2Line = s.domarkhl ? int(Lines().Count()) + 1 : -1;
            if (s.highlights_beep)
                services().beep();
            services().addHighlightInfo(time(), nick, hit.word, ChannelName + "> " + StripCodes(shown));
            if (s.highlights_balloon)
                services().showBalloon(decodeText(nick) + QStringLiteral(" @ ") + decodeText(ChannelName),
                                       decodeText(plain).left(255), 5000);
        }
    }
    if (s.domark && own)
        Lines().MarkLine = int(Lines().Count()) + 1;
    else if (!s.domark)
        Lines().MarkLine = -1;
    AddLine(MessageLineFor(nick, shown, own));
}

void Tchatwin::AddActionLine(const QByteArray &nick, const QByteArray &text)
{
    const settings &s = Settings();
    if (s.domark && nick == IRC().CurrentNick())
        Lines().MarkLine = int(Lines().Count()) + 1;
    else if (!s.domark)
        Lines().MarkLine = -1;
    AddLine(ActionLineFor(nick, text));
}

// The entry is looked up by user->Nick, so call this while the user object still carries the old
// nick.
bool Tchatwin::RenameNick(irc::TIdIRCUser *user, const QByteArray &newNick)
{
    return user && RenameNick(QByteArrayView(user->Nick), newNick);
}

bool Tchatwin::RenameNick(QByteArrayView oldNick, const QByteArray &newNick)
{
    if (!m_names.RenameNick(oldNick, newNick))
        return false;
    UpdateCaption();
    return true;
}

bool Tchatwin::RemoveNick(irc::TIdIRCUser *user)
{
    return user && RemoveNick(QByteArrayView(user->Nick));
}

bool Tchatwin::RemoveNick(QByteArrayView nick)
{
    if (!m_names.RemoveNick(nick))
        return false;
    // Reached only when the model removed an entry, so a nick that is not listed leaves the count
    // alone.
    --UserCount;
    UpdateCaption();
    return true;
}

void Tchatwin::SetNickPrefix(QByteArrayView nick, QByteArrayView prefix)
{
    m_names.SetPrefix(nick, prefix.isEmpty() ? char(0) : prefix[0]);
}

QByteArray Tchatwin::GetNickPrefix(QByteArrayView nick) const
{
    const char prefix = m_names.PrefixOf(nick);
    return prefix ? QByteArray(1, prefix) : QByteArray();
}

bool Tchatwin::AddNick(const QByteArray &nick)
{
    if (!m_names.AddNick(nick))
        return false;
    ++UserCount;
    UpdateCaption();
    return true;
}

void Tchatwin::SetNames(const irc::IrcNames &names, QByteArrayView opSymbol, QByteArrayView voiceSymbol)
{
    m_names.Rebuild(names, opSymbol.isEmpty() ? char(0) : opSymbol[0],
                    voiceSymbol.isEmpty() ? char(0) : voiceSymbol[0]);
    // Taken afresh from the model, so whatever AddNick and RemoveNick counted before no longer
    // matters.
    UserCount = m_names.Count();
    UpdateCaption();
}

void Tchatwin::SetNames(const irc::IrcNames &names, const irc::MemberPrefixes &prefixes)
{
    m_names.Rebuild(names, prefixes);
    UserCount = m_names.Count();
    UpdateCaption();
}

TQueryWin *Tchatwin::FindQueryWindow(irc::TIdIRCUser *user)
{
    return user ? FindQueryWindow(user->Nick, user->Address) : nullptr;
}

TQueryWin *Tchatwin::FindQueryWindow(const QByteArray &nick, const QByteArray &address)
{
    const std::vector<TQueryWin *> windows = ServerWindow().queryWindows();
    // A query window belongs to a nick: another nick with the same address (a web gateway,
    // a shared host, a bouncer) is another partner and gets a window of its own. The address
    // is only kept up to date.
    for (TQueryWin *q : windows) {
        if (q && irc::nickfold::equals(q->Nick, nick)) {
            if (!address.isEmpty())
                q->Address = address;
            q->UpdateCaption();
            return q;
        }
    }
    return nullptr;
}

bool Tchatwin::SaveKeptText() const
{
    KeptTextStore *store = ServerWindow().checks().keptText;
    return store &&
           store->SaveKeptText(ServerWindow().KeptTextHost(), decodeText(ChannelName), Lines().Lines());
}

bool Tchatwin::LoadKeptText()
{
    KeptTextStore *store = ServerWindow().checks().keptText;
    QList<QByteArray> lines;
    if (!store || !store->LoadKeptText(ServerWindow().KeptTextHost(), decodeText(ChannelName), lines))
        return false;
    const int limit = Lines().BufferLimit;
    if (limit > 0 && lines.size() > limit)
        lines = lines.mid(lines.size() - limit);
    Lines().SetLines(lines);
    Lines().MarkLine = -1;
    Lines().Mark2Line = -1;
    View().textBox().ScrollToBottom();
    View().textBox().Repaint();
    return true;
}

void Tchatwin::RequestOlderHistory()
{
    ServerWindow().RequestOlderHistory(*this);
}

} // namespace kivo
