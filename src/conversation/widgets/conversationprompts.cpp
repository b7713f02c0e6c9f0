/*
 * Answers a channel window's questions with modal dialogs by filling its callback members, and
 * passes web addresses to the desktop. The dialog callbacks hold their parent in a QPointer, so if
 * that widget is gone the dialog opens without a parent instead of using a dangling pointer.
 */
#include "conversation/widgets/conversationprompts.h"

#include "conversation/core/tchatwin.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QUrl>

namespace kivo {

void BindConversationPrompts(Tchatwin &window, QWidget *dialogParent)
{
    QPointer<QWidget> parent(dialogParent);
    // No is the default button, so a bare Enter declines; only Yes gives true.
    window.AskYesNo = [parent](const QString &title, const QString &text) {
        return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    };
    window.AskText = [parent](const QString &title, const QString &prompt, QString &value) {
        bool ok = false;
        const QString answer = QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, value, &ok);
        // value is both the initial text and the result, and keeps its old content on Cancel.
        if (ok)
            value = answer;
        return ok;
    };
    window.ChooseNick = [parent](const QStringList &candidates) {
        if (candidates.isEmpty())
            return -1;
        QInputDialog dialog(parent);
        dialog.setWindowTitle(QStringLiteral("Nick completion."));
        dialog.setLabelText(QStringLiteral("More candidates are found, select one:"));
        dialog.setComboBoxItems(candidates);
        dialog.setComboBoxEditable(false);
        dialog.setTextValue(candidates.first());
        dialog.setOkButtonText(QStringLiteral("&OK"));
        dialog.setCancelButtonText(QStringLiteral("&Cancel"));
        if (dialog.exec() != QDialog::Accepted)
            return -1;
        // Returns a position in candidates, or -1 for an empty list or Cancel; of equal entries
        // the first one's position is returned.
        return int(candidates.indexOf(dialog.textValue()));
    };
    window.ChooseFile = [parent] {
        // Cancel gives an empty string.
        return QFileDialog::getOpenFileName(parent, QStringLiteral("DCC File Send"), QString(),
                                            QStringLiteral("All files (*)"));
    };
    window.OpenAddress = [](const QString &address) { OpenWebAddress(address); };
}

bool OpenWebAddress(const QString &address)
{
    const QUrl url(address, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    // An address without a scheme fails here, as does one without a host. The scheme was
    // lowercased, so "HTTP" passes.
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace kivo
