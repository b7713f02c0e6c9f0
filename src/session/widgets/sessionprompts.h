#pragma once

#include "session/core/certificateinfo.h"
#include "session/core/channellists.h"
#include "session/core/serverparams.h"
#include "session/core/serverprompts.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QDialog;
class QInputDialog;
class QMessageBox;
class QWidget;

namespace kivo::session {

class TservWin;

// The questions a server window puts to the user, answered by dialogs over `parent`, and its
// channel list windows (registered with `windows`, where their views are made). The main
// window's view hands it to the server windows as their prompts. Each dialog is made by a
// builder that tests call directly; the members run it with Run (exec() unless replaced), so
// tests can answer without a modal loop. The questions that arise from received lines (an
// invitation, a nick in use) are opened with Open (QDialog::open() unless replaced): the call
// returns at once and the answer is handed over when the dialog finishes. User-interface
// thread only.
class SessionPrompts : public ServerPrompts
{
public:
    explicit SessionPrompts(QWidget *parent, WindowRegistry *windows = nullptr);

    // Runs a built dialog until it is answered.
    std::function<void(QDialog &)> Run;
    // Shows a built dialog without waiting; its finished() signal carries the answer.
    std::function<void(QDialog &)> Open;

    // "Accept X509 Certificate for SSL?": true only when the user answers Yes; No is the
    // default button and what closing the box means.
    bool AcceptCertificate(TservWin &server, const CertificateInfo &certificate) override;
    // "X509 Certificate for SSL", OK only.
    void ShowCertificate(TservWin &server, const CertificateInfo &certificate) override;
    // "Invite to join <channel>": answer(true) on Yes.
    void AskInvite(TservWin &server, const QByteArray &channel, InviteAnswer answer) override;
    // "Nick is in use": answer(new nick) on OK; cancel, or an empty answer, gives nullopt.
    void AskNewNick(TservWin &server, const QByteArray &nick, NickAnswer answer) override;
    // "New host configuration detected!": true on OK.
    bool AskNetworkUpdate(TservWin &server, const NetworkUpdateQuestion &question) override;
    // "Server Parameters": the window's 005 names and values.
    void ShowServerParams(TservWin &server) override;
    void OpenChannelList(TservWin &server, const QString &caption,
                         const QList<ChannelListRow> &rows) override;
    void CloseChannelLists(TservWin &server) override;
    ChannelLists &Lists() { return m_lists; }

    // The dialogs, built and not run. Texts are display text (already decoded).
    static std::unique_ptr<QMessageBox> CertificateQuestion(QWidget *parent,
                                                            const CertificateInfo &certificate);
    static std::unique_ptr<QMessageBox> CertificateBox(QWidget *parent, const CertificateInfo &certificate);
    static std::unique_ptr<QMessageBox> InviteQuestion(QWidget *parent, const QString &channel);
    static std::unique_ptr<QInputDialog> NewNickDialog(QWidget *parent, const QString &nick);
    static std::unique_ptr<QDialog> NetworkUpdateDialog(QWidget *parent, bool isNew, const QString &network,
                                                        const QString &serverHost);
    static std::unique_ptr<QDialog> ServerParamsDialog(QWidget *parent, const ServerParamList &params,
                                                       bool utf8);

private:
    QPointer<QWidget> m_parent;
    ChannelLists m_lists;
};

} // namespace kivo::session
