// Channel window: the input line (Enter, Alt+Enter, Tab, colon completion, aliases, pasted
// blocks), the format buttons and the Specials menu.
#include "base/delimitedtext.h"
#include "base/messagetemplate.h"
#include "base/scriptcalls.h"
#include "conversation/core/serverlink.h"
#include "conversation/core/tchatwin.h"
#include "conversation/core/windowservices.h"
#include "irc/tidirc.h"
#include "settings/settings.h"
#include "textview/core/textdecoding.h"

#include "irc/messagesplit.h"
namespace kivo {

namespace {

// The longest command text sent from a channel window with parseutf8 on, in bytes.
constexpr qsizetype kMaxCommandBytes = 999;

// Cuts UTF-8 text to at most `max` bytes without splitting a character.
QByteArray cutUtf8(const QByteArray &text, qsizetype max)
{
    if (text.size() <= max)
        return text;
    // The text is longer than max here, so text[n] exists. Stepping back over continuation bytes
    // lands on the start of the cut character: for "abc" plus a three-byte character and max 4,
    // byte 4 is a continuation byte and byte 3 is not, so "abc" is left.
    qsizetype n = max;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return text.left(n);
}

bool startsWithNoCase(const QByteArray &text, QByteArrayView word)
{
    return text.size() >= word.size() &&
           QByteArrayView(text).first(word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

} // namespace

void Tchatwin::enterPressed()
{
    handleEnter();
}

void Tchatwin::altEnterPressed()
{
    SendAsText = true;
    handleEnter();
    SendAsText = false;
}

void Tchatwin::handleEnter()
{
    const QString input = CMDInp.Text;
    if (input.isEmpty())
        return;
    RememberInput();

    if (!input.startsWith(u'/') || SendAsText) {
        if (CMDInp.IsMultiLine()) {
            for (const QString &line : CMDInp.PastedLines()) {
                if (!line.isEmpty())
                    PendingLines.append(encodeText(line));
            }
        } else if (!PendingLines.isEmpty()) {
            PendingLines.append(encodeText(input));
        } else {
            sendMessage(colonComplete(encodeText(input)), true);
        }
        ClearInput();
        return;
    }

    const QByteArray encoded = encodeText(input.mid(1));
    const QByteArray c = parseUtf8() ? cutUtf8(encoded, kMaxCommandBytes) : encoded;
    if (startsWithNoCase(c, "ME ")) {
        const QByteArray action = c.mid(3);
        if (!ServerWindow().SendEchoed(ChannelName, action, true)) {
            IRC().SendAction(ChannelName, action);
            AddActionLine(ServerWindow().OwnNick(), action);
        }
        raiseOwnEvent(QStringLiteral("onAction"), action);
    } else if (startsWithNoCase(c, "CMODE")) {
        services().openModeEditor(*this);
    } else if (!expandAlias(c)) {
        if (ServerWindow().ExecuteCommand(c) == CommandResult::PassOn)
            IRC().SendLine(c);
    }
    ClearInput();
}

void Tchatwin::sendMessage(const QByteArray &text, bool raiseEvent)
{
    // A message longer than a line goes out in parts, each shown as sent (or as the server
    // echoes it).
    for (const QByteArray &part : irc::SplitForSending(IRC(), "PRIVMSG", ChannelName, text)) {
        if (ServerWindow().SendEchoed(ChannelName, part, false))
            continue;
        IRC().SendPrivmsg(ChannelName, part);
        AddMessageLine(ServerWindow().OwnNick(), part);
    }
    if (raiseEvent)
        raiseOwnEvent(QStringLiteral("onMessage"), text);
}

void Tchatwin::raiseOwnEvent(const QString &name, const QByteArray &text)
{
    ScriptCalls *scripts = ServerWindow().scripts();
    if (!scripts)
        return;
    scripts->RaiseScriptEvent(name,
                              {QString::number(ServerWindow().childWindow().Handle()),
                               decodeText(ChannelName), decodeText(ServerWindow().OwnNick()),
                               decodeText(text)},
                              true);
}

bool Tchatwin::expandAlias(const QByteArray &command)
{
    AliasSource *aliases = ServerWindow().checks().aliases;
    AliasNames = aliases ? aliases->AliasNames() : QStringList();
    if (ExpandingAlias || !aliases)
        return false;
    const QString c = decodeText(command);
    for (const QString &name : std::as_const(AliasNames)) {
        if (name.isEmpty() || !c.startsWith(name, Qt::CaseInsensitive))
            continue;
        if (c.size() != name.size() && c[name.size()] != u' ')
            continue;
        ExpandingAlias = true;
        QStringList lines;
        aliases->AliasLines(name, lines);
        const QStringList parameters = splitDelimited(QStringView(c).mid(name.size() + 1));
        lines = ExpandAliasLines(lines, parameters, decodeText(ChannelName),
                                 decodeText(ServerWindow().OwnNick()));
        for (const QString &line : std::as_const(lines)) {
            CMDInp.SetText(line);
            handleEnter();
        }
        ClearInput();
        ExpandingAlias = false;
        return true;
    }
    return false;
}

QByteArray Tchatwin::colonComplete(const QByteArray &text)
{
    if (!Settings()._nickcomplete)
        return text;
    const qsizetype colon = text.indexOf(':');
    if (colon < 1)
        return text;
    const QByteArray w = text.left(colon);
    const QByteArray m = text.mid(colon + 1);
    QByteArrayList candidates;
    m_names.ForEach([&](int, const QByteArray &nick, char) {
        if (startsWithNoCase(nick, w))
            candidates.append(nick);
        return true;
    });
    if (candidates.isEmpty())
        return text;
    QByteArray chosen = candidates.first();
    if (candidates.size() > 1) {
        QStringList shown;
        for (const QByteArray &nick : std::as_const(candidates))
            shown.append(decodeText(nick));
        const int pick = ChooseNick ? ChooseNick(shown) : -1;
        if (pick < 0 || pick >= candidates.size())
            return text;
        chosen = candidates[pick];
    }
    return expandTemplate(FormBytes(Settings()._completeform), {{"nick", chosen}, {"msg", m}});
}

void Tchatwin::tabPressed()
{
    const QString text = CMDInp.Text;
    const int caret = qBound(0, CMDInp.Caret, int(text.size()));
    if (CompletionWord.isEmpty()) {
        int start = caret;
        while (start > 0 && text[start - 1] != u' ')
            --start;
        CompletionWord = WideToUtf8(QStringView(text).mid(start, caret - start));
        CompletionStart = start;
    }
    const QString word = Utf8ToWide(CompletionWord);
    for (int row = qMax(0, CompletionIndex); row < m_names.Count(); ++row) {
        const QString nick = decodeText(m_names.Nick(row));
        if (QStringView(nick).left(word.size()).compare(word, Qt::CaseInsensitive) != 0)
            continue;
        CMDInp.SetText(text.left(CompletionStart) + nick);
        // Past the last entry the next Tab starts at the top again.
        CompletionIndex = row + 1 < m_names.Count() ? row + 1 : 0;
        emit inputChanged();
        return;
    }
    CompletionIndex = 0;
}

void Tchatwin::otherKeyPressed()
{
    CompletionWord.clear();
    CompletionIndex = 0;
}

void Tchatwin::multiLineTimer()
{
    if (PendingLines.isEmpty())
        return;
    const QByteArray line = PendingLines.takeFirst();
    sendMessage(line, false);
}

void Tchatwin::ColorSelected(int n)
{
    insertText(QChar(u'\x03') + QString::number(n));
}

// Nothing is sent yet: "waves" becomes "/me waves", which the ME branch of handleEnter takes on
// Enter.
void Tchatwin::ActionButton()
{
    CMDInp.SetText(QStringLiteral("/me ") + CMDInp.Text);
    emit inputChanged();
    emit inputFocusRequested();
}

void Tchatwin::PartChannelSelected()
{
    IRC().SendPart(ChannelName, "User selected part channel option");
}

void Tchatwin::ChannelModesSelected()
{
    services().openModeEditor(*this);
}

// TOPIC without a text asks the server for the topic; with one it would set it.
void Tchatwin::ReloadTopicSelected()
{
    IRC().SendLine(QByteArray("TOPIC " + ChannelName));
}

} // namespace kivo
