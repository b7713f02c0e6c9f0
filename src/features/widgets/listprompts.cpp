/*
 * Builds the default prompts as callbacks around Qt's modal boxes; the guarded owner lets them
 * outlive the window they were made for.
 */
#include "features/widgets/listprompts.h"

#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>

namespace kivo {

ListPrompts ListPrompts::modal(QWidget *parent)
{
    QPointer<QWidget> owner(parent);
    ListPrompts prompts;
    prompts.AskYesNo = [owner](const QString &title, const QString &text) {
        QString shown = text;
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        return QMessageBox::question(owner, title, shown, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    };
    prompts.AskText = [owner](const QString &title, const QString &prompt, QString &text) {
        bool ok = false;
        // Cancel yields an empty string that overwrites text too, so callers must go by the
        // returned ok.
        text = QInputDialog::getText(owner, title, prompt, QLineEdit::Normal, text, &ok);
        return ok;
    };
    return prompts;
}

} // namespace kivo
