#pragma once

#include "server/core/certificateinfo.h"
#include "server/core/channellists.h"
#include "server/core/serverparams.h"
#include "server/core/serverprompts.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QDialog;
class QInputDialog;
class QMessageBox;
class QWidget;

namespace kivo::server {

class TservWin;

// The questions a server window puts to the user, answered by dialogs over `parent`, and its
// channel list windows (registered with `windows`, where their views are made). The main
// window's view hands it to the server windows as their prompts. Each dialog is made by a
// builder that tests call directly. The questions (a certificate, an invitation, a nick in
// use, network detection) are opened with Open (QDialog::open() unless replaced): the call
// returns at once and the answer is handed over when the dialog finishes. The boxes that only
// show something run with Run (exec() unless replaced), so tests can close them without a
// modal loop; they open only from the user's own clicks. User-interface thread only.
class ServerPromptDialogs : public ServerPrompts
{
public:
    explicit ServerPromptDialogs(QWidget *parent, WindowRegistry *windows = nullptr);

    // Runs a built dialog until it is answered.
    std::function<void(QDialog &)> Run;
    // Shows a built dialog without waiting; its finished() signal carries the answer.
    std::function<void(QDialog &)> Open;

    // "Accept X509 Certificate for SSL?": answer(true) only when the user answers Yes; No is
    // the default button and what closing the box means.
    void askCertificate(TservWin &server, const CertificateQuestion &question,
                        CertificateAnswer answer) override;
    // "X509 Certificate for SSL", OK only.
    void showCertificate(TservWin &server, const CertificateInfo &certificate) override;
    // "Invite to join <channel>": answer(true) on Yes.
    void askInvite(TservWin &server, const QByteArray &channel, InviteAnswer answer) override;
    // "Nick is in use": answer(new nick) on OK; cancel, or an empty answer, gives nullopt.
    void askNewNick(TservWin &server, const QByteArray &nick, NickAnswer answer) override;
    // "New host configuration detected!": answer(true) on OK.
    void askNetworkUpdate(TservWin &server, const NetworkUpdateQuestion &question,
                          NetworkUpdateAnswer answer) override;
    // "Follow IRC link?": answer(true) on Yes; No is the default.
    void askLink(const LinkQuestion &question, LinkAnswer answer) override;
    // "Server Parameters": the window's 005 names and values.
    void showServerParams(TservWin &server) override;
    void openChannelList(TservWin &server, const QString &caption,
                         const QList<ChannelListRow> &rows) override;
    void closeChannelLists(TservWin &server) override;
    ChannelLists &lists() { return m_lists; }

    // The dialogs, built and not run. Texts are display text (already decoded).
    // A warning icon when the certificate changed or names another host.
    static std::unique_ptr<QMessageBox> certificateQuestion(QWidget *parent,
                                                            const CertificateQuestion &question);
    static std::unique_ptr<QMessageBox> certificateBox(QWidget *parent, const CertificateInfo &certificate);
    static std::unique_ptr<QMessageBox> inviteQuestion(QWidget *parent, const QString &channel);
    static std::unique_ptr<QMessageBox> linkQuestion(QWidget *parent, const LinkQuestion &question);
    static std::unique_ptr<QInputDialog> newNickDialog(QWidget *parent, const QString &nick);
    static std::unique_ptr<QDialog> networkUpdateDialog(QWidget *parent, bool isNew, const QString &network,
                                                        const QString &serverHost);
    static std::unique_ptr<QDialog> serverParamsDialog(QWidget *parent, const ServerParamList &params,
                                                       bool utf8);

private:
    QPointer<QWidget> m_parent;
    ChannelLists m_lists;
};

} // namespace kivo::server
