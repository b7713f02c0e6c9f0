#include "server/support/recordinghost.h"

#include "conversation/core/tchatwin.h"

namespace kivo::test {

using namespace kivo::server;

namespace {
QByteArray b(const QString &s)
{
    return s.toUtf8();
}
} // namespace

CommandResult RecordingHost::ExecuteConsoleCommand(const QString &line)
{
    events << "console-command " + b(line);
    return consoleHandles ? CommandResult::Handled : CommandResult::PassOn;
}

QString RecordingHost::callScriptForText(const QString &name, const QStringList &arguments)
{
    events << "script-for-text " + b(name) + ' ' + b(arguments.mid(1).join(u'|'));
    return ctcpReply;
}

void RecordingHost::channelScriptMenu(Tchatwin &channel)
{
    events << "script-menu " + channel.ChannelName;
}

void RecordingHost::addIgnoreRule(const QByteArray &nick, const QByteArray &mask)
{
    events << "ignore-add " + nick + ' ' + mask;
    rules.append({nick, mask});
}

void RecordingHost::removeIgnoreRule(int index)
{
    events << "ignore-remove " + QByteArray::number(index);
    if (index >= 0 && index < rules.size())
        rules.removeAt(index);
}

void RecordingHost::addAlias(const QByteArray &name, const QByteArrayList &lines)
{
    events << "alias-add " + name + ' ' + lines.join('|');
}

void RecordingHost::removeAlias(const QByteArray &name)
{
    events << "alias-remove " + name;
}

void RecordingHost::dccCommand(ServerLink &, const QByteArray &arguments)
{
    events << "dcc-command " + arguments;
}

void RecordingHost::dccRequestReceived(ServerLink &, const DccRequest &r)
{
    static const char *kinds[] = {"send", "chat", "resume", "accept"};
    events << "dcc-" + QByteArray(kinds[int(r.kind)]) + ' ' + r.nick + ' ' + r.ip + ' ' + r.port + ' ' +
                  r.fileName + ' ' + r.fileSize + ' ' + r.id + ' ' + r.position;
}

void RecordingHost::PlaySoundEvent(const QString &file)
{
    events << "sound " + b(file);
}

void RecordingHost::beep()
{
    events << "beep";
}

void RecordingHost::AddNotice(const QString &, const QByteArray &nick, const QString &text)
{
    events << "notice " + nick + ' ' + b(text);
}

void RecordingHost::windowOpened(ChildWindow &window)
{
    events << "opened " + b(window.NodeText());
}

void RecordingHost::windowClosing(ChildWindow &window)
{
    events << "closing " + b(window.Caption());
}

void RecordingHost::conversationActivated(ServerLink &, ChildWindow &window)
{
    events << "current " + b(window.NodeText());
}

void RecordingHost::statusText(const QString &text)
{
    events << "status " + b(text);
}

void RecordingHost::openChannelList(TservWin &, const QString &caption, const QList<ChannelListRow> &rows)
{
    events << "open-list " + b(caption) + ": " + QByteArray::number(rows.size()) + " rows";
    lastChannelList = rows;
}

void RecordingHost::closeChannelLists(TservWin &)
{
    events << "close-lists";
}

void RecordingHost::modeListEntry(Tchatwin &channel, char list, const QByteArray &mask)
{
    events << "mode-list " + channel.ChannelName + ' ' + list + ' ' + mask;
}

void RecordingHost::modeListEnd(Tchatwin &channel, char list)
{
    events << "mode-list-end " + channel.ChannelName + ' ' + list;
}

void RecordingHost::askCertificate(TservWin &, const CertificateQuestion &question, CertificateAnswer answer)
{
    events << "certificate " + b(question.certificate.subject);
    lastCertificate = question.certificate;
    lastCertificateQuestion = question;
    if (deferAnswers)
        openCertificateQuestions.append(std::move(answer));
    else
        answer(certificateAnswer);
}

void RecordingHost::askInvite(TservWin &, const QByteArray &channel, InviteAnswer answer)
{
    events << "ask-invite " + channel;
    if (deferAnswers)
        openInvites.append(std::move(answer));
    else
        answer(inviteAnswer);
}

void RecordingHost::askNewNick(TservWin &, const QByteArray &nick, NickAnswer answer)
{
    events << "ask-nick " + nick;
    if (deferAnswers)
        openNickQuestions.append(std::move(answer));
    else
        answer(newNick);
}

void RecordingHost::askNetworkUpdate(TservWin &, const NetworkUpdateQuestion &question,
                                     NetworkUpdateAnswer answer)
{
    events << "ask-network " + QByteArray(question.isNew ? "new " : "update ") + question.network + ' ' +
                  question.serverHost;
    lastNetworkQuestion = question;
    if (deferAnswers)
        openNetworkQuestions.append(std::move(answer));
    else
        answer(networkUpdateAnswer);
}

void RecordingHost::askLink(const LinkQuestion &question, LinkAnswer answer)
{
    events << "ask-link " + b(question.host) + ':' + QByteArray::number(question.port) +
                  (question.newServer ? " new " : " known ") + b(question.channels.join(u','));
    lastLinkQuestion = question;
    openLinkQuestions.append(std::move(answer));
}

void RecordingHost::resolveHost(const QString &host, std::function<void(const ResolveResult &)> done)
{
    events << "resolve " + b(host);
    ResolveResult r;
    r.failed = !addresses.contains(host);
    r.address = addresses.value(host);
    done(r);
}

void RecordingHost::resolveAddress(const QString &address, std::function<void(const QString &)> done)
{
    events << "reverse " + b(address);
    done(names.value(address));
}

bool RecordingScripts::CallScript(const QString &name, const QStringList &arguments, bool)
{
    events << name + u' ' + arguments.mid(1).join(u'|');
    return false;
}

int RecordingScripts::count(const QString &name) const
{
    int n = 0;
    for (const QString &e : events)
        n += e.startsWith(name + u' ') ? 1 : 0;
    return n;
}

bool ListedIgnores::IsIgnored(QByteArrayView nick, QByteArrayView address) const
{
    for (const QByteArray &n : nicks) {
        if (n.compare(nick, Qt::CaseInsensitive) == 0)
            return true;
    }
    for (const QByteArray &m : masks) {
        if (address.toByteArray().toUpper().contains(m.toUpper()))
            return true;
    }
    return false;
}

} // namespace kivo::test
