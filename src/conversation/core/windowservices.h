#pragma once

#include "base/commandresult.h"
#include "irc/dccrequest.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace kivo {

class ChildWindow;
class ServerLink;
class Tchatwin;

// One ignore rule as the IGNORE command lists it; a mask-only rule has the nick ">maskonly".
struct IgnoreRuleText
{
    QByteArray nick;
    QByteArray mask;
};

// Result of a forward lookup: the last IPv4 address in dotted form; `failed` when the resolver
// reported an error (or found no IPv4 address).
struct ResolveResult
{
    QString address;
    bool failed = false;
};

// What the server, channel and query windows use of the application around them: the info
// panel, sounds, the beep and the tray balloon, DCC offers, the main window's activation and
// status bar, the channel mode editor, and the server window's own calls into the console,
// the script and the user lists. Questions put to the user are not here: they go to the
// server window's prompts (server/core/serverprompts.h).
//
// The server window's environment holds one; its channel and query windows reach the same one
// through ServerLink::services(). Every member has a harmless default (nothing happens), so a
// headless process and tests override only what they use; the DCC members say on the console
// that DCC is not there. User-interface thread only.
class WindowServices
{
public:
    virtual ~WindowServices();

    // ---- info panel, sounds, beep, balloon ----
    // Rows of the info panel (time "hh:mm:ss"; texts as conversation bytes without codes).
    virtual void AddNotice(const QString &time, const QByteArray &nick, const QString &text) {}
    virtual void addUrlInfo(const QString &time, const QByteArray &nick, const QByteArray &message) {}
    virtual void addHighlightInfo(const QString &time, const QByteArray &nick, const QByteArray &highlightOn,
                                  const QByteArray &message)
    {}
    virtual void PlaySoundEvent(const QString &file) {}
    virtual void beep() {}
    virtual bool isApplicationMinimized() { return false; }
    virtual void showBalloon(const QString &title, const QString &text, int timeoutMs) {}

    // ---- DCC offers ----
    // The DCC subsystem overrides these. Without it, each call that asks for DCC writes
    // kDccNotAvailable on the server's console and refuses.
    static constexpr const char *kDccNotAvailable = "DCC is not available in this client yet.";
    // The /DCC command typed in a server window (its arguments).
    virtual void dccCommand(ServerLink &server, const QByteArray &arguments);
    // A request the engine decoded from a peer's CTCP DCC.
    virtual void dccRequestReceived(ServerLink &server, const DccRequest &request);
    // An offer of this client is still waiting for its peer (the nick menu offers no other).
    virtual bool dccOfferPending() const { return false; }
    // A file offer from the nick menu: false when the file cannot be opened or no address can
    // be formed.
    virtual bool OfferFile(ServerLink &server, const QByteArray &nick, const QString &path);
    virtual void OfferChat(ServerLink &server, const QByteArray &nick);

    // ---- the main window ----
    // After a channel or query window is registered (its view is made there), and before one
    // goes (server windows too).
    virtual void windowOpened(ChildWindow &window) {}
    virtual void windowClosing(ChildWindow &window) {}
    // A conversation became current (own join, activation): the main window's current server
    // window, channel name and channel window.
    virtual void conversationActivated(ServerLink &server, ChildWindow &window) {}
    virtual void statusText(const QString &text) {} // status bar panel 4

    // ---- the channel mode editor ----
    virtual void openModeEditor(Tchatwin &channel) {}
    // A ban (b), exception (e) or invite (I) list entry for the channel's open mode editor, and
    // the end of that list (368, 349, 347). By default they go to the channel's open mode editor
    // model; without one they are dropped.
    virtual void modeListEntry(Tchatwin &channel, char list, const QByteArray &mask);
    virtual void modeListEnd(Tchatwin &channel, char list);

    // ---- the server window's own ----
    // The console interpreter; PassOn when nothing took the line.
    virtual CommandResult ExecuteConsoleCommand(const QString &line) { return CommandResult::PassOn; }
    // A script call whose text result is used (onCTCP); empty when there is none.
    virtual QString callScriptForText(const QString &name, const QStringList &arguments) { return {}; }
    // A channel window's "&Script" menu is emptied and onChatMenu raised to fill it.
    virtual void channelScriptMenu(Tchatwin &channel) {}
    // Each line added to a conversation window, without codes (the console's channel link).
    virtual void LinkedEcho(ChildWindow &window, const QByteArray &plainText) {}
    // Editing the ignore rules and aliases (the /IGNORE and /ALIAS commands). A rule given as a
    // mask alone has the nick ">maskonly".
    virtual QList<IgnoreRuleText> ignoreRules() { return {}; }
    virtual void addIgnoreRule(const QByteArray &nick, const QByteArray &mask) {}
    virtual void removeIgnoreRule(int index) {}
    virtual void addAlias(const QByteArray &name, const QByteArrayList &lines) {}
    virtual void removeAlias(const QByteArray &name) {}
    // Name resolution, answered later on the user-interface thread. The defaults ask the
    // system resolver.
    virtual void resolveHost(const QString &host, std::function<void(const ResolveResult &)> done);
    virtual void resolveAddress(const QString &address, std::function<void(const QString &name)> done);
};

} // namespace kivo
