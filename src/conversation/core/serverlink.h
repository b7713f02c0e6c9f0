#pragma once

#include "base/colorroles.h"
#include "base/commandresult.h"
#include "base/sendkind.h"
#include "base/userlistchecks.h"
#include "textview/core/displaysettings.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace kivo {

struct settings;
class ChildWindow;
class ConsoleSink;
class ScriptCalls;
class Tchatwin;
class TQueryWin;
class WindowServices;

namespace irc {
class TIdIRC;
}

// What a channel or query window asks of the server window that owns its connection. The
// server window implements it; tests use a small fake. User-interface thread only.
class ServerLink
{
public:
    virtual ~ServerLink() = default;

    // The server window itself: the owner window of its channel and query windows, and the
    // first argument of their script events (its Handle()).
    virtual ChildWindow &childWindow() = 0;
    // The connection's engine.
    virtual irc::TIdIRC &engine() = 0;
    // The main window's settings record and the current scheme's colour roles.
    virtual const settings &Settings() const = 0;
    virtual const ColorRoles &colors() const = 0;
    // What a new conversation view takes (fonts, colours, time stamps, logging, smileys).
    virtual DisplaySettings viewSettings() const = 0;

    // The command interpreter (`CommandHandler`): a command without its "/", as the bytes to
    // send (encoded as the conversation is); PassOn when nothing took the command (the caller
    // then sends it raw).
    virtual CommandResult ExecuteCommand(const QByteArray &command) = 0;
    // Paced output, one line per 500 ms (a raw line without target, a message or an action).
    virtual void QueueSend(SendKind kind, const QByteArray &target, const QByteArray &text) = 0;

    // The nick-prefix symbol of a mode letter ("@" for 'o' by default), empty when the letter
    // is not a prefix mode.
    virtual QByteArray PrefixSymbolFor(char letter) const = 0;
    // The status prefix characters a nick-list entry may start with.
    virtual QByteArray NickPrefixes() const { return QByteArrayLiteral("@%+~&"); }
    // The own nick: the engine's current nick.
    virtual QByteArray OwnNick();

    // The server's host name and the data folder.
    virtual QString ServerHost() const = 0;
    virtual QString dataFolder() const = 0;
    // The name the kept channel text is stored by (with the channel name): one that network
    // detection does not change while the window lives.
    virtual QString KeptTextHost() const { return ServerHost(); }

    // The loaded script, the user lists (with the log files and the kept text) and the
    // console; a null pointer where there is none.
    virtual ScriptCalls *scripts() { return nullptr; }
    virtual UserListChecks checks() { return {}; }
    virtual ConsoleSink *Console() { return nullptr; }

    // The query windows of this server window, in window order.
    virtual std::vector<TQueryWin *> queryWindows() = 0;
    // Creates a query window with this connection (partner nick and address, log file
    // nick + ".log", window-list node "q: " + nick under the server window's node) and
    // returns it; the server window owns it.
    virtual TQueryWin *openQueryWindow(const QByteArray &nick, const QByteArray &address) = 0;
    // The user closed a channel or query window (a channel window has sent its PART): the
    // server window takes it out of its lists and the window registry and deletes it later
    // (deleteLater); the window does nothing after this call.
    virtual void closeConversation(ChildWindow &window) = 0;

    // A message (an action with `action`) the user typed to `target`. With echo-message the
    // server sends it back, and it is shown then, once, with the server's time: the call sends
    // it and returns true. False: nothing was sent, the caller sends and shows it itself.
    virtual bool SendEchoed(const QByteArray &target, const QByteArray &text, bool action)
    {
        (void)target, (void)text, (void)action;
        return false;
    }
    // The window's scrollback asks the server for the lines before the oldest it has seen
    // (chathistory); nothing when the server keeps no history.
    virtual void RequestOlderHistory(ChildWindow &window) { (void)window; }

    // The application's services (info panel, sounds, balloon, DCC offers, activation, mode
    // editor): the same object the server window uses.
    virtual WindowServices &services() = 0;
};

} // namespace kivo
