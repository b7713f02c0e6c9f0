// DCC negotiation: offers received and made, RESUME and ACCEPT, passive offers, the /DCC
// command and the offer time-out.
#include "base/delimitedtext.h"
#include "dcc/core/dccquestion.h"
#include "dcc/core/dccsystem.h"
#include "dcc/core/dccvalues.h"
#include "settings/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

namespace kivo::dcc {

namespace {

const QByteArray ctcp(1, '\001');

QByteArray red(const QByteArray &text)
{
    return QByteArrayLiteral("\x03") + "04 - " + text;
}

// The host of a user@host when it is an IPv4 address.
std::optional<quint32> hostAddress(const QByteArray &userAtHost)
{
    const qsizetype at = userAtHost.lastIndexOf('@');
    return ParseDottedQuad(QString::fromLatin1(userAtHost.mid(at + 1)));
}

QByteArray quotedName(const QByteArray &name)
{
    return quoteDelimitedItem(name, ' ');
}

} // namespace

bool DccSystem::linkAlive(DccLink *link) const
{
    return m_links.contains(link);
}

void DccSystem::RequestReceived(DccLink &link, const DccRequest &request)
{
    if (!m_links.contains(&link))
        m_links.append(&link);
    switch (request.kind) {
    case DccRequest::Kind::Send:
        IRCDCCSend(link, request);
        break;
    case DccRequest::Kind::Chat:
        IRCDCCChat(link, request);
        break;
    case DccRequest::Kind::Resume:
        IRCDCCResume(link, request);
        break;
    case DccRequest::Kind::Accept:
        IRCDCCAccept(link, request);
        break;
    }
}

void DccSystem::LinkGone(DccLink &link)
{
    m_links.removeAll(&link);
    if (auto client = m_resumeClients.take(&link))
        releaseSlot(*client);
}

void DccSystem::releaseSlot(const tDCCClient &client)
{
    QMutexLocker lock(&m_state.Lock);
    if (client.Slot >= 1 && client.Slot <= TransferSlots)
        m_state.Slots[client.Slot - 1].reset();
}

void DccSystem::showAccepted(DccLink &link, const DccRequest &request, qint64 size)
{
    const QByteArray sizeText = QByteArray::number(size);
    link.AddViewLine(red("Incoming DCC transfer from " + request.nick + ", transfer is accepted."));
    link.AddViewLine(red("Transfer details:  "));
    link.AddViewLine(red("Filename: " + request.fileName));
    link.AddViewLine(red("Filesize: " + sizeText + " bytes"));
    dccMessage(request.nick, "DCC accept, " + request.fileName + ", Size: " + sizeText + " bytes");
}

void DccSystem::IRCDCCSend(DccLink &link, const DccRequest &request)
{
    const QByteArray &nick = request.nick;
    auto refuse = [&](const QString &reason) {
        console(
            QStringLiteral("[DCC]: refused the file offer of %1: %2").arg(QString::fromUtf8(nick), reason));
    };
    if (const QString why = Refusal(); !why.isEmpty()) {
        refuse(why);
        return;
    }
    // Values first: nothing from an offer that does not hold up is shown or asked about.
    const bool passive = request.port == "0";
    const auto size = ParseSize(request.fileSize);
    if (!size) {
        refuse(QStringLiteral("the size \"%1\" is not a number of bytes")
                   .arg(QString::fromLatin1(request.fileSize)));
        return;
    }
    const auto port = passive ? std::optional<quint16>(0) : ParsePort(request.port);
    if (!port) {
        refuse(QStringLiteral("the port \"%1\" is outside 1..65535").arg(QString::fromLatin1(request.port)));
        return;
    }
    // 0 is a passive id a peer may pick (irssi does, now and then); only a missing id is refused.
    if (passive && request.id.isEmpty()) {
        refuse(QStringLiteral("port 0 without a passive id"));
        return;
    }
    const auto ipText = NumberToAddress(request.ip);
    const quint32 host = ipText ? *ParseDottedQuad(*ipText) : 0;
    if (!passive && (!ipText || host == 0)) {
        refuse(QStringLiteral("the address \"%1\" is not a usable address")
                   .arg(QString::fromLatin1(request.ip)));
        return;
    }
    if (LocalFileName(request.fileName).isEmpty() || request.fileName.isEmpty()) {
        refuse(QStringLiteral("the offer carries no file name"));
        return;
    }
    const QString name = DecodeName(request.fileName);
    const QString ip = ipText.value_or(QStringLiteral("0.0.0.0"));
    const auto sender = hostAddress(request.senderAddress);

    // An address or port a peer has no business sending us to is only ever taken when the
    // user says so.
    QString warning;
    if (!passive) {
        if (IsSpecialAddress(host) && !(sender && IsSpecialAddress(*sender)))
            warning = QStringLiteral("the offer points to the local or private address %1").arg(ip);
        else if (*port < 1024)
            warning = QStringLiteral("the offer points to the system port %1").arg(*port);
    }

    link.AddViewLine(red("Incoming DCC transfer from " + nick));
    dccMessage(nick, QByteArrayLiteral("Incoming DCC transfer"));
    link.Beep();

    const int accept = m_env.Settings->dccaccept;
    if (accept == 2)
        return;
    QPointer<QObject> guard(this);
    DccLink *linkPtr = &link;
    auto proceed = [this, guard, linkPtr, request, host, port = *port, size = *size, passive,
                    sender](bool yes) {
        if (!guard || !yes || !linkAlive(linkPtr) || !Refusal().isEmpty())
            return;
        if (passive)
            acceptPassive(linkPtr, request, size, sender);
        else
            acceptOffer(guard, linkPtr, request, host, port, size);
    };
    if (accept == 0 || !warning.isEmpty()) {
        QString text = QStringLiteral("Do you wish to receive file:\r\n") + name +
                       QStringLiteral("\r\nfrom: ") + QString::fromUtf8(nick);
        text += passive ? QStringLiteral(" (%1:PASSIVE, Id:%2)?").arg(ip, QString::fromLatin1(request.id))
                        : QStringLiteral(" (%1:%2)?").arg(ip).arg(*port);
        if (!warning.isEmpty())
            text += QuestionWarningMark.toString() + warning + QStringLiteral(".");
        const QString title =
            passive ? QStringLiteral("DCC Passive File Request") : QStringLiteral("DCC File Request");
        if (m_env.Prompts)
            m_env.Prompts->AskYesNo(title, text, !warning.isEmpty(), proceed);
        return;
    }
    proceed(true);
}

void DccSystem::acceptOffer(QPointer<QObject>, DccLink *link, DccRequest request, quint32 host, quint16 port,
                            qint64 size)
{
    const QByteArray &nick = request.nick;
    showAccepted(*link, request, size);

    // A new offer on this window replaces a resume still waiting for its ACCEPT.
    if (auto old = m_resumeClients.take(link))
        releaseSlot(*old);
    auto client = std::make_shared<tDCCClient>();
    client->Nick = nick;
    client->OfferedName = request.fileName;
    client->OfferedPort = request.port;
    const QString name = DecodeName(request.fileName);
    const int existing = StartDownload(*client, name, host, port, size);
    if (existing <= 0) {
        link->AddViewLine("DCC File does not exist. resume module disabled");
        return;
    }
    link->AddViewLine("DCC File already exist? initiate RESUME module");
    DccLink *linkPtr = link;
    QPointer<QObject> guard(this);
    auto decide = [this, guard, linkPtr, client, host, port, size, name](DccPrompts::Answer answer) {
        if (!guard)
            return;
        if (!linkAlive(linkPtr) || !Refusal().isEmpty())
            answer = DccPrompts::Answer::Cancel;
        switch (answer) {
        case DccPrompts::Answer::Yes: {
            const qint64 position = QFileInfo(client->FilePath).size();
            client->ResumePosition = position;
            m_resumeClients.insert(linkPtr, client);
            linkPtr->SendPrivmsg(client->Nick, ctcp + "DCC RESUME \"" + client->OfferedName + "\" " +
                                                   client->OfferedPort + ' ' + QByteArray::number(position) +
                                                   ctcp);
            break;
        }
        case DccPrompts::Answer::No:
            // Never deletes the existing file: the new one gets a free name.
            releaseSlot(*client);
            startFresh(*client, name, host, port, size);
            break;
        case DccPrompts::Answer::Cancel:
            releaseSlot(*client);
            break;
        }
    };
    const int resume = m_env.Settings->dccresume;
    if (resume == 0) {
        if (m_env.Prompts)
            m_env.Prompts->AskYesNoCancel(
                QStringLiteral("Resume file"),
                QStringLiteral("File already exist!\r\nDo you wish to resume from last "
                               "position?"),
                decide);
        else
            decide(DccPrompts::Answer::Cancel);
    } else {
        decide(resume == 1   ? DccPrompts::Answer::Yes
               : resume == 2 ? DccPrompts::Answer::No
                             : DccPrompts::Answer::Cancel);
    }
}

void DccSystem::acceptPassive(DccLink *link, const DccRequest &request, qint64 size,
                              std::optional<quint32> peer)
{
    const QByteArray &nick = request.nick;
    showAccepted(*link, request, size);
    bool ok = false;
    const QByteArray ip = announcedAddress(&ok);
    if (!ok) {
        console(
            QStringLiteral("[DCC Passive]: cannot answer the passive offer: the announced address \"%1\" is "
                           "not a dotted quad.")
                .arg(m_env.Settings->dcc_remoteip));
        return;
    }
    if (!ServerRunning()) {
        console(QByteArrayLiteral(
            "[DCC Passive]: cannot answer the passive offer: the DCC server is not running."));
        return;
    }
    const QString folder = DownloadFolder();
    if (folder.isEmpty())
        return;
    link->AddViewLine(red("This is an Passive DCC file send. going to passive mode. (" + request.id + ")"));
    {
        QMutexLocker lock(&m_state.Lock);
        m_state.PassiveFile = request.fileName;
        m_state.PassivePath = folder + u'/' + FreeFileName(folder, LocalFileName(request.fileName));
        m_state.PassiveSize = size;
        m_state.PassiveNick = nick;
        m_state.PassivePeer = peer;
    }
    link->SendPrivmsg(nick, ctcp + "DCC SEND " + quotedName(request.fileName) + ' ' + ip + ' ' +
                                QByteArray::number(ServerPort()) + ' ' + QByteArray::number(size) + ' ' +
                                request.id + ctcp);
}

void DccSystem::IRCDCCChat(DccLink &link, const DccRequest &request)
{
    const QByteArray &nick = request.nick;
    if (const QString why = Refusal(); !why.isEmpty()) {
        console(QStringLiteral("[DCC]: refused the chat offer of %1: %2").arg(QString::fromUtf8(nick), why));
        return;
    }
    const auto ipText = NumberToAddress(request.ip);
    const bool passive = request.port == "0";
    const auto port = passive ? std::optional<quint16>(0) : ParsePort(request.port);
    const quint32 host = ipText ? *ParseDottedQuad(*ipText) : 0;
    if (!port || (!passive && host == 0)) {
        console(QStringLiteral("[DCC]: refused the chat offer of %1: the address or port is not usable")
                    .arg(QString::fromUtf8(nick)));
        return;
    }
    dccMessage(nick, QByteArrayLiteral("Incoming DCC chat"));
    QString text = QStringLiteral("Do you wish to DCC chat with ") + QString::fromUtf8(nick) +
                   QStringLiteral("\r\nfrom: %1:%2?").arg(ipText.value_or(QString())).arg(*port);
    const auto sender = hostAddress(request.senderAddress);
    const bool warn =
        !passive && ((IsSpecialAddress(host) && !(sender && IsSpecialAddress(*sender))) || *port < 1024);
    if (warn)
        text += QuestionWarningMark.toString() +
                QStringLiteral("the offer points to a local, private or system address.");
    QPointer<QObject> guard(this);
    DccLink *linkPtr = &link;
    auto answer = [this, guard, linkPtr, nick, passive, ipText, port = *port](bool yes) {
        if (!guard || !yes || !linkAlive(linkPtr))
            return;
        dccMessage(nick, QByteArrayLiteral("Incoming DCC chat, accepted"));
        if (passive) {
            if (m_env.Prompts)
                m_env.Prompts->ShowMessage(QString(),
                                           QStringLiteral("Passive DCC chats not supported yet in this "
                                                          "version."));
            return;
        }
        if (m_env.OpenChat)
            m_env.OpenChat(*linkPtr, nick, *ipText, port);
        else
            console(QByteArrayLiteral("[DCC Chat]: cannot initiate DCC chat session"));
    };
    if (m_env.Prompts)
        m_env.Prompts->AskYesNo(QStringLiteral("DCC Chat Request"), text, warn, answer);
}

void DccSystem::IRCDCCResume(DccLink &link, const DccRequest &request)
{
    QByteArray deny =
        ctcp + "DCC DENY " + request.fileName + ' ' + request.port + ' ' + request.position + ctcp;
    QMutexLocker lock(&m_state.Lock);
    if (m_state.PendingOffer.size() < 2)
        return;
    const QString offeredTo = m_state.PendingOffer.at(1);
    const QString path = m_state.PendingOffer.at(0);
    if (offeredTo.compare(QString::fromUtf8(request.nick), Qt::CaseInsensitive) != 0) {
        lock.unlock();
        link.AddViewLine("DCC Resume: Probable abuse detected or slow responding user.");
        link.SendPrivmsg(request.nick, deny);
        return;
    }
    const auto position = ParseSize(request.position);
    if (!position || *position > QFileInfo(path).size()) {
        lock.unlock();
        link.AddViewLine("DCC Resume: refused the position " + request.position + " of " + request.nick +
                         ": not within the file.");
        link.SendPrivmsg(request.nick, deny);
        return;
    }
    if (m_state.PendingOffer.size() >= 3)
        m_state.PendingOffer[2] = QString::number(*position);
    else
        m_state.PendingOffer.append(QString::number(*position));
    lock.unlock();
    link.AddViewLine("DCC Resume: enabled for user " + request.nick + ", starting at " +
                     QByteArray::number(*position));
    link.SendPrivmsg(request.nick, ctcp + "DCC ACCEPT " + quotedName(request.fileName) + ' ' +
                                       QByteArray::number(m_env.Settings->dcc_port) + ' ' +
                                       QByteArray::number(*position) + ctcp);
}

void DccSystem::IRCDCCAccept(DccLink &link, const DccRequest &request)
{
    auto it = m_resumeClients.find(&link);
    if (it == m_resumeClients.end())
        return;
    std::shared_ptr<tDCCClient> client = it.value();
    // Only the ACCEPT of the resume this window asked for: the same nick, port, name and
    // position.
    const auto position = ParseSize(request.position);
    const bool matches =
        QString::fromUtf8(request.nick).compare(QString::fromUtf8(client->Nick), Qt::CaseInsensitive) == 0 &&
        ParsePort(request.port) == ParsePort(client->OfferedPort) &&
        request.fileName == client->OfferedName && position == client->ResumePosition;
    if (!matches) {
        console(QStringLiteral(
                    "[DCC]: ignored an ACCEPT from %1 that does not answer the waiting resume request.")
                    .arg(QString::fromUtf8(request.nick)));
        return;
    }
    m_resumeClients.erase(it);
    ResumeDownload(*client, *position);
}

DccSystem::OfferResult DccSystem::OfferFile(DccLink &link, const QByteArray &nick, const QString &path,
                                            const QByteArray &peerAddress, QByteArray *sent)
{
    if (!m_links.contains(&link))
        m_links.append(&link);
    if (!Refusal().isEmpty())
        return OfferResult::Refused;
    if (DccOfferPending())
        return OfferResult::Pending;
    const QFileInfo info(path);
    QFile probe(path);
    if (!info.isFile() || !probe.open(QIODevice::ReadOnly))
        return OfferResult::NoFile;
    probe.close();
    bool ok = false;
    const QByteArray ip = announcedAddress(&ok);
    if (!ok)
        return OfferResult::NoAddress;
    {
        QMutexLocker lock(&m_state.Lock);
        m_state.PendingOffer = {path, QString::fromUtf8(nick)};
        m_state.PendingPeer = hostAddress(peerAddress);
    }
    const QByteArray text = ctcp + "DCC SEND " + OfferedName(path).toUtf8() + ' ' + ip + ' ' +
                            QByteArray::number(m_env.Settings->dcc_port) + ' ' +
                            QByteArray::number(info.size()) + ctcp;
    if (sent)
        *sent = text;
    link.SendPrivmsg(nick, text);
    return OfferResult::Sent;
}

DccSystem::OfferResult DccSystem::OfferChat(DccLink &link, const QByteArray &nick,
                                            const QByteArray &peerAddress)
{
    if (!m_links.contains(&link))
        m_links.append(&link);
    if (!Refusal().isEmpty())
        return OfferResult::Refused;
    if (DccOfferPending())
        return OfferResult::Pending;
    bool ok = false;
    const QByteArray ip = announcedAddress(&ok);
    if (!ok)
        return OfferResult::NoAddress;
    {
        QMutexLocker lock(&m_state.Lock);
        m_state.PendingOffer = {QStringLiteral("@CHAT,\"") + QString::fromUtf8(nick) + u'"'};
        m_state.PendingPeer = hostAddress(peerAddress);
    }
    link.SendPrivmsg(nick, ctcp + "DCC CHAT chat " + ip + ' ' + QByteArray::number(m_env.Settings->dcc_port) +
                               ctcp);
    return OfferResult::Sent;
}

bool DccSystem::DccOfferPending()
{
    QMutexLocker lock(&m_state.Lock);
    return !m_state.PendingOffer.isEmpty();
}

void DccSystem::OfferTimeoutTimer()
{
    QMutexLocker lock(&m_state.Lock);
    const bool passive = !m_state.PassiveFile.isEmpty();
    if (m_state.PendingOffer.isEmpty() && !passive) {
        m_state.OfferTick = false;
    } else if (m_state.OfferTick) {
        const bool offer = !m_state.PendingOffer.isEmpty();
        const QByteArray passiveFile = m_state.PassiveFile, passiveNick = m_state.PassiveNick;
        m_state.PendingOffer.clear();
        m_state.PendingPeer.reset();
        m_state.PassiveFile.clear();
        m_state.PassivePath.clear();
        m_state.PassiveNick.clear();
        m_state.PassivePeer.reset();
        m_state.OfferTick = false;
        m_state.OfferTimedOut = true;
        lock.unlock();
        if (offer)
            console(QByteArrayLiteral("[DCC Server]: Incoming connection timed out.."));
        if (passive)
            console("[DCC Passive]: the passive transfer of " + passiveFile + " from " + passiveNick +
                    " timed out: the peer did not connect.");
    } else {
        m_state.OfferTick = true;
    }
}

// ---- the /DCC command ----

void DccSystem::DCCCommand(DccLink &link, const QByteArray &arguments, const QByteArray &peerAddressOfNick)
{
    if (!m_links.contains(&link))
        m_links.append(&link);
    const QList<QByteArray> words = splitDelimited(arguments, ' ');
    auto line = [&](const QByteArray &text) { link.AddViewLine(text); };
    if (words.size() < 2) {
        for (const char *text :
             {"/DCC: Invalid parameters.", "DCC Server/Client System", "/DCC send <nick> <filename>",
              "/DCC chat <nick>", "/DCC server <status/enable/disable> <port>",
              "/DCC client <accept/deny/query>"})
            line(text);
        return;
    }
    const QByteArray word = words.at(0).toUpper();
    const QByteArray second = words.at(1).toUpper();
    const QString refusal = Refusal();
    auto refused = [&](const char *what) { line(QByteArray(what) + ": refused: " + refusal.toUtf8()); };
    using Handler = std::function<void()>;
    const std::pair<const char *, Handler> table[] = {
        {"CLIENT",
         [&] {
             static const std::pair<const char *, std::pair<int, const char *>> modes[] = {
                 {"ACCEPT", {1, "DCC Client: incoming transfers always accept."}},
                 {"DENY", {2, "DCC Client: incoming transfers always deny."}},
                 {"QUERY", {0, "DCC Client: Query user about incoming transfers."}},
             };
             for (const auto &[name, mode] : modes) {
                 if (second != name)
                     continue;
                 if (PolicyFixesSettings()) {
                     line("DCC Client: refused: the administrator policy fixes this setting.");
                     return;
                 }
                 if (mode.first == 1 && !refusal.isEmpty()) {
                     refused("DCC Client");
                     return;
                 }
                 m_env.Settings->dccaccept = mode.first;
                 if (m_env.SaveSettings)
                     m_env.SaveSettings();
                 line(mode.second);
             }
         }},
        {"SERVER",
         [&] {
             if (second == "STATUS") {
                 line("DCC Server current modes:");
                 line("DCC Server configured at port " + QByteArray::number(m_env.Settings->dcc_port));
                 line(ServerRunning() ? "DCC Server is enabled and running" : "DCC Server is disabled.");
             } else if (second == "ENABLE") {
                 if (words.size() < 3) {
                     line("DCC Server: too few parameters.");
                     return;
                 }
                 if (!refusal.isEmpty()) {
                     refused("DCC Server");
                     return;
                 }
                 if (PolicyFixesSettings()) {
                     line("DCC Server: refused: the administrator policy fixes the DCC port.");
                     return;
                 }
                 const auto port = ParsePort(words.at(2));
                 StopServer();
                 if (!port || !StartServer(*port)) {
                     line("DCC Server: Invalid port or port is in use.");
                     return;
                 }
                 m_env.Settings->dcc_port = *port;
                 if (m_env.SaveSettings)
                     m_env.SaveSettings();
                 line("DCC Server: Enabled on port " + QByteArray::number(*port));
             } else if (second == "DISABLE") {
                 StopServer();
                 line("DCC Server: disabled. note: after restart it auto-enables again.");
             } else {
                 line("DCC Server: invalid switch. needs to be ENABLE or DISABLE");
             }
         }},
        {"CHAT",
         [&] {
             if (!refusal.isEmpty()) {
                 refused("DCC Chat");
                 return;
             }
             if (DccOfferPending()) {
                 line("DCC Chat: Already a transfer in transit. wait till it's accepted or times out.");
                 return;
             }
             if (OfferChat(link, words.at(1), peerAddressOfNick) == OfferResult::NoAddress) {
                 line("DCC Chat: the announced address is not a dotted quad (options, DCC).");
                 return;
             }
             line("DCC Chat: Chat request send to " + words.at(1));
         }},
        {"SEND",
         [&] {
             if (words.size() < 3) {
                 line("DCC Send: too few parameters.");
                 return;
             }
             if (!refusal.isEmpty()) {
                 refused("DCC Send");
                 return;
             }
             const QByteArray pathBytes = joinDelimited(words.mid(2), ' ');
             const QString path = QString::fromUtf8(pathBytes);
             QFile probe(path);
             if (!QFileInfo(path).isFile() || !probe.open(QIODevice::ReadOnly)) {
                 line("DCC Send: no such file (" + pathBytes + ")");
                 return;
             }
             probe.close();
             QByteArray sent;
             switch (OfferFile(link, words.at(1), path, peerAddressOfNick, &sent)) {
             case OfferResult::NoFile:
                 line("DCC Send: no such file (" + pathBytes + ")");
                 break;
             case OfferResult::Pending:
                 line("DCC Send: Already a transfer in transit. wait till it's accepted or times out.");
                 break;
             case OfferResult::NoAddress:
                 line("DCC Send: the announced address is not a dotted quad (options, DCC).");
                 break;
             case OfferResult::Refused:
                 refused("DCC Send");
                 break;
             case OfferResult::Sent:
                 line(words.at(1) + ":" + sent);
                 line("DCC Send: File send request send to " + words.at(1));
                 break;
             }
         }},
    };
    for (const auto &[name, handler] : table) {
        if (word == name) {
            handler();
            return;
        }
    }
}

} // namespace kivo::dcc
