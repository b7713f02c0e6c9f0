#include "conversation/core/tquerywin.h"

#include "conversation/core/serverlink.h"
#include "irc/messagesplit.h"
#include "irc/tidirc.h"
#include "textview/core/textdecoding.h"

namespace kivo {

TQueryWin::TQueryWin(ServerLink &server, const QByteArray &nick, const QByteArray &address, QObject *parent)
    : ConversationWindow(server, parent), Address(address), Nick(nick)
{
    View().LogFileName = nick + ".log";
    UpdateCaption();
}

void TQueryWin::RequestClose()
{
    ServerWindow().closeConversation(*this);
}

void TQueryWin::Activate()
{
    // The node text as it was stored, not decoded.
    setNodeText(QStringLiteral("q: ") + SystemCodePageToWide(Nick));
    ConversationWindow::Activate();
}

void TQueryWin::SettingsChanged()
{
    // The base class takes the new settings first, because DecodeText may then read the stored
    // bytes differently and the caption is rebuilt from them.
    ConversationWindow::SettingsChanged();
    UpdateCaption();
}

void TQueryWin::AddMessageLine(const QByteArray &nick, const QByteArray &text)
{
    // The last argument marks our own lines by a byte-for-byte, case-sensitive comparison with the
    // current nick.
    AddLine(MessageLineFor(nick, text, nick == IRC().CurrentNick()));
}

void TQueryWin::AddActionLine(const QByteArray &nick, const QByteArray &text)
{
    AddLine(ActionLineFor(nick, text));
}

void TQueryWin::UpdateCaption()
{
    QByteArray caption = "Query from " + Nick + " (" + Address + ")";
    SetCaption(decodeText(caption));
    setNodeText(QStringLiteral("q: ") + decodeText(Nick));
}

void TQueryWin::enterPressed()
{
    const QString input = CMDInp.Text;
    if (input.isEmpty())
        return;
    RememberInput();

    if (input.startsWith(u'/')) {
        // Encoded as the conversation is (UTF-8 with parseutf8 on), so an action's text
        // reaches the partner as typed.
        const QByteArray c = encodeText(input.mid(1));
        if (c.size() >= 3 && QByteArrayView(c).first(3).compare("ME ", Qt::CaseInsensitive) == 0) {
            const QByteArray action = c.mid(3);
            if (!ServerWindow().SendEchoed(Nick, action, true)) {
                IRC().SendAction(Nick, action);
                AddActionLine(ServerWindow().OwnNick(), action);
            }
        } else if (ServerWindow().ExecuteCommand(c) == CommandResult::PassOn) {
            IRC().SendLine(c);
        }
        ClearInput();
        return;
    }
    if (CMDInp.IsMultiLine()) {
        for (const QString &line : CMDInp.PastedLines())
            PendingLines.append(encodeText(line));
    } else if (!PendingLines.isEmpty()) {
        PendingLines.append(encodeText(input));
    } else {
        sendMessage(encodeText(input));
    }
    ClearInput();
}

void TQueryWin::multiLineTimer()
{
    if (PendingLines.isEmpty())
        return;
    sendMessage(PendingLines.takeFirst());
}

void TQueryWin::sendMessage(const QByteArray &text)
{
    // A message longer than a line goes out in parts, each shown as sent.
    for (const QByteArray &part : irc::SplitForSending(IRC(), "PRIVMSG", Nick, text)) {
        if (ServerWindow().SendEchoed(Nick, part, false))
            continue;
        IRC().SendPrivmsg(Nick, part);
        AddMessageLine(ServerWindow().OwnNick(), part);
    }
}

} // namespace kivo
