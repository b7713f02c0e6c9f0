#include "server/widgets/serverpromptdialogs.h"

#include "base/codepage.h"
#include "server/core/tservwin.h"
#include "settings/settings.h"
#include "textview/core/textdecoding.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kivo::server {

namespace {

bool parseUtf8(const TservWin &server)
{
    return server.Settings().parseutf8;
}

QString decoded(const TservWin &server, const QByteArray &bytes)
{
    return DecodeDisplayText(bytes, parseUtf8(server));
}

// The prompt's lines end in CR LF; a label breaks at LF.
QString labelText(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

std::unique_ptr<QMessageBox> buildCertificateBox(QWidget *parent, const QString &text, const QString &title,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::Icon icon = QMessageBox::Information)
{
    auto box = std::make_unique<QMessageBox>(icon, title, labelText(text), buttons, parent);
    box->setTextFormat(Qt::PlainText);
    // The fingerprint and the names are read and compared character by character.
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return box;
}

bool answeredYes(QMessageBox &box)
{
    return box.clickedButton() && box.clickedButton() == box.button(QMessageBox::Yes);
}

} // namespace

ServerPromptDialogs::ServerPromptDialogs(QWidget *parent, WindowRegistry *windows)
    : Run([](QDialog &dialog) { dialog.exec(); }), Open([](QDialog &dialog) { dialog.open(); }),
      m_parent(parent), m_lists(windows)
{}

std::unique_ptr<QMessageBox> ServerPromptDialogs::certificateQuestion(QWidget *parent,
                                                                      const CertificateQuestion &question)
{
    const QString warnings = question.WarningText();
    std::unique_ptr<QMessageBox> box;
    if (warnings.isEmpty()) {
        box = buildCertificateBox(parent, question.PromptText(),
                                  QStringLiteral("Accept X509 Certificate for SSL?"),
                                  QMessageBox::Yes | QMessageBox::No);
    } else {
        // The warnings stand out above the details, in bold beside a warning sign.
        box = buildCertificateBox(parent, warnings, QStringLiteral("Accept X509 Certificate for SSL?"),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning);
        box->setInformativeText(labelText(question.DetailText()));
        if (auto *details = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"))) {
            details->setTextFormat(Qt::PlainText);
            details->setTextInteractionFlags(Qt::TextSelectableByMouse);
        }
        if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
            QFont bold = label->font();
            bold.setBold(true);
            label->setFont(bold);
        }
    }
    box->setDefaultButton(QMessageBox::No);
    box->setEscapeButton(QMessageBox::No);
    return box;
}

std::unique_ptr<QMessageBox> ServerPromptDialogs::certificateBox(QWidget *parent,
                                                                 const CertificateInfo &certificate)
{
    return buildCertificateBox(parent, certificate.PromptText(), QStringLiteral("X509 Certificate for SSL"),
                               QMessageBox::Ok);
}

std::unique_ptr<QMessageBox> ServerPromptDialogs::inviteQuestion(QWidget *parent, const QString &channel)
{
    return std::make_unique<QMessageBox>(QMessageBox::Question, QStringLiteral("Invite to join ") + channel,
                                         QStringLiteral("Do you wish to auto-join ") + channel,
                                         QMessageBox::Yes | QMessageBox::No, parent);
}

std::unique_ptr<QMessageBox> ServerPromptDialogs::linkQuestion(QWidget *parent, const LinkQuestion &question)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Question, QStringLiteral("Follow IRC link?"),
                                             labelText(question.PromptText()),
                                             QMessageBox::Yes | QMessageBox::No, parent);
    box->setTextFormat(Qt::PlainText);
    box->setDefaultButton(QMessageBox::No);
    box->setEscapeButton(QMessageBox::No);
    return box;
}

std::unique_ptr<QInputDialog> ServerPromptDialogs::newNickDialog(QWidget *parent, const QString &nick)
{
    auto dialog = std::make_unique<QInputDialog>(parent);
    dialog->setInputMode(QInputDialog::TextInput);
    dialog->setWindowTitle(QStringLiteral("Nick is in use"));
    dialog->setLabelText(QStringLiteral("New nickname:"));
    dialog->setTextValue(nick);
    dialog->setOkButtonText(QStringLiteral("&OK"));
    dialog->setCancelButtonText(QStringLiteral("&Cancel"));
    return dialog;
}

std::unique_ptr<QDialog> ServerPromptDialogs::networkUpdateDialog(QWidget *parent, bool isNew,
                                                                  const QString &network,
                                                                  const QString &serverHost)
{
    auto dialog = std::make_unique<QDialog>(parent);
    dialog->setWindowTitle(QStringLiteral("New host configuration detected!"));
    auto *layout = new QVBoxLayout(dialog.get());
    auto addLabel = [&](const QString &text, const char *name, bool bold) {
        auto *label = new QLabel(text, dialog.get());
        label->setObjectName(QString::fromLatin1(name));
        label->setTextFormat(Qt::PlainText);
        if (bold) {
            QFont f = label->font();
            f.setBold(true);
            label->setFont(f);
        }
        layout->addWidget(label);
        return label;
    };
    addLabel(QStringLiteral("You are about to configure the following network:"), "NetworkCaption", false);
    addLabel(network, "Network", true);
    addLabel(QStringLiteral("Adding this server: "), "ServerCaption", false);
    addLabel(serverHost, "ServerHost", true);
    addLabel(isNew ? QStringLiteral("* This is a new network or host")
                   : QStringLiteral("* This is a update in the networkname"),
             "Note", false);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog.get());
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Cancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog.get(), &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog.get(), &QDialog::reject);
    layout->addWidget(buttons);
    return dialog;
}

std::unique_ptr<QDialog> ServerPromptDialogs::serverParamsDialog(QWidget *parent,
                                                                 const ServerParamList &params, bool utf8)
{
    auto dialog = std::make_unique<QDialog>(parent);
    dialog->setWindowTitle(QStringLiteral("Server Parameters"));
    auto *layout = new QVBoxLayout(dialog.get());
    auto *list = new QTreeWidget(dialog.get());
    list->setObjectName(QStringLiteral("ParamList"));
    list->setHeaderLabels({QStringLiteral("Parameter"), QStringLiteral("Value")});
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (const ServerParamList::Entry &entry : params.Entries()) {
        list->addTopLevelItem(new QTreeWidgetItem(
            list, {DecodeDisplayText(entry.first, utf8), DecodeDisplayText(entry.second, utf8)}));
    }
    list->resizeColumnToContents(0);
    layout->addWidget(list);
    auto *buttons = new QDialogButtonBox(dialog.get());
    QPushButton *close = buttons->addButton(QStringLiteral("&Close"), QDialogButtonBox::RejectRole);
    close->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog.get(), &QDialog::reject);
    layout->addWidget(buttons);
    dialog->resize(420, 360);
    return dialog;
}

void ServerPromptDialogs::askCertificate(TservWin &, const CertificateQuestion &question,
                                         CertificateAnswer answer)
{
    // The connection waits for the answer; lines of other connections keep flowing.
    QMessageBox *box = certificateQuestion(m_parent, question).release();
    QObject::connect(box, &QDialog::finished, box, [box, answer = std::move(answer)](int) {
        const bool yes = answeredYes(*box);
        box->deleteLater();
        answer(yes);
    });
    Open(*box);
}

void ServerPromptDialogs::showCertificate(TservWin &, const CertificateInfo &certificate)
{
    const std::unique_ptr<QMessageBox> box = certificateBox(m_parent, certificate);
    Run(*box);
}

void ServerPromptDialogs::askInvite(TservWin &server, const QByteArray &channel, InviteAnswer answer)
{
    // The box lives until it is answered (or its parent goes); it is not modal to the lines.
    QMessageBox *box = inviteQuestion(m_parent, decoded(server, channel)).release();
    QObject::connect(box, &QDialog::finished, box, [box, answer = std::move(answer)](int) {
        const bool yes = answeredYes(*box);
        box->deleteLater();
        answer(yes);
    });
    Open(*box);
}

void ServerPromptDialogs::askNewNick(TservWin &server, const QByteArray &nick, NickAnswer answer)
{
    QInputDialog *dialog = newNickDialog(m_parent, decoded(server, nick)).release();
    const bool utf8 = parseUtf8(server);
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [dialog, utf8, answer = std::move(answer)](int result) {
                         // An empty nick would only be refused again.
                         const QString typed = dialog->textValue().trimmed();
                         dialog->deleteLater();
                         if (result != QDialog::Accepted || typed.isEmpty())
                             answer(std::nullopt);
                         else
                             answer(EncodeDisplayText(typed, utf8));
                     });
    Open(*dialog);
}

void ServerPromptDialogs::askNetworkUpdate(TservWin &server, const NetworkUpdateQuestion &question,
                                           NetworkUpdateAnswer answer)
{
    QDialog *dialog = networkUpdateDialog(m_parent, question.isNew, decoded(server, question.network),
                                          decoded(server, question.serverHost))
                          .release();
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, answer = std::move(answer)](int result) {
        dialog->deleteLater();
        answer(result == QDialog::Accepted);
    });
    Open(*dialog);
}

void ServerPromptDialogs::askLink(const LinkQuestion &question, LinkAnswer answer)
{
    QMessageBox *box = linkQuestion(m_parent, question).release();
    QObject::connect(box, &QDialog::finished, box, [box, answer = std::move(answer)](int) {
        const bool yes = answeredYes(*box);
        box->deleteLater();
        answer(yes);
    });
    Open(*box);
}

void ServerPromptDialogs::showServerParams(TservWin &server)
{
    const std::unique_ptr<QDialog> dialog =
        serverParamsDialog(m_parent, server.ServerParams, parseUtf8(server));
    Run(*dialog);
}

void ServerPromptDialogs::openChannelList(TservWin &server, const QString &caption,
                                          const QList<ChannelListRow> &rows)
{
    m_lists.Open(server, caption, rows);
}

void ServerPromptDialogs::closeChannelLists(TservWin &server)
{
    m_lists.CloseFor(server);
}

} // namespace kivo::server
