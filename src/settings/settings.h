#pragma once

#include <QString>
#include <QStringView>

#include <span>
#include <variant>

namespace kivo {

// The main window's in-memory copy of Kivo.ini: every user preference, in file order.
//
// A field is named by its INI key. Where several sections use the same key (enable, enabled,
// Path, ...) and for the keys of the smaller sections, the field name is the section, an
// underscore and the key (IDENTD_enable, LOGGING_Server, proxy_port, ...). The four runtime
// fields (threadedScripts, rconUser, rconPassword, smoothScrolling) are never stored and take
// their defaults at every start. Texts are Unicode here; the file is UTF-8.
//
// Defaults are the member initializers, except dccpath and LOGGING_Path, which depend on the
// data folder: use defaultSettings(dataFolder).
struct settings
{
    // general
    QString fullname = QStringLiteral("John Doe");
    QString email = QStringLiteral("johndoe@example.com");
    QString nick = QStringLiteral("johndoe");
    QString altnick = QStringLiteral("john_doe");
    bool invisible = false;
    // DCC
    QString dccpath;
    int dccaccept = 0; // 0 ask, 1 always accept, 2 always deny
    int dccresume = 0; // 0 ask, 1 always resume, 2 never resume
    int dcc_port = 12000;
    QString dcc_remoteip;
    bool dcc_autodetectip = true;
    bool dcc_disabled = false;
    // general
    bool add_time_before_messages = false;
    bool add_time_before_servermessages = false;
    bool beep_on_msg = true;
    bool colored_lists = false;
    bool advancedscript = false;
    bool confirmadvanced = true;
    bool threadedScripts = false; // runtime
    bool parseutf8 = true;        // the system code page of Linux is UTF-8
    bool parseiso2022jp = false;
    bool profiling = true; // key enableprofiling: written, never read
    bool keepwindowstate = false;
    // IDENTD
    bool IDENTD_enable = true;
    QString IDENTD_username = QStringLiteral("default");
    QString IDENTD_OS = QStringLiteral("UNIX");
    // general
    QString colorscheme = QStringLiteral("Default Kivo Colors");
    // LOGGING
    bool LOGGING_Enable = false;
    QString LOGGING_Path;
    bool LOGGING_Channel = false;
    bool LOGGING_DCCChats = false;
    bool LOGGING_Server = false;
    bool LOGGING_Console = false;
    // IRCOPTIONS
    bool showjoinmsg = true;
    bool showpartmsg = true;
    bool showquitmsg = true;
    bool showmodemsg = true;
    bool showmiscmsg = true;
    bool autorejoin = false;
    bool leave_cw_open = false;
    bool dowho = false;
    bool domark = true;
    bool domarkhl = true;
    int sessionmanager = 0; // 0 disabled, 1 ask, 2 enabled
    // WIZARD
    bool WIZARD_executed = false;
    // general
    QString font = QStringLiteral("Lucida Console");
    int fontsize = 10;
    bool font_bold = false;
    bool font_italic = false;
    bool font_underline = false;
    // IRCOPTIONS
    int invitation = 0; // 0 ask, 1 always accept, 2 always deny
    // transparency
    int transparency_level = 0;
    bool transparency_enabled = false;
    // highlights
    bool highlights_enable = false;
    bool highlights_beep = false;
    bool highlights_balloon = false;
    bool highlights_balloonhide = false;
    // proxy
    bool proxy_enabled = false;
    int proxy_type = 0; // 0 SOCKS 4, 1 SOCKS 5, 2 HTTP
    QString proxy_host;
    int proxy_port = 1080;
    // smileys
    bool smileys_enabled = false;
    QString smileys_pack;
    // background
    QString background_image;
    int background_orientation = -1; // -1 none, 0 top left, 1 bottom left, 2 top right, 3 bottom right
    // general
    bool show_infopanel = true;
    bool show_toolbar = true;
    bool compacttoolbar = false;
    bool aerofx = false;
    // advanced: message templates
    QString _quitmsg = QStringLiteral("%nick% has quit IRC (%reason%)");
    QString _joinmsg = QStringLiteral("* %nick% has joined %channel%");
    QString _partmsg = QStringLiteral("* %nick% has left %channel% (%reason%)");
    QString _kickmsg = QStringLiteral("* %victim% has been kicked by %nick% (%reason%)");
    QString _killmsg = QStringLiteral("* %victim% has been killed by %nick% (%reason%)");
    QString _nickmsg = QStringLiteral("* %nick% is now known as %newnick%");
    QString _cmwnick = QStringLiteral("Channelmode for %channel% is %modes%, set by %nick% (%address%)");
    QString _cmnnick = QStringLiteral("Channelmode for %channel% is %modes%");
    QString _topicn = QStringLiteral("Topic set by %nick%");
    QString _topica = QStringLiteral("Topic set by %address%");
    QString _notopic = QStringLiteral("* No topic is set in this channel");
    QString _usrmode = QStringLiteral("* %nick% sets mode %modes%");
    QString _nickform = QStringLiteral("<%nick%>");
    QString _actform = QStringLiteral("> %nick%");
    bool _nickcomplete = false;
    QString _completeform = QStringLiteral("%nick%:%msg%");
    QString _timeform = QStringLiteral("[hh:mm]");
    // servers
    bool updateservers = true;
    bool silentupdate = false;
    // runtime
    QString rconUser;
    QString rconPassword;
    bool smoothScrolling = false;
    // audio
    int bass_device = 0;
    bool bass_unicode = true;
    bool audio_events = false;
    QString on_join;
    QString on_part;
    QString on_quit;
    QString on_connect;
    QString on_disconnect;
    QString on_voice;
    QString on_ops;
    QString on_devoice;
    QString on_deops;
    // general
    int leftdocksize = 225;
    int dccdocksize = 393;
    // local services and the proxy (beyond the file's original keys)
    int RCON_port = 23;                                // remote console port
    QString RCON_listen = QStringLiteral("127.0.0.1"); // remote console address (127.0.0.1: also ::1)
    int IDENTD_port = 113;                             // ident server port
    bool proxy_irc = false;                            // IRC connections through the proxy
    QString proxy_user;                                // SOCKS 5 and HTTP proxies that ask
    QString proxy_password;                            // stored protected, as server passwords
    // DCC sends keep several blocks in flight instead of one (off: the wire as every peer expects).
    bool dcc_fastsend = false;
    // Loop iterations and calls one script call may take before it is stopped as a runaway;
    // 0: no limit.
    int scriptsteplimit = 50'000'000;

    bool operator==(const settings &) const = default;
};

// The record with every default, the folder defaults under `dataFolder`.
settings defaultSettings(const QString &dataFolder);

// One field of the record as the file knows it.
struct SettingsField
{
    enum Storage {
        Stored,    // read by LoadSettings, written by SaveSettings
        Quoted,    // a message template: written enclosed in double quotes
        WriteOnly, // written, never read (enableprofiling)
        ReadOnly,  // read, written elsewhere (transparency)
        Runtime,   // never in the file
        Protected, // a password: written protected by the key of servers.key (SecretBox)
    };
    using Member = std::variant<QString settings::*, int settings::*, bool settings::*>;

    QStringView name;    // field name in the record
    QStringView section; // empty for runtime fields
    QStringView key;
    Member member;
    Storage storage;
};

// The 113 fields in record order.
std::span<const SettingsField> settingsFields();
// The field named `name` (record field name, letter case ignored), or nullptr.
const SettingsField *findSettingsField(QStringView name);

} // namespace kivo
