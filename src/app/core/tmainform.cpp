#include "app/core/tmainform.h"

#include "app/core/backgroundpicturemodel.h"
#include "app/core/languagemenu.h"
#include "app/core/settingsfont.h"
#include "app/core/transparency.h"
#include "app/core/urlhandlerregistration.h"
#include "app/core/viewsettings.h"
#include "base/inifile.h"
#include "base/productinfo.h"
#include "features/core/smileypack.h"
#include "options/core/optionsmodel.h"
#include "textview/core/ircpalette.h"
#include "textview/core/smileytable.h"

namespace kivo {

QString TMainForm::QuitReason()
{
    return QStringLiteral("Kivo! ") + QLatin1String(productDownloadAddress);
}

// Members are initialised in the order the class declares them, and that order matters: the
// folders read m_options because the parameter has been moved from, the store needs the folders,
// and the console and interpreter need the store. Keep the declarations in step when adding a
// member.
TMainForm::TMainForm(StartOptions options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_folders(AppFolders::resolve(m_options.programFolder)),
      m_store(std::make_unique<SettingsStore>(m_folders)), m_console(m_store->record()),
      m_interpreter(m_console, *m_store), m_windowList(m_windows)
{
    // The version and hint panels start empty; Create() fills the version panel.
    m_statusTexts[CompilerPanel] = QStringLiteral("Compiler: Ready");
    m_statusTexts[ConnectionsPanel] = QStringLiteral("0 connection(s)");
    m_statusTexts[TransferPanel] = QStringLiteral("Down: 0 kBs | Up: 0 kBs");
    // Sets the interval without starting the timer. Create() starts it as its last step, once the
    // settings are loaded.
    m_refreshTimer.setInterval(1000);
    connect(&m_refreshTimer, &QTimer::timeout, this, &TMainForm::RefreshTimerTick);
    wireSettings();
    wireConsole();
    wireRegistry();
}

TMainForm::~TMainForm()
{
    m_windows.onAdded = nullptr;
    m_windows.onRemoved = nullptr;
    if (m_windows.contains(&m_console))
        m_windows.remove(&m_console);
    if (m_windows.contains(&m_transfer))
        m_windows.remove(&m_transfer);
}

void TMainForm::wireSettings()
{
    SettingsStore &store = *m_store;
    store.policyErrorHook() = [this](const QString &title, const QString &text) {
        message(title, text, MessageIcon::Information);
    };
    store.loadHooks().recolour = [this] { recolour(); };
    store.loadHooks().applyLanguage = [this] { applyLanguage(); };

    using Step = SettingsStore::ApplyStep;
    store.setApplyStep(Step::TrayIcon, [this] {
        if (Layout.ShowTrayIcon)
            Layout.ShowTrayIcon(Settings().highlights_balloon);
    });
    store.setApplyStep(Step::Smileys, [this] {
        if (Settings().smileys_enabled)
            LoadSmileys(Settings().smileys_pack);
        else
            PushDisplaySettings();
    });
    store.setApplyStep(Step::Utf8, [this] { PushDisplaySettings(); });
    store.setApplyStep(Step::PanelToolbar, [this] {
        if (Layout.ArrangeView)
            Layout.ArrangeView();
    });
    store.setApplyStep(Step::Fonts, [this] { applyFont(); });
    store.setApplyStep(Step::RecolourWindows, [this] {
        PushDisplaySettings();
        RefreshTimerTick();
    });
    store.setApplyStep(Step::CompactToolbar, [this] {
        if (Layout.ArrangeView)
            Layout.ArrangeView();
    });
}

void TMainForm::wireConsole()
{
    m_console.CommandHandler = [this](const QString &line) { ExecuteConsoleCommand(line); };
    m_interpreter.OnOptionsDialog = [this] { ShowOptionsDialog(); };
    m_interpreter.OnColorsDialog = [this] { ShowColorsDialog(); };
    m_interpreter.OnFontDialog = [this] { ShowFontDialog(); };
    m_interpreter.OnLangModule = [this](const QStringList &words) { LanguageCommand(words); };
}

void TMainForm::ShowOptionsDialog()
{
    if (Prompts.ShowOptions)
        Prompts.ShowOptions();
    else
        dialogMissing(QStringLiteral("options"));
}

void TMainForm::ShowServerbook()
{
    if (Prompts.ShowServerbook)
        Prompts.ShowServerbook();
    else
        dialogMissing(QStringLiteral("serverbook"));
}

void TMainForm::ApplyOptions(const OptionsModel &options)
{
    // AcceptInto changes the record directly and returns the lines to report. They are written
    // before ApplySettings() runs the steps registered in wireSettings().
    for (const QString &line : options.AcceptInto(Settings()))
        m_console.WriteLine(line);
    m_store->ApplySettings();
}

void TMainForm::ConnectToServer(const ServerEntry &entry)
{
    connectToServerEntry(
        entry, Settings(), [this](const QString &line) { m_console.WriteLine(line); },
        [this](const QString &line) { ExecuteConsoleCommand(line); });
}

void TMainForm::SetFavorites(const FavoritesList &favorites)
{
    m_store->saveFavorites(favorites.texts());
    if (Layout.BuildFavoritesMenu)
        Layout.BuildFavoritesMenu();
}

void TMainForm::ShowNewFavorite()
{
    QString description;
    QString host;
    QString port;
    QString channel;
    const CurrentConversation current =
        Services.CurrentConversationInfo ? Services.CurrentConversationInfo() : CurrentConversation();
    if (current.hasServer) {
        host = current.host;
        port = (current.ssl ? QStringLiteral("+") : QString()) + QString::number(current.port);
    }
    if (!current.channel.isEmpty()) {
        channel = current.channel.mid(1);
        description = current.channel;
    }
    if (Prompts.ShowNewFavorite)
        Prompts.ShowNewFavorite(description, host, port, channel);
    else
        dialogMissing(QStringLiteral("favorite"));
}

void TMainForm::AddFavorite(const Favorite &favorite)
{
    FavoritesList favorites = Favorites();
    favorites.append(favorite);
    SetFavorites(favorites);
}

void TMainForm::ShowManageFavorites()
{
    if (Favorites().isEmpty())
        return;
    if (Prompts.ShowManageFavorites)
        Prompts.ShowManageFavorites();
    else
        dialogMissing(QStringLiteral("favorites"));
}

void TMainForm::ChooseFavorite(int index)
{
    // An empty command means there is nothing to run for this index.
    const QString command = Favorites().connectCommand(index);
    if (!command.isEmpty())
        ExecuteConsoleCommand(command);
}

void TMainForm::ShowColorsDialog()
{
    if (Prompts.ShowColors)
        Prompts.ShowColors();
    else
        dialogMissing(QStringLiteral("colour"));
}

void TMainForm::ShowFontDialog()
{
    if (Prompts.ShowFontDialog)
        Prompts.ShowFontDialog();
    else
        dialogMissing(QStringLiteral("font"));
}

void TMainForm::ShowBackgroundDialog()
{
    if (Prompts.ShowBackgroundDialog)
        Prompts.ShowBackgroundDialog();
    else
        dialogMissing(QStringLiteral("background picture"));
}

void TMainForm::dialogMissing(const QString &name)
{
    m_console.WriteLine(u"The " + name + u" dialog is not available here; use /OPTION to change a setting.");
}

void TMainForm::notAvailable(const QString &feature)
{
    m_console.WriteLine(feature + QStringLiteral(" is not available in this client yet."));
}

void TMainForm::wireRegistry()
{
    m_windows.onAdded = [this](ChildWindow *window) {
        m_windowList.Place(window);
        emit windowAdded(window);
    };
    m_windows.onRemoved = [this](ChildWindow *window) {
        if (window == m_transferWindow)
            m_transferWindow = nullptr;
        emit windowRemoved(window);
    };
    // In the order of the start-up: the transfer window, then the console.
    m_windows.add(&m_transfer);
    m_transferWindow = &m_transfer;
    m_windows.add(&m_console);
}

void TMainForm::RunArgument(const QString &argument)
{
    if (!argument.startsWith(u"irc://", Qt::CaseInsensitive)) {
        ExecuteConsoleCommand(argument);
        return;
    }
    if (Services.OpenLink)
        Services.OpenLink(argument);
    else
        m_console.WriteLine(QStringLiteral("Link not followed (no connections here): ") + argument);
}

CommandResult TMainForm::ExecuteConsoleCommand(const QString &line)
{
    return m_interpreter.ExecuteConsoleCommand(line);
}

void TMainForm::SetStatusText(StatusPanel panel, const QString &text)
{
    // Equal text emits nothing, which keeps the timer from signalling each second while the
    // numbers stand still.
    if (m_statusTexts[size_t(panel)] == text)
        return;
    m_statusTexts[size_t(panel)] = text;
    emit statusTextChanged(panel, text);
}

void TMainForm::RefreshTimerTick()
{
    if (Scripts.PreScriptVisible && Scripts.PreScriptVisible())
        return;
    const int connections = m_windowList.Refresh();
    SetStatusText(ConnectionsPanel, QString::number(connections) + QStringLiteral(" connection(s)"));
    qint64 down = 0;
    qint64 up = 0;
    if (Services.CurrentTransferRates) {
        const TransferRates rates = Services.CurrentTransferRates();
        for (qint64 speed : rates.incoming)
            down += speed / 1024;
        up = rates.outgoing / 1024;
    }
    SetStatusText(TransferPanel,
                  u"Down: " + QString::number(down) + u" kBs | Up: " + QString::number(up) + u" kBs");
}

void TMainForm::SetTransferWindow(ChildWindow *window)
{
    m_transferWindow = window;
    m_windowList.Rebuild(&m_console, window);
}

void TMainForm::CloseWindow(ChildWindow *window)
{
    if (window && m_windows.contains(window))
        window->RequestClose();
}

void TMainForm::ToolbarCommandEntered(const QString &line)
{
    m_toolbarHistory.Enter(line);
    ExecuteConsoleCommand(line);
}

void TMainForm::ChooseTransparency(int index)
{
    if (index < 0 || index >= int(transparencyChoices.size()))
        return;
    const TransparencyChoice &choice = transparencyChoices[size_t(index)];
    const int level = choice.alpha >= 0 ? choice.alpha : Settings().transparency_level;
    m_store->saveTransparency(level, choice.enabled);
    if (Layout.SetOpacity)
        Layout.SetOpacity(Opacity());
}

double TMainForm::Opacity() const
{
    return windowOpacity(m_store->record().transparency_level, m_store->record().transparency_enabled);
}

void TMainForm::ChooseLanguage(const QString &caption)
{
    // The command list is built once, from the language switch as it stood before the first
    // command runs.
    for (const QString &command : languageMenuCommands(caption, m_store->kept().languageEnabled))
        ExecuteConsoleCommand(command);
}

LanguageState TMainForm::Language() const
{
    return {m_store->kept().languageEnabled, m_store->kept().languageModule};
}

std::optional<LanguageModule> TMainForm::CurrentLanguageModule() const
{
    const LanguageState state = Language();
    if (!state.enabled || !LanguageModule::isValidName(state.module))
        return std::nullopt;
    return LanguageModule(m_folders.program, m_folders.data, state.module);
}

void TMainForm::applyLanguage()
{
    if (!Layout.ApplyLanguage)
        return;
    if (std::optional<LanguageModule> module = CurrentLanguageModule())
        Layout.ApplyLanguage(*module);
}

void TMainForm::LanguageCommand(const QStringList &words)
{
    LanguageState state = Language();
    LanguageCommandHooks hooks;
    hooks.writeLine = [this](const QString &line) { m_console.WriteLine(line); };
    hooks.lock = [this](const LanguageState &locked) {
        m_store->setLanguage(locked.module, locked.enabled);
        m_store->saveLanguage();
    };
    hooks.applyToMainWindow = [this, &state] {
        m_store->setLanguage(state.module, state.enabled);
        applyLanguage();
    };
    LanguageModuleCommand(words, state, hooks);
    m_store->setLanguage(state.module, state.enabled);
}

QFont TMainForm::SettingsFont() const
{
    return settingsFont(m_store->record());
}

void TMainForm::ApplyFontChoice(const QFont &font)
{
    storeSettingsFont(Settings(), font);
    m_store->SaveSettings();
    applyFont();
}

void TMainForm::applyFont()
{
    if (Layout.ApplyFont)
        Layout.ApplyFont();
    PushDisplaySettings();
}

void TMainForm::ApplyColorScheme(const QString &scheme)
{
    Settings().colorscheme = scheme;
    // Writes this one key instead of saving the whole record. It must reach the file before
    // LoadSettings(), or the reload would bring back the old scheme.
    IniFile(m_store->iniPath()).update([&](IniDocument &doc) {
        doc.writeString(u"general", u"colorscheme", scheme);
    });
    m_store->LoadSettings();
    PushDisplaySettings();
}

void TMainForm::ApplyBackground(const QString &file, int orientation)
{
    Settings().background_image = file;
    Settings().background_orientation = orientation;
    m_store->SaveSettings();
    loadBackground();
    PushDisplaySettings();
}

void TMainForm::loadBackground()
{
    m_background = QImage();
    if (Settings().background_orientation >= 0)
        m_background = BackgroundPictureModel::LoadPicture(Settings().background_image);
}

DisplaySettings TMainForm::CurrentDisplaySettings() const
{
    return displaySettingsFrom(m_store->record(), m_store->colorRoles(), m_smileys);
}

void TMainForm::PushDisplaySettings()
{
    if (Services.DisplaySettingsChanged)
        Services.DisplaySettingsChanged(CurrentDisplaySettings());
    // A copy: a window may close while it takes the settings.
    const std::vector<ChildWindow *> windows = m_windows.windows();
    for (ChildWindow *window : windows) {
        if (m_windows.contains(window))
            window->SettingsChanged();
    }
    emit displaySettingsChanged();
}

void TMainForm::SetSmileyTable(std::shared_ptr<const SmileyTable> smileys)
{
    m_smileys = std::move(smileys);
    PushDisplaySettings();
}

void TMainForm::LoadSmileys(const QString &name)
{
    auto pack = std::make_shared<SmileyPack>(
        LoadSmileyPack(m_folders.program, name, [this](const QString &line) { m_console.WriteLine(line); }));
    m_smileyPack = pack;
    if (Services.SmileyPackChanged)
        Services.SmileyPackChanged(*pack);
    SetSmileyTable(pack->Table());
}

void TMainForm::recolour()
{
    m_windowList.SetTextColour(QColor::fromRgb(PaletteRgb(m_store->colorRoles()[cEdit])));
    if (Layout.Recolour)
        Layout.Recolour();
}

void TMainForm::message(const QString &title, const QString &text, MessageIcon icon)
{
    if (Prompts.ShowMessage)
        Prompts.ShowMessage(title, text, icon);
}

// Swallows whatever the step throws. Create() wraps its services one by one, so a failing ident
// server does not keep the proxy from being started. An empty function is skipped.
void TMainForm::guarded(const std::function<void()> &step)
{
    // A service that cannot start is not an error at creation.
    try {
        if (step)
            step();
    } catch (...) {
    }
}

} // namespace kivo
