#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

// The user lists as the road of a message asks them: ignore rules, the URL catcher, the
// highlight rules and the aliases. The user-list library implements them; the server,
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

// Fills in an alias's command lines: for j = 1 up to the number of parameters, every "%j"
// becomes parameter j (so "%10" with ten parameters is parameter 1 and a "0"); then every
// "%channel%" becomes the channel and every "%mynick%" the own nick. Each replacement works on
// the result of the previous one; placeholders without a value stay.
QStringList ExpandAliasLines(QStringList lines, const QStringList &parameters, const QString &channel,
                             const QString &ownNick);

// The four checks of one connection's windows; a null pointer stands for the default above.
struct UserListChecks
{
    IgnoreCheck *ignores = nullptr;
    UrlCatch *urls = nullptr;
    HighlightCheck *highlights = nullptr;
    AliasSource *aliases = nullptr;
};

} // namespace kivo
