// Channel window: the pointer over the text (channel names, web addresses, nicks) and the
// nick menu.
#include "conversation/core/serverlink.h"
#include "conversation/core/tchatwin.h"
#include "conversation/core/tquerywin.h"
#include "conversation/core/windowservices.h"
#include "irc/tidirc.h"
#include "irc/tidircuser.h"

namespace kivo {

namespace {

enum class WordKind { Channel, WebAddress, Other };

// Nicks are not told apart here: they come back as Other, and PointerMoved looks them up in the
// list.
WordKind kindOf(const QString &word)
{
    if (word.startsWith(u'#'))
        return WordKind::Channel;
    if (word.startsWith(u"WWW.", Qt::CaseInsensitive) || word.startsWith(u"HTTP://", Qt::CaseInsensitive))
        return WordKind::WebAddress;
    return WordKind::Other;
}

// The word with the characters around a nick in text taken out.
QString nickCandidate(const QString &word)
{
    // Taken out wherever they occur, not just at the ends: "<@john>," becomes "john" and "a.b"
    // becomes "ab".
    static const QString drop = QStringLiteral(",()@%+<>:. \u00BB\u00AB");
    QString c;
    c.reserve(word.size());
    for (const QChar ch : word) {
        if (!drop.contains(ch))
            c.append(ch);
    }
    return c;
}

QString webAddress(const QString &word)
{
    QString address = word.startsWith(u"WWW.", Qt::CaseInsensitive) ? QStringLiteral("http://") + word : word;
    static const QString drop = QStringLiteral("(){}[],'\"");
    QString out;
    out.reserve(address.size());
    for (const QChar ch : address) {
        if (!drop.contains(ch))
            out.append(ch);
    }
    return out;
}

} // namespace

Tchatwin::PointerState Tchatwin::PointerMoved(const QByteArray &word)
{
    const QString w = decodeText(word);
    switch (kindOf(w)) {
    case WordKind::Channel:
    case WordKind::WebAddress:
        return {Cursor::Hand, PopupMenu::ChatMenu};
    case WordKind::Other:
        break;
    }
    const QString c = nickCandidate(w);
    if (!c.isEmpty()) {
        for (int row = 0; row < m_names.Count(); ++row) {
            if (decodeText(m_names.Nick(row)).startsWith(c, Qt::CaseInsensitive)) {
                HoverNickIndex = row;
                UsermenuTitle = m_names.Entry(row);
                return {Cursor::Hand, PopupMenu::Usermenu};
            }
        }
    }
    HoverNickIndex = -1;
    return {Cursor::IBeam, PopupMenu::ChatMenu};
}

Tchatwin::PointerState Tchatwin::PointerPressed(const QByteArray &word, Button button)
{
    const PointerState state = PointerMoved(word);
    const QString w = decodeText(word);
    switch (kindOf(w)) {
    case WordKind::Channel:
        if (button == Button::Left)
            IRC().SendJoin(word);
        break;
    case WordKind::WebAddress: {
        const QString address = webAddress(w);
        const QString question = QStringLiteral("You are about to open this link:\r\n") + address +
                                 QStringLiteral("\r\n\r\nare you sure you wish to continue?");
        const bool yes = AskYesNo && AskYesNo(QStringLiteral("Open URL"), question);
        emit selectionEnded();
        if (yes && OpenAddress)
            OpenAddress(address);
        break;
    }
    case WordKind::Other:
        if (HoverNickIndex >= 0 && state.menu == PopupMenu::Usermenu) {
            SelectedNickRow = HoverNickIndex;
            emit nickRowSelected(SelectedNickRow);
        }
        break;
    }
    return state;
}

QString Tchatwin::SelectionReleased(const QByteArray &selectedText) const
{
    return decodeText(selectedText);
}

QByteArray Tchatwin::HoverNickEntry() const
{
    // The row was stored at an earlier pointer move, and the list may have shrunk since.
    if (HoverNickIndex < 0 || HoverNickIndex >= m_names.Count())
        return {};
    return m_names.Entry(HoverNickIndex);
}

QByteArray Tchatwin::SelectedNickEntry() const
{
    const int row = CurrentNickRow ? CurrentNickRow() : SelectedNickRow;
    if (row < 0 || row >= m_names.Count())
        return {};
    return m_names.Entry(row);
}

void Tchatwin::NickListMenuOpened(int row)
{
    // A row outside the list leaves the earlier selection and title in place.
    if (row < 0 || row >= m_names.Count())
        return;
    SelectedNickRow = row;
    UsermenuTitle = m_names.Entry(row);
}

QByteArray Tchatwin::menuNick() const
{
    // The title is a list entry: "@john" gives "john", and a nick without a prefix is returned
    // whole.
    QByteArray nick = UsermenuTitle;
    if (!nick.isEmpty() && NickPrefixes.contains(nick[0]))
        nick.remove(0, 1);
    return nick;
}

void Tchatwin::NickMenuCommand(NickMenuItem item)
{
    const QByteArray nick = menuNick();
    if (nick.isEmpty())
        return;
    auto mode = [&](const char *change) {
        IRC().SendMode(ChannelName, QByteArray(QByteArray(change) + nick));
    };
    auto ban = [&] { IRC().SendLine(QByteArray("MODE " + ChannelName + " +b " + nick)); };
    auto askReason = [&](const QString &preset, QString &reason) {
        reason = preset;
        return AskText && AskText(QStringLiteral("Reason why to kick"), QStringLiteral("Reason"), reason);
    };
    switch (item) {
    case NickMenuItem::Query:
        openQuery(nick);
        break;
    case NickMenuItem::Kick: {
        QString reason;
        if (askReason(QStringLiteral("You are kicked"), reason))
            IRC().SendKick(ChannelName, nick, encodeText(reason));
        break;
    }
    case NickMenuItem::KickBan: {
        QString reason;
        if (askReason(QStringLiteral("You are kicked and banned!"), reason)) {
            ban();
            IRC().SendKick(ChannelName, nick, encodeText(reason));
        }
        break;
    }
    case NickMenuItem::Ban:
        ban();
        break;
    case NickMenuItem::Op:
        mode("+o ");
        break;
    case NickMenuItem::Deop:
        mode("-o ");
        break;
    case NickMenuItem::Voice:
        mode("+v ");
        break;
    case NickMenuItem::Unvoice:
        mode("-v ");
        break;
    case NickMenuItem::HalfOps:
        mode("+h ");
        break;
    case NickMenuItem::DeHalfOps:
        mode("-h ");
        break;
    case NickMenuItem::DccSend: {
        if (services().dccOfferPending())
            break;
        const QString path = ChooseFile ? ChooseFile() : QString();
        if (path.isEmpty())
            break;
        if (!services().OfferFile(ServerWindow(), nick, path))
            AddLine("* DCC Send of file " + encodeText(path) + " failed");
        break;
    }
    case NickMenuItem::DccChat:
        if (!services().dccOfferPending())
            services().OfferChat(ServerWindow(), nick);
        break;
    case NickMenuItem::Ignore:
        if (AskYesNo && AskYesNo(QStringLiteral("About to ignore this user"),
                                 QStringLiteral("Are you sure you wish to ignore this user?")))
            ServerWindow().ExecuteCommand("IGNORE NICK " + nick);
        break;
    }
}

void Tchatwin::openQuery(const QByteArray &nick)
{
    const irc::TIdIRCUser *user = IRC().Users().Find(nick);
    const QByteArray address = user ? user->Address : QByteArray();
    TQueryWin *window = FindQueryWindow(nick, address);
    if (!window)
        window = ServerWindow().openQueryWindow(nick, address);
    if (!window)
        return;
    emit queryFocusRequested(window);
    emit window->inputFocusRequested();
}

} // namespace kivo
