#pragma once

#include "session/core/certificateinfo.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace kivo {
class ChildWindow;
class Tchatwin;
} // namespace kivo

namespace kivo::session {

class TservWin;

// One row of the channel list window.
struct ChannelListRow
{
    QByteArray channel;
    QByteArray users;
    QByteArray topic;
};

// One ignore rule as the IGNORE command lists it; a mask-only rule has the nick ">maskonly".
struct IgnoreRuleText
{
    QByteArray nick;
    QByteArray mask;
};

// A DCC request decoded by the engine, handed on to DCC negotiation.
struct DccRequest
{
    enum class Kind { Send, Chat, Resume, Accept };
    Kind kind = Kind::Send;
    QByteArray nick, ip, port, fileName, fileSize, id, position;
};

// The question of network detection: add the server to servers.ini, or give its entry the
// detected network name.
struct NetworkUpdateQuestion
{
    bool isNew = true; // "* This is a new network or host"; else "* This is a update in the networkname"
    QByteArray network;
    QByteArray serverHost;
};

// Result of a forward lookup: the last IPv4 address in dotted form; `failed` when the resolver
// reported an error (or found no IPv4 address).
struct ResolveResult
{
    QString address;
    bool failed = false;
};

// What the server windows need from the application around them, beyond the console, the
// scripts and the user-list checks (which they reach through the shared interfaces of base):
// the user-list editing commands, sounds, the info panel, the main window, DCC, and the
// questions put to the user. Every member has a harmless default (nothing happens; a question
// is answered no), so a headless process and tests override only what they use.
// User-interface thread only.
class SessionHost
{
public:
    virtual ~SessionHost();

    // The console interpreter; false when it did not handle the line.
    virtual bool ExecuteConsoleCommand(const QString &line) { return false; }
    // A script call whose text result is used (onCTCP); empty when there is none.
    virtual QString CallScriptForText(const QString &name, const QStringList &arguments) { return {}; }
    // A channel window's "&Script" menu is emptied and onChatMenu raised to fill it.
    virtual void ChannelScriptMenu(TservWin &server, Tchatwin &channel) {}
    // Each line added to a conversation window, without codes (the console's channel link).
    virtual void LinkedEcho(ChildWindow &window, const QByteArray &plainText) {}

    // Editing the ignore rules and aliases (the /IGNORE and /ALIAS commands).
    virtual QList<IgnoreRuleText> IgnoreRules() { return {}; }
    // A rule given as a mask alone has the nick ">maskonly".
    virtual void AddIgnoreRule(const QByteArray &nick, const QByteArray &mask) {}
    virtual void RemoveIgnoreRule(int index) {}
    virtual void AddAlias(const QByteArray &name, const QByteArrayList &lines) {}
    virtual void RemoveAlias(const QByteArray &name) {}

    // DCC: the /DCC command, the requests the engine decoded, offers from the nick menu.
    virtual void DccCommand(TservWin &server, const QByteArray &arguments) {}
    virtual void DccRequestReceived(TservWin &server, const DccRequest &request) {}
    virtual bool DccOfferPending() const { return false; }
    virtual bool OfferFile(TservWin &server, const QByteArray &nick, const QString &path) { return false; }
    virtual void OfferChat(TservWin &server, const QByteArray &nick) {}

    // Sounds, beeps, the info panel, the tray balloon.
    virtual void PlaySoundEvent(const QString &file) {}
    virtual void Beep() {}
    virtual bool IsApplicationMinimized() { return false; }
    virtual void AddNotice(const QString &time, const QByteArray &nick, const QString &text) {}
    virtual void AddUrlInfo(const QString &time, const QByteArray &nick, const QByteArray &message) {}
    virtual void AddHighlightInfo(const QString &time, const QByteArray &nick, const QByteArray &highlightOn,
                                  const QByteArray &message)
    {}
    virtual void ShowBalloon(const QString &title, const QString &text, int timeoutMs) {}

    // The main window. WindowOpened comes after a channel or query window is registered (its
    // view is made there); WindowClosing before one goes.
    virtual void WindowOpened(ChildWindow &window) {}
    virtual void WindowClosing(ChildWindow &window) {}
    // The current server window, channel name and channel window (own join, activation).
    virtual void ConversationActivated(TservWin &server, ChildWindow &window) {}
    virtual void StatusText(const QString &text) {} // status bar panel 4
    virtual void OpenChannelList(TservWin &server, const QString &caption, const QList<ChannelListRow> &rows)
    {}
    virtual void CloseChannelLists(TservWin &server) {}
    virtual void OpenModeEditor(TservWin &server, Tchatwin &channel) {}
    // A ban (b), exception (e) or invite (I) list entry for the channel's open mode editor.
    virtual void ModeListEntry(TservWin &server, Tchatwin &channel, char list, const QByteArray &mask) {}
    // The end of that list (368, 349, 347).
    virtual void ModeListEnd(TservWin &server, Tchatwin &channel, char list) {}

    // Questions to the user.
    virtual bool AcceptCertificate(TservWin &server, const CertificateInfo &certificate) { return false; }
    virtual void ShowCertificate(TservWin &server, const CertificateInfo &certificate) {}
    virtual bool AskInvite(TservWin &server, const QByteArray &channel) { return false; }
    // The nick is in use: true with a new nick in `nick`, false to keep it.
    virtual bool AskNewNick(TservWin &server, QByteArray &nick) { return false; }
    virtual bool AskNetworkUpdate(TservWin &server, const NetworkUpdateQuestion &question) { return false; }
    // The "Server Parameters" dialog.
    virtual void ShowServerParams(TservWin &server) {}

    // Name resolution, answered later on the user-interface thread. The defaults ask the
    // system resolver.
    virtual void ResolveHost(const QString &host, std::function<void(const ResolveResult &)> done);
    virtual void ResolveAddress(const QString &address, std::function<void(const QString &name)> done);
};

} // namespace kivo::session
