#pragma once

#include "server/core/certificateinfo.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kivo::server {

class TservWin;

// One row of the channel list window.
struct ChannelListRow
{
    QByteArray channel;
    QByteArray users;
    QByteArray topic;
};

// The question of network detection: add the server to servers.ini, or give its entry the
// detected network name.
struct NetworkUpdateQuestion
{
    bool isNew = true; // "* This is a new network or host"; else "* This is a update in the networkname"
    QByteArray network;
    QByteArray serverHost;
};

// A link from outside (a web page, another program) that would connect to a server the user
// has not used, or join channels on the user's behalf.
struct LinkQuestion
{
    QString link;
    QString host;
    quint16 port = 0;
    bool ssl = false;
    bool newServer = false; // a host and port the user has not used
    QStringList channels;   // the channels it would join (those the user has not used there)

    // "A link from outside Kivo ...", what it would do, one item a line, and the question.
    // Lines separated by CR LF.
    QString PromptText() const;
};

// The questions a server window puts to the user and the dialogs it opens: the certificate,
// an invitation, a nick in use, network detection, the server parameters and the channel
// list windows. The view answers them with dialogs; without one (the defaults: a headless
// process, tests) a question is answered no and a dialog is not shown. What the windows use
// otherwise is in WindowServices. User-interface thread only.
//
// The questions never wait for the user (they arise while a line is handled, a connection
// is made or a timer runs): they are shown and the answer is handed to `answer` later, while
// lines keep flowing. The caller guards its callback against its own end; an answer may also
// never come (the question was closed with its parent).
class ServerPrompts
{
public:
    virtual ~ServerPrompts() = default;

    // A TLS certificate with problems: answer(true) accepts it (and the window remembers it).
    using CertificateAnswer = std::function<void(bool accept)>;
    virtual void askCertificate(TservWin &server, const CertificateQuestion &question,
                                CertificateAnswer answer)
    {
        answer(false);
    }
    virtual void showCertificate(TservWin &server, const CertificateInfo &certificate) {}
    // An invitation to join `channel`: answer(true) to join.
    using InviteAnswer = std::function<void(bool join)>;
    virtual void askInvite(TservWin &server, const QByteArray &channel, InviteAnswer answer)
    {
        answer(false);
    }
    // The nick is in use: answer(new nick), or answer(nullopt) to give up.
    using NickAnswer = std::function<void(std::optional<QByteArray> nick)>;
    virtual void askNewNick(TservWin &server, const QByteArray &nick, NickAnswer answer)
    {
        answer(std::nullopt);
    }
    // Network detection's question: answer(true) writes the server list entry.
    using NetworkUpdateAnswer = std::function<void(bool ok)>;
    virtual void askNetworkUpdate(TservWin &server, const NetworkUpdateQuestion &question,
                                  NetworkUpdateAnswer answer)
    {
        answer(false);
    }
    // A link from outside: answer(true) follows it.
    using LinkAnswer = std::function<void(bool follow)>;
    virtual void askLink(const LinkQuestion &question, LinkAnswer answer) { answer(false); }
    // The "Server Parameters" dialog.
    virtual void showServerParams(TservWin &server) {}
    // The channel list window of a LIST reply, and closing this window's lists (its
    // connection ended).
    virtual void openChannelList(TservWin &server, const QString &caption, const QList<ChannelListRow> &rows)
    {}
    virtual void closeChannelLists(TservWin &server) {}
};

} // namespace kivo::server
