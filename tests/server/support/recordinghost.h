#pragma once

#include "base/consolesink.h"
#include "base/scriptcalls.h"
#include "base/userlistchecks.h"
#include "conversation/core/windowservices.h"
#include "server/core/serverprompts.h"

#include <QByteArrayList>
#include <QHash>
#include <QStringList>

#include <functional>
#include <optional>

namespace kivo::test {

// What a server window tells the application around it (its services and its prompts), as
// printable lines in order ("sound on_join.wav", "notice bob hi", "open-list Channels @ h: 1
// rows"), and the answers it gets back (set by the test).
class RecordingHost : public kivo::WindowServices, public kivo::server::ServerPrompts
{
public:
    QByteArrayList events;

    // Answers.
    bool certificateAnswer = false;
    bool inviteAnswer = false;
    std::optional<QByteArray> newNick;
    // Leave the questions open: their answers wait in the lists below until the test gives
    // them.
    bool deferAnswers = false;
    QList<kivo::server::ServerPrompts::InviteAnswer> openInvites;
    QList<kivo::server::ServerPrompts::NickAnswer> openNickQuestions;
    QList<kivo::server::ServerPrompts::CertificateAnswer> openCertificateQuestions;
    QList<kivo::server::ServerPrompts::NetworkUpdateAnswer> openNetworkQuestions;
    // Link questions always wait here for the test's answer.
    QList<kivo::server::ServerPrompts::LinkAnswer> openLinkQuestions;
    kivo::server::LinkQuestion lastLinkQuestion;
    bool networkUpdateAnswer = false;
    bool consoleHandles = false; // ExecuteConsoleCommand's result
    bool minimized = false;
    QString ctcpReply;
    QList<kivo::IgnoreRuleText> rules;
    // Forward lookups: host -> address; a host not listed fails.
    QHash<QString, QString> addresses;
    QHash<QString, QString> names; // reverse lookups
    kivo::server::CertificateInfo lastCertificate;
    kivo::server::CertificateQuestion lastCertificateQuestion;
    kivo::server::NetworkUpdateQuestion lastNetworkQuestion;
    QList<kivo::server::ChannelListRow> lastChannelList;

    CommandResult ExecuteConsoleCommand(const QString &line) override;
    QString callScriptForText(const QString &name, const QStringList &arguments) override;
    void channelScriptMenu(Tchatwin &channel) override;
    QList<kivo::IgnoreRuleText> ignoreRules() override { return rules; }
    void addIgnoreRule(const QByteArray &nick, const QByteArray &mask) override;
    void removeIgnoreRule(int index) override;
    void addAlias(const QByteArray &name, const QByteArrayList &lines) override;
    void removeAlias(const QByteArray &name) override;
    void dccCommand(ServerLink &, const QByteArray &arguments) override;
    void dccRequestReceived(ServerLink &, const kivo::DccRequest &request) override;
    void PlaySoundEvent(const QString &file) override;
    void beep() override;
    bool isApplicationMinimized() override { return minimized; }
    void AddNotice(const QString &time, const QByteArray &nick, const QString &text) override;
    void windowOpened(ChildWindow &window) override;
    void windowClosing(ChildWindow &window) override;
    void conversationActivated(ServerLink &, ChildWindow &window) override;
    void statusText(const QString &text) override;
    void openChannelList(kivo::server::TservWin &, const QString &caption,
                         const QList<kivo::server::ChannelListRow> &rows) override;
    void closeChannelLists(kivo::server::TservWin &) override;
    void modeListEntry(Tchatwin &channel, char list, const QByteArray &mask) override;
    void modeListEnd(Tchatwin &channel, char list) override;
    void askCertificate(kivo::server::TservWin &, const kivo::server::CertificateQuestion &question,
                        CertificateAnswer answer) override;
    void askInvite(kivo::server::TservWin &, const QByteArray &channel, InviteAnswer answer) override;
    void askNewNick(kivo::server::TservWin &, const QByteArray &nick, NickAnswer answer) override;
    void askNetworkUpdate(kivo::server::TservWin &, const kivo::server::NetworkUpdateQuestion &question,
                          NetworkUpdateAnswer answer) override;
    void askLink(const kivo::server::LinkQuestion &question, LinkAnswer answer) override;
    void showServerParams(kivo::server::TservWin &) override { events << "server-params"; }
    void resolveHost(const QString &host, std::function<void(const kivo::ResolveResult &)> done) override;
    void resolveAddress(const QString &address, std::function<void(const QString &name)> done) override;

    bool has(const QByteArray &event) const { return events.contains(event); }
    int count(const QByteArray &event) const { return int(events.count(event)); }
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
    bool CallScript(const QString &name, const QStringList &arguments, bool mayRunThreaded) override;
    bool has(const QString &event) const { return events.contains(event); }
    int count(const QString &name) const;
};

// Ignores the nicks listed (letter case ignored) and addresses containing a listed mask.
class ListedIgnores : public IgnoreCheck
{
public:
    QByteArrayList nicks;
    QByteArrayList masks;
    bool IsIgnored(QByteArrayView nick, QByteArrayView address) const override;
};

} // namespace kivo::test
