#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

// The user lists as the road of a message asks them: ignore rules, the URL catcher, the
// highlight rules and the aliases; beside them the conversation logs and the kept channel
// text. The user-list library implements them; the server,
// channel and query windows call them through these interfaces, so none of them depends on
// that library. Every default does nothing: no one is ignored, nothing is caught or
// highlighted, there are no aliases. User-interface thread only.
namespace kivo {

class IgnoreCheck
{
public:
    virtual ~IgnoreCheck() = default;
    // True when an ignore rule matches the sender (address may be empty).
    virtual bool IsIgnored(QByteArrayView nick, QByteArrayView address) const { return false; }
};

class UrlCatch
{
public:
    virtual ~UrlCatch() = default;
    // Scans the plain text (formatting codes removed) of a message from `nick`, stores every
    // web address found with the nick, and returns true when at least one was caught.
    virtual bool CatchUrls(const QByteArray &nick, const QByteArray &plainText) { return false; }
};

// The first highlight rule that matched: its colour (0 none, 1..16 the IRC colour
// colour - 1) and its word (UTF-8).
struct HighlightHit
{
    bool found = false;
    int colour = 0;
    QByteArray word;
};

class HighlightCheck
{
public:
    virtual ~HighlightCheck() = default;
    // Tests the rules in order against the sender's nick and the message text.
    virtual HighlightHit MatchHighlight(const QByteArray &nick, const QByteArray &text) const { return {}; }
};

class AliasSource
{
public:
    virtual ~AliasSource() = default;
    // Every alias name in store order (read again for every command typed).
    virtual QStringList AliasNames() const { return {}; }
    // The command lines of the first alias of that name (letter case ignored); false when
    // there is none.
    virtual bool AliasLines(const QString &name, QStringList &lines) const { return false; }
};

// The conversation log files. A conversation view hands over every line it logs; the
// implementation may hold lines back, but only until Flush, which the server window calls
// before every write to its connection and after every chunk it received, so a line is with
// the system before anything the client sends in answer to it.
class ConversationLog
{
public:
    virtual ~ConversationLog() = default;
    // Appends `line` and CR LF to the file `fileName` (a name the network chose, made safe:
    // it never leaves `folder`) in `folder`, which is created when missing. A file that
    // cannot be written is reported once on the console, not for every line.
    virtual void WriteLogLine(const QString &folder, const QString &fileName, const QByteArray &line) {}
    // Hands every line written so far to the system (write(2)); nothing stays in this process.
    virtual void Flush() {}
};

// The kept text of channel windows (keepwindowstate): the view's lines by server host and
// channel name (names made safe for files).
class KeptTextStore
{
public:
    virtual ~KeptTextStore() = default;
    // Replaces the kept text of the channel; false when it could not be stored.
    virtual bool SaveKeptText(const QString &host, const QString &channel, const QList<QByteArray> &lines)
    {
        return false;
    }
    // The kept lines of the channel; false when there are none (or they cannot be read).
    virtual bool LoadKeptText(const QString &host, const QString &channel, QList<QByteArray> &lines)
    {
        return false;
    }
};

// Fills in an alias's command lines: for j = 1 up to the number of parameters, every "%j"
// becomes parameter j (so "%10" with ten parameters is parameter 1 and a "0"); then every
// "%channel%" becomes the channel and every "%mynick%" the own nick. Each replacement works on
// the result of the previous one; placeholders without a value stay.
QStringList ExpandAliasLines(QStringList lines, const QStringList &parameters, const QString &channel,
                             const QString &ownNick);

// The user lists of one connection's windows; a null pointer stands for the default above
// (for the log: a view then writes its file itself, line by line).
struct UserListChecks
{
    IgnoreCheck *ignores = nullptr;
    UrlCatch *urls = nullptr;
    HighlightCheck *highlights = nullptr;
    AliasSource *aliases = nullptr;
    ConversationLog *logs = nullptr;
    KeptTextStore *keptText = nullptr;
};

} // namespace kivo
