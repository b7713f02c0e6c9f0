#pragma once

#include "base/colorroles.h"
#include "settings/appfolders.h"
#include "settings/keptvalues.h"
#include "settings/policy.h"
#include "settings/serverlist.h"
#include "settings/settings.h"
#include "settings/tparabstract.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <utility>

namespace kivo {

// The settings side of the main window: the settings record with the values kept beside it,
// the colour roles of the current scheme, the administrator policy and the option table, and
// the operations LoadSettings, SaveSettings and ApplySettings on Kivo.ini in the data folder.
//
// The object is not copyable or movable: the option table points into the record.
// Everything runs on the user-interface thread.
class SettingsStore
{
public:
    explicit SettingsStore(AppFolders folders);
    SettingsStore(const SettingsStore &) = delete;
    SettingsStore &operator=(const SettingsStore &) = delete;

    const AppFolders &folders() const { return m_folders; }
    QString iniPath() const { return m_folders.dataFile(u"Kivo.ini"); }
    QString colorsPath() const { return m_folders.dataFile(u"colors.ini"); }
    QString serversPath() const { return m_folders.dataFile(u"servers.ini"); }
    // The per-user key that protects the passwords of servers.ini (owner-only, made on first use).
    QString serverKeyPath() const { return m_folders.dataFile(u"servers.key"); }
    // The serverbook of the data folder, with password protection when the key is available.
    // Without a usable key it keeps stored passwords as they are, stores no new ones, and says
    // so through the console line hook.
    ServerList openServerList() const;

    // Where the store reports what the user should know about its files: one console line per
    // call. The application sets it to the console; unset, nothing is reported.
    void setConsoleLine(std::function<void(const QString &line)> hook) { m_consoleLine = std::move(hook); }

    settings &record() { return m_settings; }
    const settings &record() const { return m_settings; }
    const SettingsKeptValues &kept() const { return m_kept; }
    const ColorRoles &colorRoles() const { return m_colorRoles; }
    const policy &currentPolicy() const { return m_policy; }
    TParAbstract &options() { return m_options; }
    const TParAbstract &options() const { return m_options; }

    // Work that LoadSettings hands to the subsystems that own it, in this order after the
    // record and the kept values are read and the policy is applied. Unset hooks are skipped.
    struct LoadHooks
    {
        std::function<void()> applyLanguage;    // language module (kept().languageModule/Enabled)
        std::function<void()> recolour;         // console, info panel lists, window list (cEditBack/cEdit)
        std::function<void()> reloadFavorites;  // kept().favorites
        std::function<void()> reloadHighlights; // kept().highlights
    };
    LoadHooks &loadHooks() { return m_loadHooks; }

    // Reads every stored field (a missing key gives its default) and the kept values, then
    // applies the policy, runs the language hook, reads the colour roles of the scheme
    // `colorscheme` from colors.ini, and runs the recolour, favorites and highlights hooks.
    // False when Kivo.ini exists but could not be read (everything then has its default).
    bool LoadSettings();

    // Writes every stored field to Kivo.ini in one replacement of the file, templates in double
    // quotes (except _timeform), enableprofiling too. The transparency keys are written only
    // when the record's values differ from those last read, so the transparency menu, which
    // writes them on its own, is never overwritten by a stale record.
    bool SaveSettings();

    // The steps run after the options dialog is confirmed and after each "/OPTION" change, in
    // this order. Policy, Save and Load are built in (a hook set for one of them runs right
    // after it); the others run the hook set for them by the subsystem that owns the step, and
    // are skipped while none is set. Hooks report their failures on the console themselves.
    enum class ApplyStep {
        Policy,          // apply the administrator policy to the DCC fields
        TrayIcon,        // show or hide the tray icon (highlights_balloon)
        DccServer,       // restart the DCC server on dcc_port
        Ident,           // switch the ident server (IDENTD_enable)
        DccEnabled,      // report and stop the DCC server when dcc_disabled
        Smileys,         // load the smiley pack
        Utf8,            // UTF-8 mapping of every text box (parseutf8)
        Audio,           // reopen the audio device
        Save,            // SaveSettings
        PanelToolbar,    // show or hide the info panel and the toolbar
        Highlights,      // reload the highlight rules
        Fonts,           // apply the font
        Load,            // LoadSettings
        RecolourWindows, // re-apply fonts and colours of every window
        CompactToolbar,  // apply the compact toolbar setting
    };
    static constexpr int applyStepCount = 15;
    void setApplyStep(ApplyStep step, std::function<void()> hook);
    void ApplySettings();

    // The administrator policy. readPolicy reads the policy file (policyFilePath() unless
    // setPolicyFile named another); a KivoDCCPort that is not a number is reported through
    // the hook (title, text) and leaves the port as it was. A missing file means no policy; a
    // file that exists but cannot be read is reported on the console line and leaves the
    // policy as it was (none at the first read).
    void setPolicyFile(const QString &path) { m_policyFile = path; }
    QString policyFile() const;
    std::function<void(const QString &title, const QString &text)> &policyErrorHook()
    {
        return m_policyError;
    }
    void readPolicy();
    void applyPolicy();

    // Console command "/OPTION" (arguments after the command word): the lines the console
    // shows. A successful change runs ApplySettings. With `show`, the lines are shown through
    // it as they arise, so the SET line comes before whatever the apply steps write, and
    // the returned list is empty.
    QStringList optionCommand(const QString &arguments,
                              const std::function<void(const QStringList &)> &show = {});
    // Console command "/POLICY": the lines the console shows.
    QStringList policyCommand(const QString &arguments);

    // Writers of the kept values (each one replacement of Kivo.ini); kept() is updated in step.
    // Infobar/height is written only when it differs from kept().infobarHeight.
    bool saveInfobarHeight(int height);
    // The transparency menu: sets transparency_level and transparency_enabled in the record and
    // writes both keys at once.
    bool saveTransparency(int level, bool enabled);
    bool saveFavorites(const QStringList &favorites);
    bool saveHighlights(const QStringList &highlights);

    // After the first LoadSettings of a data folder without Kivo.ini: the highlight engine on
    // with the own-nick rule (ownNickHighlight), both written to Kivo.ini at once.
    bool startNewDataFolder();
    // The highlight rule a new data folder starts with: the user's own nick mentioned in a
    // message, coloured red (stored as word,trigger,colour).
    static QString ownNickHighlight(const QString &nick);
    // While the rules are that one rule for the nick they were made for, the rule follows the
    // nick: to `nick` now (the first-time wizard, before the nick reaches the record), and to
    // the record's nick at every SaveSettings. Rules the user has edited are never touched.
    void followOwnNick(const QString &nick);
    bool saveSession(const QStringList &session);
    bool saveScriptLibraries(const QStringList &libraries);
    // The language module in use, changed by "/LANGMODULE" for this run only (LoadSettings
    // reads the stored one again); saveLanguage ("/LANGMODULE LOCK") writes it.
    void setLanguage(const QString &module, bool enabled);
    bool saveLanguage();

private:
    const SecretBox *secrets();
    void readProtectedField(const IniDocument &doc, const SettingsField &field);
    void writeProtectedField(IniDocument &doc, const SettingsField &field);

    AppFolders m_folders;
    settings m_settings;
    SettingsKeptValues m_kept;
    ColorRoles m_colorRoles = defaultColorRoles();
    policy m_policy;
    TParAbstract m_options;
    LoadHooks m_loadHooks;
    std::array<std::function<void()>, applyStepCount> m_applySteps;
    QString m_policyFile;
    std::function<void(const QString &, const QString &)> m_policyError;
    std::function<void(const QString &)> m_consoleLine;
    QString m_ownNickRuleFor; // the nick of the own-nick rule while it is the only rule, else empty
    int m_loadedTransparencyLevel = 0;
    bool m_loadedTransparencyEnabled = false;
    std::optional<SecretBox> m_secrets; // opened at the first protected value
    // Protected fields as last read or written: field name -> (stored form, plain text).
    QHash<QString, std::pair<QString, QString>> m_protectedRead;
};

} // namespace kivo
