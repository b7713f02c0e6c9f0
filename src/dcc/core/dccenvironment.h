#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

namespace kivo {
class ConsoleSink;
class ScriptCalls;
struct settings;
struct policy;
} // namespace kivo

namespace kivo::dcc {

// The server window a DCC request came through, or an offer goes out on. The link must tell
// DCC (DccSystem::LinkGone) before it goes. User-interface thread only.
class DccLink
{
public:
    virtual ~DccLink() = default;
    // PRIVMSG to the nick at once (not through the output pacing).
    virtual void SendPrivmsg(const QByteArray &nick, const QByteArray &text) = 0;
    // One line into the server window's view.
    virtual void AddViewLine(const QByteArray &line) = 0;
    // The connection's current nick.
    virtual QByteArray CurrentNick() = 0;
    // The system beep of an incoming offer.
    virtual void Beep() {}
};

// The questions DCC puts to the user. Each answer comes through its callback, at once or
// later, but never from inside a nested event loop of the caller; the defaults answer at once
// as a headless process must: asking counts as no.
class DccPrompts
{
public:
    enum class Answer { Yes, No, Cancel };
    virtual ~DccPrompts() = default;
    // A yes/no question box (question icon; `warning` adds a warning to it).
    virtual void AskYesNo(const QString &title, const QString &text, bool warning,
                          std::function<void(bool yes)> answer)
    {
        answer(false);
    }
    virtual void AskYesNoCancel(const QString &title, const QString &text, std::function<void(Answer)> answer)
    {
        answer(Answer::Cancel);
    }
    virtual void ShowMessage(const QString &title, const QString &text) {}
};

// What DCC needs from the application around it. Every member may be left empty.
struct DccEnvironment
{
    settings *Settings = nullptr;
    const policy *Policy = nullptr;
    ConsoleSink *Console = nullptr;
    ScriptCalls *Scripts = nullptr;
    DccPrompts *Prompts = nullptr;
    std::function<void()> SaveSettings;
    // Info panel: "DCC Messages" (time, nick, message) and "Completed Downloads" (time, nick, path).
    std::function<void(const QString &time, const QByteArray &nick, const QByteArray &message)> AddDccMessage;
    std::function<void(const QString &time, const QByteArray &nick, const QString &path)>
        AddCompletedDownload;
    // The ignore rules by nick alone (a "120" push).
    std::function<bool(const QByteArray &nick)> IsIgnored;
    // The nick of the most recently activated server window (the "121" reply).
    std::function<QByteArray()> OwnNick;
    // An accepted chat offer: open a chat window that connects to host:port. Empty: the
    // chat is refused with a console line.
    std::function<void(DccLink &link, const QByteArray &nick, const QString &host, quint16 port)> OpenChat;
    // A peer connected for this client's chat offer: the chat window takes the descriptor
    // over, and frees the send-monitor row (DccSystem::FreeSendRow) when the chat ends.
    // Empty: the connection is closed.
    std::function<void(const QByteArray &nick, int fd, int row)> AttachChat;
    // A script event with typed arguments (texts, and 64-bit integers for positions and sizes).
    // Empty: the event goes to Scripts with every argument as text.
    std::function<void(const QString &name, const QVariantList &arguments)> RaiseEvent;
    // Monotonic milliseconds (tests inject a clock).
    std::function<qint64()> Clock;
    // The local time as "hh:mm:ss" for the info panel.
    std::function<QString()> TimeText;
};

} // namespace kivo::dcc
