// The main window's creation and first showing.
#include "app/core/tmainform.h"

#include "app/core/languagemenu.h"
#include "app/core/transparency.h"
#include "app/core/urlhandlerregistration.h"

#include <QDir>
#include <QFileInfo>

namespace kivo {

bool TMainForm::Create()
{
    // 1. The language modules beside the program.
    m_languageItems = languageMenuItems(m_folders.program);
    // 2. The option table and the runtime settings are set up with the settings store.
    // 3. Status panel 0.
    SetStatusText(VersionPanel, VersionText());
    // 4. Folders: resolved when this object was made (the settings store needs them).
    // 5. User lists.
    if (Services.LoadUserLists)
        Services.LoadUserLists();
    // 6, 7. The data folder with its parents, and the files of an older install beside the
    // program.
    m_migration = prepareDataFolder(m_folders);
    if (!m_migration.dataFolderReady)
        m_console.WriteLine(u"[ERROR]: the data folder " + m_folders.data +
                            u" could not be created; settings will not be kept.");
    // 8. Files named without a folder are looked up in the data folder from now on.
    if (m_migration.dataFolderReady)
        QDir::setCurrent(m_folders.data);
    // 9. Policy, then the settings. A data folder without Kivo.ini is a new user's: it starts
    // with the highlight rule for the own nick.
    const bool newDataFolder = m_migration.dataFolderReady && !QFileInfo::exists(m_store->iniPath());
    m_store->readPolicy();
    m_store->LoadSettings();
    // 10. Background picture.
    loadBackground();
    // 11. Tray icon.
    if (Layout.ShowTrayIcon)
        Layout.ShowTrayIcon(Settings().highlights_balloon);
    // 12. The administrator may forbid running the program at all.
    if (m_store->currentPolicy().prohibit) {
        m_refreshTimer.stop();
        Services.StopSubsystemTimers.Run();
        message(policyProhibitedTitle.toString(), policyProhibitedText, MessageIcon::Error);
        return false;
    }
    if (newDataFolder)
        m_store->startNewDataFolder();
    // 13. Application events (hints, minimizing, unhandled errors) are the view's and the
    // application object's.
    // 14. Services (DCC server, ident, proxy; each says when it cannot start).
    guarded([&] { Services.StartServices.Run(); });
    // 15. Audio device, its failure ignored.
    const settings &s = Settings();
    guarded([&] {
        if (Services.OpenAudioDevice)
            Services.OpenAudioDevice(s.bass_device);
    });
    // 16. Language module.
    applyLanguage();
    // 17-19. Info panel and toolbar, spectrum, compact toolbar, font, dock sizes.
    if (Layout.ArrangeView)
        Layout.ArrangeView();
    applyFont();
    if (Layout.ApplyDockSizes)
        Layout.ApplyDockSizes();
    m_refreshTimer.start();
    return true;
}

void TMainForm::FirstShown()
{
    // 1. Script host and boot script.
    if (Scripts.StartScriptHost)
        Scripts.StartScriptHost();
    // 2. Window list, favorites menu, console colours.
    m_windowList.Rebuild(&m_console, m_transferWindow);
    RefreshTimerTick();
    if (Layout.BuildFavoritesMenu)
        Layout.BuildFavoritesMenu();
    recolour();
    // 3. Transparency.
    if (Layout.SetOpacity)
        Layout.SetOpacity(Opacity());
    // 4. Command-line arguments, as console commands.
    for (const QString &argument : m_options.arguments) {
        RunArgument(argument);
        if (argument.compare(QStringLiteral("/RUNWIZARD"), Qt::CaseInsensitive) == 0) {
            if (Prompts.ShowWizard)
                Prompts.ShowWizard();
            emit firstShowFinished();
            emit exitRequested(0);
            return;
        }
    }
    // 5, 6. (The update hand-over of the Windows build has no counterpart here.)
    // 7. First-time wizard.
    if (!Settings().WIZARD_executed && Prompts.ShowWizard) {
        if (!Prompts.ShowWizard()) {
            Settings().WIZARD_executed = true;
            ShowOptionsDialog();
        }
    }
    // 8. The irc: link handler.
    if (m_options.registerUrlHandler)
        registerUrlHandler();
    // 9. Smileys.
    if (Settings().smileys_enabled)
        LoadSmileys(Settings().smileys_pack);
    // 10. The migration box.
    if (m_migration.migrated) {
        message(QStringLiteral("Settings migrated"),
                QStringLiteral("User settings are migrated from:\r\n\r\n") + m_folders.program + u'/' +
                    QStringLiteral("\r\nto:\r\n") + m_folders.data,
                MessageIcon::Information);
    }
    // 11. Offer to restore the last session.
    if (Services.RestoreSession)
        Services.RestoreSession();
    emit firstShowFinished();
}

void TMainForm::registerUrlHandler()
{
    const QString folder = m_options.applicationsFolder.isEmpty()
                               ? UrlHandlerRegistration::DefaultApplicationsFolder()
                               : m_options.applicationsFolder;
    m_urlHandler = std::make_unique<UrlHandlerRegistration>(folder, m_options.executable);
    m_urlHandler->WriteLine = [this](const QString &line) { m_console.WriteLine(line); };
    m_urlHandler->Run();
}

} // namespace kivo
