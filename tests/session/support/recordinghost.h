#pragma once

#include "base/consolesink.h"
#include "base/scriptcalls.h"
#include "base/userlistchecks.h"
#include "conversation/core/windowservices.h"
#include "session/core/serverprompts.h"

#include <QByteArrayList>
#include <QHash>
#include <QStringList>

#include <functional>
#include <optional>

namespace kivo::test {

// What a server window tells the application around it (its services and its prompts), as
// printable lines in order ("sound on_join.wav", "notice bob hi", "open-list Channels @ h: 1
// rows"), and the answers it gets back (set by the test).
class RecordingHost : public kivo::WindowServices, public kivo::session::ServerPrompts
{
public:
    // One entry for each recorded call, in call order. Plain queries such as IgnoreRules() and
    // IsApplicationMinimized() leave no entry.
    QByteArrayList events;

    // Answers.
    bool acceptCertificate = false;
    bool inviteAnswer = false;
    std::optional<QByteArray> newNick;
    // Leave the invitation and nick questions open: their answers wait in the lists below
    // until the test gives them.
    bool deferAnswers = false;
    QList<kivo::session::ServerPrompts::InviteAnswer> openInvites;
    QList<kivo::session::ServerPrompts::NickAnswer> openNickQuestions;
    bool networkUpdateAnswer = false;
    bool consoleHandles = false; // ExecuteConsoleCommand's result
    bool minimized = false;
    QString ctcpReply;
    QList<kivo::IgnoreRuleText> rules;
    // Forward lookups: host -> address; a host not listed fails.
    QHash<QString, QString> addresses;
    // Address -> host; an address not listed resolves to an empty name.
    QHash<QString, QString> names; // reverse lookups
    // Like the two fields below, holds the value from the latest call only; an earlier one is
    // overwritten.
    kivo::session::CertificateInfo lastCertificate;
    kivo::session::NetworkUpdateQuestion lastNetworkQuestion;
    QList<kivo::session::ChannelListRow> lastChannelList;

    CommandResult ExecuteConsoleCommand(const QString &line) override;
    QString CallScriptForText(const QString &name, const QStringList &arguments) override;
    void ChannelScriptMenu(Tchatwin &channel) override;
    QList<kivo::IgnoreRuleText> IgnoreRules() override { return rules; }
    void AddIgnoreRule(const QByteArray &nick, const QByteArray &mask) override;
    void RemoveIgnoreRule(int index) override;
    void AddAlias(const QByteArray &name, const QByteArrayList &lines) override;
    void RemoveAlias(const QByteArray &name) override;
    void DccCommand(ServerLink &, const QByteArray &arguments) override;
    void DccRequestReceived(ServerLink &, const kivo::DccRequest &request) override;
    void PlaySoundEvent(const QString &file) override;
    void Beep() override;
    bool IsApplicationMinimized() override { return minimized; }
    void AddNotice(const QString &time, const QByteArray &nick, const QString &text) override;
    void WindowOpened(ChildWindow &window) override;
    void WindowClosing(ChildWindow &window) override;
    void ConversationActivated(ServerLink &, ChildWindow &window) override;
    void StatusText(const QString &text) override;
    void OpenChannelList(kivo::session::TservWin &, const QString &caption,
                         const QList<kivo::session::ChannelListRow> &rows) override;
    void CloseChannelLists(kivo::session::TservWin &) override;
    void ModeListEntry(Tchatwin &channel, char list, const QByteArray &mask) override;
    void ModeListEnd(Tchatwin &channel, char list) override;
    bool AcceptCertificate(kivo::session::TservWin &,
                           const kivo::session::CertificateInfo &certificate) override;
    void AskInvite(kivo::session::TservWin &, const QByteArray &channel, InviteAnswer answer) override;
    void AskNewNick(kivo::session::TservWin &, const QByteArray &nick, NickAnswer answer) override;
    bool AskNetworkUpdate(kivo::session::TservWin &,
                          const kivo::session::NetworkUpdateQuestion &question) override;
    void ShowServerParams(kivo::session::TservWin &) override { events << "server-params"; }
    void ResolveHost(const QString &host, std::function<void(const kivo::ResolveResult &)> done) override;
    void ResolveAddress(const QString &address, std::function<void(const QString &name)> done) override;

    // Compares the whole line, arguments included: "beep" is found as such, but "sound" does not
    // find "sound a.wav".
    bool has(const QByteArray &event) const { return events.contains(event); }
    int count(const QByteArray &event) const { return int(events.count(event)); }
    // For events whose arguments vary. The prefix is plain text, so a closing space matters:
    // "mode-list " leaves out the "mode-list-end" lines, while "mode-list" counts both.
    int countStarting(const QByteArray &prefix) const
    {
        int n = 0;
        for (const QByteArray &e : events)
            n += e.startsWith(prefix) ? 1 : 0;
        return n;
    }
};

// Console lines.
class RecordingConsole : public ConsoleSink
{
public:
    QByteArrayList lines;
    void WriteLine(const QByteArray &text) override { lines.append(text); }
};

// Script events as "name arg|arg|..." (the window handle left out).
class RecordingScripts : public ScriptCalls
{
public:
    QStringList events;
    // Records the call and returns false in every case; the threading flag is not recorded.
    bool CallScript(const QString &name, const QStringList &arguments, bool mayRunThreaded) override;
    // Needs the full line. An event without arguments still ends in the space after its name, so
    // it is found as "name ", not "name".
    bool has(const QString &event) const { return events.contains(event); }
    // Takes only the script's name and counts its calls with whatever arguments, unlike
    // RecordingHost::count(), which wants the whole line.
    int count(const QString &name) const;
};

// Ignores the nicks listed (letter case ignored) and addresses containing a listed mask.
class ListedIgnores : public IgnoreCheck
{
public:
    // Compared as whole nicks: "bob" does not cover "bobby".
    QByteArrayList nicks;
    // Searched for anywhere in the address, letter case ignored. A match in either list is enough,
    // and with both lists empty nobody is ignored.
    QByteArrayList masks;
    bool IsIgnored(QByteArrayView nick, QByteArrayView address) const override;
};

} // namespace kivo::test
