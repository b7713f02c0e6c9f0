#include "app/core/serverconnections.h"

#include "app/core/dccsession.h"
#include "app/core/scriptruntime.h"
#include "app/core/tmainform.h"
#include "base/codepage.h"
#include "base/inifile.h"
#include "conversation/core/tchatwin.h"
#include "features/core/aliasstore.h"
#include "features/core/audiodevice.h"
#include "features/core/highlightrules.h"
#include "features/core/ignorelist.h"
#include "features/core/kepttextfiles.h"
#include "features/core/logfiles.h"
#include "features/core/urlcatcher.h"
#include "server/core/ircurl.h"
#include "server/core/sessionstore.h"
#include "settings/settings.h"
#include "textview/core/textdecoding.h"

namespace kivo {

using server::TservWin;

ServerConnections::ServerConnections(TMainForm &form) : m_form(form)
{
    const QString data = form.Folders().data;
    m_ignores = std::make_unique<IgnoreList>(data);
    m_urls = std::make_unique<UrlCatcher>(data);
    m_highlights = std::make_unique<HighlightRules>();
    m_aliases = std::make_unique<AliasStore>(data);
    m_scripts = std::make_unique<ScriptRuntime>(form);
    m_logs = std::make_unique<LogFiles>(&form.Console());
    m_logs->EncodeConsole = [&form](const QString &text) {
        return EncodeDisplayText(text, form.Settings().parseutf8);
    };
    m_keptText = std::make_unique<KeptTextFiles>(data);
    m_dcc = std::make_unique<DccSession>(form, *m_scripts, *m_ignores);
    m_scripts->SetDcc(m_dcc.get());
    m_dcc->CurrentNick = [this]() -> QByteArray {
        for (TservWin *server : m_servers->windows()) {
            if (server == m_currentServer)
                return server->OwnNick();
        }
        const std::vector<TservWin *> all = m_servers->windows();
        return all.empty() ? QByteArray() : all.back()->OwnNick();
    };
    m_services = std::make_unique<AppWindowServices>(*this, form);
    TservWin::Environment env;
    env.Checks = {m_ignores.get(), m_urls.get(), m_highlights.get(),
                  m_aliases.get(), m_logs.get(), m_keptText.get()};
    env.Settings = &form.Settings();
    env.Roles = &form.Store().colorRoles();
    env.Services = m_services.get();
    env.Windows = &form.Windows();
    env.Console = &form.Console();
    env.Scripts = &m_scripts->Host();
    env.ServersIni = form.Folders().dataFile(u"servers.ini");
    env.ServerEntryFor = [&form](const QString &host, quint16 port) {
        return form.Store().openServerList().entryFor(host, port);
    };
    env.DataFolder = form.Folders().data;
    env.Display = form.CurrentDisplaySettings();
    m_servers = std::make_unique<server::ServerWindows>(std::move(env));
    m_commands = std::make_unique<server::ConnectionCommands>(*m_servers);
    m_commands->UsedBefore = [this](const QString &host, quint16 port) { return usedBefore(host, port); };
    m_scripts->SetServers(m_servers.get());

    server::registerSessionCommands(
        [&form](QString word, ConsoleInterpreter::Command action) {
            form.Interpreter().addCommand(word, std::move(action));
        },
        *m_commands);
    installServices();
}

ServerConnections::~ServerConnections()
{
    m_form.Services.DisplaySettingsChanged = nullptr;
    m_form.Services.QuitServer = nullptr;
    m_form.Services.StoreSession = nullptr;
    m_form.Services.RestoreSession = nullptr;
    m_form.Services.LoadUserLists = nullptr;
    m_form.Services.CurrentConversationInfo = nullptr;
    m_form.Services.OpenLink = nullptr;
    m_form.Store().loadHooks().reloadHighlights = nullptr;
    m_form.Store().setApplyStep(SettingsStore::ApplyStep::Highlights, nullptr);
    if (m_audio) {
        m_scripts->Host().SetAudio(nullptr);
        m_form.Services.OpenAudioDevice = nullptr;
        m_form.Store().setApplyStep(SettingsStore::ApplyStep::Audio, nullptr);
    }
    // The windows go while the registry, the console and the script host still exist.
    m_commands.reset();
    m_servers.reset();
    m_scripts->SetDcc(nullptr);
    m_dcc.reset();
    m_scripts.reset();
}

void ServerConnections::installServices()
{
    // The lists write their files whenever they change: nothing is left to save at shutdown.
    m_form.Services.LoadUserLists = [this] {
        if (!m_urls->load()) {
            if (!m_urls->setAsidePath().isEmpty())
                m_form.Console().WriteLine(
                    QStringLiteral("[URL catcher]: ") + m_urls->filePath() +
                    QStringLiteral(" was damaged; it is kept as ") + m_urls->setAsidePath() +
                    QStringLiteral(" and the URLs caught from now on are saved anew."));
            else
                m_form.Console().WriteLine(QStringLiteral("[URL catcher]: ") + m_urls->filePath() +
                                           QStringLiteral(" could not be read whole; the URLs caught in "
                                                          "this session are not saved."));
        }
        m_aliases->load();
        m_ignores->load();
    };
    m_form.Services.CurrentConversationInfo = [this] { return current(); };
    m_form.Services.OpenLink = [this](const QString &link) { m_commands->linkConnect(link); };
    const auto reloadHighlights = [this] { m_highlights->reload(m_form.Store().kept().highlights); };
    m_form.Store().loadHooks().reloadHighlights = reloadHighlights;
    m_form.Store().setApplyStep(SettingsStore::ApplyStep::Highlights, reloadHighlights);
    reloadHighlights();
    m_form.Services.DisplaySettingsChanged = [this](const DisplaySettings &display) {
        m_servers->Environment().Display = display;
        for (TservWin *server : m_servers->windows())
            server->SettingsChanged(display);
    };
    m_form.Services.QuitServer = [this](ChildWindow *window, const QString &reason) {
        for (TservWin *server : m_servers->windows()) {
            if (server == window)
                server->Close(reason.toUtf8());
        }
    };
    m_form.Services.StoreSession = [this] { storeSession(); };
    m_form.Services.RestoreSession = [this] { restoreSession(); };
}

void ServerConnections::setAudio(AudioDevice *audio)
{
    m_audio = audio;
    m_scripts->Host().SetAudio(audio);
    if (!audio)
        return;
    // Start-up has the device opened silently by the first sound (nothing at start waits for
    // the sound system); applied settings reopen it at once and say so.
    m_form.Services.OpenAudioDevice = [audio](int device) { audio->InitDeviceOnFirstSound(device); };
    m_form.Store().setApplyStep(SettingsStore::ApplyStep::Audio,
                                [this, audio] { audio->InitDevice(m_form.Settings().bass_device, true); });
    ConsoleInterpreter &console = m_form.Interpreter();
    console.addCommand(QStringLiteral("PLAYSTREAM"), [audio](const QString &arguments) {
        audio->PlayStream(arguments);
        // Handled here: typed in a server window, the line must not go on to the server as a
        // raw command (it would tell the server a local path).
        return CommandResult::Handled;
    });
    console.addCommand(QStringLiteral("FREESTREAMS"), [audio](const QString &) {
        audio->StopAllStreams();
        return CommandResult::Handled;
    });
}

server::SessionStore::Question ServerConnections::askUser()
{
    // Unset (headless): the answer is no.
    return [this](const QString &title, const QString &text) {
        return m_form.Prompts.AskYesNo && m_form.Prompts.AskYesNo(title, text);
    };
}

void ServerConnections::storeSession()
{
    IniFile ini(m_form.Store().iniPath());
    if (!server::SessionStore::Store(ini, m_form.Settings().sessionmanager, m_servers->sessionEntries(),
                                     askUser()))
        m_form.Console().WriteLine(u"[ERROR]: the session could not be stored: " + ini.errorString());
}

void ServerConnections::restoreSession()
{
    const IniFile ini(m_form.Store().iniPath());
    for (const QString &command :
         server::SessionStore::Restore(ini, m_form.Settings().sessionmanager, askUser()))
        m_form.ExecuteConsoleCommand(command);
}

// The servers of the server list, the favorites and the stored session count as used, and the
// channels of the favorites and the stored session on them.
server::ConnectionCommands::UsedServer ServerConnections::usedBefore(const QString &host, quint16 port) const
{
    server::ConnectionCommands::UsedServer used;
    for (const ServerEntry &entry : m_form.Store().openServerList().entries()) {
        if (entry.host.compare(host, Qt::CaseInsensitive) == 0 && entry.portNumber().toUInt() == port)
            used.server = true;
    }
    QStringList targets;
    const FavoritesList favorites = m_form.Favorites();
    for (int i = 0; i < favorites.size(); ++i)
        targets.append(favorites.at(i).target);
    targets.append(server::SessionStore::StoredEntries(IniFile(m_form.Store().iniPath())));
    for (const QString &target : targets) {
        const server::IrcUrl url = server::parseIrcUrl(QStringLiteral("irc://") + target);
        if (url.status != server::IrcUrl::Status::Ok || url.host.compare(host, Qt::CaseInsensitive) != 0 ||
            url.port != port)
            continue;
        used.server = true;
        for (const QString &channel : url.channels)
            used.channels.append(channel.toLower());
    }
    return used;
}

CurrentConversation ServerConnections::current() const
{
    CurrentConversation current;
    const WindowRegistry &windows = m_form.Windows();
    if (!m_currentServer || !windows.contains(m_currentServer))
        return current;
    auto *server = dynamic_cast<TservWin *>(m_currentServer);
    if (!server)
        return current;
    current.hasServer = true;
    current.host = server->IRC.Host;
    current.port = int(server->IRC.Port);
    current.ssl = server->UseSsl;
    if (m_currentChannel && windows.contains(m_currentChannel)) {
        if (auto *channel = dynamic_cast<Tchatwin *>(m_currentChannel))
            current.channel = QString::fromUtf8(channel->ChannelName);
    }
    return current;
}

} // namespace kivo
