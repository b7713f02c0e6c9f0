#include "app/widgets/dialoghooks.h"

#include "app/core/tmainform.h"
#include "app/widgets/addonwindows.h"
#include "app/widgets/backgroundpicturedialog.h"
#include "app/widgets/errorreportdialog.h"
#include "app/widgets/firstrunwizard.h"
#include "app/widgets/scripteditorwindows.h"
#include "app/widgets/tmainformview.h"
#include "base/inifile.h"
#include "options/widgets/managefavoritesdialog.h"
#include "options/widgets/newfavoritedialog.h"
#include "options/widgets/toptionwin.h"
#include "script/widgets/hinttiming.h"
#include "script/widgets/twinconfirm.h"
#include "textview/widgets/tcolorwin.h"

#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QToolTip>

namespace kivo {

void installDialogHooks(TMainForm &form, QWidget *parent)
{
    QPointer<QWidget> owner(parent);
    form.Prompts.ShowMessage = [owner](const QString &title, const QString &text, MessageIcon icon) {
        QString shown = text;
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QMessageBox box(icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::Information, title,
                        shown, QMessageBox::Ok, owner);
        box.exec();
    };
    form.Prompts.AskYesNo = [owner](const QString &title, const QString &text) {
        QString shown = text;
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        return QMessageBox::question(owner, title, shown, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    };
    form.Prompts.InputQuery = [owner](const QString &caption, const QString &prompt,
                                      const QString &value) -> std::optional<QString> {
        bool ok = false;
        const QString text = QInputDialog::getText(owner, caption, prompt, QLineEdit::Normal, value, &ok);
        if (!ok)
            return std::nullopt;
        return text;
    };
    form.Prompts.SelectFolder = [owner](const QString &caption) {
        return QFileDialog::getExistingDirectory(owner, caption);
    };
    form.Layout.CancelHint = [] { QToolTip::hideText(); };
    auto *hints = new script::HintTiming(parent);
    form.Layout.SetHintWait = [hints = QPointer<script::HintTiming>(hints)](int msec) {
        if (hints)
            hints->SetWaitMs(msec);
    };
    form.Layout.SetHintHideWait = [hints = QPointer<script::HintTiming>(hints)](int msec) {
        if (hints)
            hints->SetHideWaitMs(msec);
    };
    form.Prompts.ConfirmObjectConversion = [owner](std::uint32_t address, const QString &typeName,
                                                   bool *makeDefault) {
        return script::TWinConfirm::Ask(owner, address, typeName, makeDefault);
    };
    form.Prompts.ShowWizard = [&form, owner] {
        FirstRunWizard wizard(form.Store(), owner);
        wizard.OpenExperience = [&form, &wizard] { openExperienceCenter(form, &wizard); };
        return wizard.exec() == QDialog::Accepted;
    };
    form.Prompts.ShowErrorReport = [owner](const QStringList &messages) {
        ErrorReportDialog dialog(messages, owner);
        dialog.exec();
    };
    const auto showOptions = [&form, owner](TOptionWin::Mode mode) {
        ServerList servers = form.Store().openServerList();
        TOptionWin::Sources sources;
        sources.servers = &servers;
        // The rule list as Kivo.ini holds it now.
        sources.highlights = readKeptValues(IniFile(form.Store().iniPath()).document()).highlights;
        sources.saveHighlights = [&form](const QStringList &texts) {
            return form.Store().saveHighlights(texts);
        };
        if (form.Services.AudioDeviceDescriptions)
            sources.audioDevices = form.Services.AudioDeviceDescriptions();
        sources.programFolder = form.Folders().program;
        TOptionWin dialog(form.Settings(), std::move(sources), mode, owner);
        const int result = dialog.exec();
        if (result == TOptionWin::ConnectResult && dialog.ConnectEntry())
            form.ConnectToServer(*dialog.ConnectEntry());
        else if (result == QDialog::Accepted && mode == TOptionWin::Mode::Options)
            form.ApplyOptions(dialog.Model());
    };
    form.Prompts.ShowOptions = [showOptions] { showOptions(TOptionWin::Mode::Options); };
    form.Prompts.ShowServerbook = [showOptions] { showOptions(TOptionWin::Mode::Serverbook); };
    form.Prompts.ShowNewFavorite = [&form, owner](const QString &description, const QString &host,
                                                  const QString &port, const QString &channel) {
        NewFavoriteDialog dialog({description, host, port, channel}, owner);
        if (dialog.exec() == QDialog::Accepted)
            form.AddFavorite(dialog.Result());
    };
    form.Prompts.ShowManageFavorites = [&form, owner] {
        FavoritesList favorites = form.Favorites();
        ManageFavoritesDialog dialog(favorites, owner);
        dialog.exec();
        form.SetFavorites(favorites);
    };
    form.Prompts.ShowColors = [&form, owner] {
        TColorWin dialog(form.Store().colorsPath(), form.Settings().colorscheme, owner);
        if (dialog.exec() == QDialog::Accepted)
            form.ApplyColorScheme(dialog.SchemeText());
    };
    form.Prompts.ShowFontDialog = [&form, owner] {
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, form.SettingsFont(), owner);
        if (ok)
            form.ApplyFontChoice(font);
    };
    if (auto *view = qobject_cast<TMainFormView *>(parent))
        installScriptHooks(form, *view);
    form.Prompts.ShowBackgroundDialog = [&form, owner] {
        BackgroundPictureDialog dialog(form.Settings().background_image,
                                       form.Settings().background_orientation, owner);
        if (dialog.exec() == QDialog::Accepted)
            form.ApplyBackground(dialog.File(), dialog.Orientation());
    };
}

} // namespace kivo
