#pragma once

#include "session/core/certificateinfo.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace kivo::session {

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

// The questions a server window puts to the user and the dialogs it opens: the certificate,
// an invitation, a nick in use, network detection, the server parameters and the channel
// list windows. The view answers them with dialogs; without one (the defaults: a headless
// process, tests) a question is answered no and a dialog is not shown. What the windows use
// otherwise is in WindowServices. User-interface thread only.
class ServerPrompts
{
public:
    virtual ~ServerPrompts() = default;

    virtual bool AcceptCertificate(TservWin &server, const CertificateInfo &certificate) { return false; }
    virtual void ShowCertificate(TservWin &server, const CertificateInfo &certificate) {}
    virtual bool AskInvite(TservWin &server, const QByteArray &channel) { return false; }
    // The nick is in use: true with a new nick in `nick`, false to keep it.
    virtual bool AskNewNick(TservWin &server, QByteArray &nick) { return false; }
    virtual bool AskNetworkUpdate(TservWin &server, const NetworkUpdateQuestion &question) { return false; }
    // The "Server Parameters" dialog.
    virtual void ShowServerParams(TservWin &server) {}
    // The channel list window of a LIST reply, and closing this window's lists (its
    // connection ended).
    virtual void OpenChannelList(TservWin &server, const QString &caption, const QList<ChannelListRow> &rows)
    {}
    virtual void CloseChannelLists(TservWin &server) {}
};

} // namespace kivo::session
