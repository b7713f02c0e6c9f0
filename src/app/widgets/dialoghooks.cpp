#include "app/widgets/dialoghooks.h"

#include "app/core/tmainform.h"
#include "app/widgets/backgroundpicturedialog.h"
#include "app/widgets/errorreportdialog.h"
#include "app/widgets/firstrunwizard.h"
#include "textview/widgets/tcolorwin.h"

#include <QFontDialog>
#include <QMessageBox>
#include <QPointer>

namespace kivo {

void installDialogHooks(TMainForm &form, QWidget *parent)
{
    QPointer<QWidget> owner(parent);
    MainFormHooks &hooks = form.Hooks;
    hooks.ShowMessage = [owner](const QString &title, const QString &text, MessageIcon icon) {
        QString shown = text;
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QMessageBox box(icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::Information, title,
                        shown, QMessageBox::Ok, owner);
        box.exec();
    };
    hooks.AskYesNo = [owner](const QString &title, const QString &text) {
        QString shown = text;
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        return QMessageBox::question(owner, title, shown, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    };
    hooks.ShowWizard = [&form, owner] {
        FirstRunWizard wizard(form.Store(), owner);
        return wizard.exec() == QDialog::Accepted;
    };
    hooks.ShowErrorReport = [owner](const QStringList &messages) {
        ErrorReportDialog dialog(messages, owner);
        dialog.exec();
    };
    hooks.ShowColors = [&form, owner] {
        TColorWin dialog(form.Store().colorsPath(), form.Settings().colorscheme, owner);
        if (dialog.exec() == QDialog::Accepted)
            form.ApplyColorScheme(dialog.SchemeText());
    };
    hooks.ShowFontDialog = [&form, owner] {
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, form.SettingsFont(), owner);
        if (ok)
            form.ApplyFontChoice(font);
    };
    hooks.ShowBackgroundDialog = [&form, owner] {
        BackgroundPictureDialog dialog(form.Settings().background_image,
                                       form.Settings().background_orientation, owner);
        if (dialog.exec() == QDialog::Accepted)
            form.ApplyBackground(dialog.File(), dialog.Orientation());
    };
}

} // namespace kivo
