#include "settings/settings.h"

#include <array>

namespace kivo {
namespace {

const std::array<SettingsField, 113> kFields = {{
    {u"fullname", u"general", u"fullname", &settings::fullname, SettingsField::Stored},
    {u"email", u"general", u"email", &settings::email, SettingsField::Stored},
    {u"nick", u"general", u"nick", &settings::nick, SettingsField::Stored},
    {u"altnick", u"general", u"altnick", &settings::altnick, SettingsField::Stored},
    {u"invisible", u"general", u"invisible", &settings::invisible, SettingsField::Stored},
    {u"dccpath", u"DCC", u"dccpath", &settings::dccpath, SettingsField::Stored},
    {u"dccaccept", u"DCC", u"dccaccept", &settings::dccaccept, SettingsField::Stored},
    {u"dccresume", u"DCC", u"dccresume", &settings::dccresume, SettingsField::Stored},
    {u"dcc_port", u"DCC", u"dcc_port", &settings::dcc_port, SettingsField::Stored},
    {u"dcc_remoteip", u"DCC", u"dcc_remoteip", &settings::dcc_remoteip, SettingsField::Stored},
    {u"dcc_autodetectip", u"DCC", u"dcc_autodetectip", &settings::dcc_autodetectip, SettingsField::Stored},
    {u"dcc_disabled", u"DCC", u"dcc_disabled", &settings::dcc_disabled, SettingsField::Stored},
    {u"add_time_before_messages", u"general", u"add_time_before_messages",
     &settings::add_time_before_messages, SettingsField::Stored},
    {u"add_time_before_servermessages", u"general", u"add_time_before_servermessages",
     &settings::add_time_before_servermessages, SettingsField::Stored},
    {u"beep_on_msg", u"general", u"beep_on_msg", &settings::beep_on_msg, SettingsField::Stored},
    {u"colored_lists", u"general", u"colored_lists", &settings::colored_lists, SettingsField::Stored},
    {u"advancedscript", u"general", u"advancedscript", &settings::advancedscript, SettingsField::Stored},
    {u"confirmadvanced", u"general", u"confirmadvanced", &settings::confirmadvanced, SettingsField::Stored},
    {u"threadedScripts", u"", u"threadedScripts", &settings::threadedScripts, SettingsField::Runtime},
    {u"parseutf8", u"general", u"parseutf8", &settings::parseutf8, SettingsField::Stored},
    {u"parseiso2022jp", u"general", u"parseiso2022jp", &settings::parseiso2022jp, SettingsField::Stored},
    {u"profiling", u"general", u"enableprofiling", &settings::profiling, SettingsField::WriteOnly},
    {u"keepwindowstate", u"general", u"keepwindowstate", &settings::keepwindowstate, SettingsField::Stored},
    {u"IDENTD_enable", u"IDENTD", u"enable", &settings::IDENTD_enable, SettingsField::Stored},
    {u"IDENTD_username", u"IDENTD", u"username", &settings::IDENTD_username, SettingsField::Stored},
    {u"IDENTD_OS", u"IDENTD", u"OS", &settings::IDENTD_OS, SettingsField::Stored},
    {u"colorscheme", u"general", u"colorscheme", &settings::colorscheme, SettingsField::Stored},
    {u"LOGGING_Enable", u"LOGGING", u"Enable", &settings::LOGGING_Enable, SettingsField::Stored},
    {u"LOGGING_Path", u"LOGGING", u"Path", &settings::LOGGING_Path, SettingsField::Stored},
    {u"LOGGING_Channel", u"LOGGING", u"Channel", &settings::LOGGING_Channel, SettingsField::Stored},
    {u"LOGGING_DCCChats", u"LOGGING", u"DCCChats", &settings::LOGGING_DCCChats, SettingsField::Stored},
    {u"LOGGING_Server", u"LOGGING", u"Server", &settings::LOGGING_Server, SettingsField::Stored},
    {u"LOGGING_Console", u"LOGGING", u"Console", &settings::LOGGING_Console, SettingsField::Stored},
    {u"showjoinmsg", u"IRCOPTIONS", u"showjoinmsg", &settings::showjoinmsg, SettingsField::Stored},
    {u"showpartmsg", u"IRCOPTIONS", u"showpartmsg", &settings::showpartmsg, SettingsField::Stored},
    {u"showquitmsg", u"IRCOPTIONS", u"showquitmsg", &settings::showquitmsg, SettingsField::Stored},
    {u"showmodemsg", u"IRCOPTIONS", u"showmodemsg", &settings::showmodemsg, SettingsField::Stored},
    {u"showmiscmsg", u"IRCOPTIONS", u"showmiscmsg", &settings::showmiscmsg, SettingsField::Stored},
    {u"autorejoin", u"IRCOPTIONS", u"autorejoin", &settings::autorejoin, SettingsField::Stored},
    {u"leave_cw_open", u"IRCOPTIONS", u"leave_cw_open", &settings::leave_cw_open, SettingsField::Stored},
    {u"dowho", u"IRCOPTIONS", u"dowho", &settings::dowho, SettingsField::Stored},
    {u"domark", u"IRCOPTIONS", u"domark", &settings::domark, SettingsField::Stored},
    {u"domarkhl", u"IRCOPTIONS", u"domarkhl", &settings::domarkhl, SettingsField::Stored},
    {u"sessionmanager", u"IRCOPTIONS", u"sessionmanager", &settings::sessionmanager, SettingsField::Stored},
    {u"WIZARD_executed", u"WIZARD", u"executed", &settings::WIZARD_executed, SettingsField::Stored},
    {u"font", u"general", u"font", &settings::font, SettingsField::Stored},
    {u"fontsize", u"general", u"fontsize", &settings::fontsize, SettingsField::Stored},
    {u"font_bold", u"general", u"font_bold", &settings::font_bold, SettingsField::Stored},
    {u"font_italic", u"general", u"font_italic", &settings::font_italic, SettingsField::Stored},
    {u"font_underline", u"general", u"font_underline", &settings::font_underline, SettingsField::Stored},
    {u"invitation", u"IRCOPTIONS", u"invitation", &settings::invitation, SettingsField::Stored},
    {u"transparency_level", u"transparency", u"level", &settings::transparency_level,
     SettingsField::ReadOnly},
    {u"transparency_enabled", u"transparency", u"enabled", &settings::transparency_enabled,
     SettingsField::ReadOnly},
    {u"highlights_enable", u"highlights", u"enable", &settings::highlights_enable, SettingsField::Stored},
    {u"highlights_beep", u"highlights", u"beep", &settings::highlights_beep, SettingsField::Stored},
    {u"highlights_balloon", u"highlights", u"balloon", &settings::highlights_balloon, SettingsField::Stored},
    {u"highlights_balloonhide", u"highlights", u"balloonhide", &settings::highlights_balloonhide,
     SettingsField::Stored},
    {u"proxy_enabled", u"proxy", u"enabled", &settings::proxy_enabled, SettingsField::Stored},
    {u"proxy_type", u"proxy", u"type", &settings::proxy_type, SettingsField::Stored},
    {u"proxy_host", u"proxy", u"host", &settings::proxy_host, SettingsField::Stored},
    {u"proxy_port", u"proxy", u"port", &settings::proxy_port, SettingsField::Stored},
    {u"smileys_enabled", u"smileys", u"enabled", &settings::smileys_enabled, SettingsField::Stored},
    {u"smileys_pack", u"smileys", u"pack", &settings::smileys_pack, SettingsField::Stored},
    {u"background_image", u"background", u"image", &settings::background_image, SettingsField::Stored},
    {u"background_orientation", u"background", u"orientation", &settings::background_orientation,
     SettingsField::Stored},
    {u"show_infopanel", u"general", u"show_infopanel", &settings::show_infopanel, SettingsField::Stored},
    {u"show_toolbar", u"general", u"show_toolbar", &settings::show_toolbar, SettingsField::Stored},
    {u"compacttoolbar", u"general", u"compacttoolbar", &settings::compacttoolbar, SettingsField::Stored},
    {u"aerofx", u"general", u"aerofx", &settings::aerofx, SettingsField::Stored},
    {u"_quitmsg", u"advanced", u"_quitmsg", &settings::_quitmsg, SettingsField::Quoted},
    {u"_joinmsg", u"advanced", u"_joinmsg", &settings::_joinmsg, SettingsField::Quoted},
    {u"_partmsg", u"advanced", u"_partmsg", &settings::_partmsg, SettingsField::Quoted},
    {u"_kickmsg", u"advanced", u"_kickmsg", &settings::_kickmsg, SettingsField::Quoted},
    {u"_killmsg", u"advanced", u"_killmsg", &settings::_killmsg, SettingsField::Quoted},
    {u"_nickmsg", u"advanced", u"_nickmsg", &settings::_nickmsg, SettingsField::Quoted},
    {u"_cmwnick", u"advanced", u"_cmwnick", &settings::_cmwnick, SettingsField::Quoted},
    {u"_cmnnick", u"advanced", u"_cmnnick", &settings::_cmnnick, SettingsField::Quoted},
    {u"_topicn", u"advanced", u"_topicn", &settings::_topicn, SettingsField::Quoted},
    {u"_topica", u"advanced", u"_topica", &settings::_topica, SettingsField::Quoted},
    {u"_notopic", u"advanced", u"_notopic", &settings::_notopic, SettingsField::Quoted},
    {u"_usrmode", u"advanced", u"_usrmode", &settings::_usrmode, SettingsField::Quoted},
    {u"_nickform", u"advanced", u"_nickform", &settings::_nickform, SettingsField::Quoted},
    {u"_actform", u"advanced", u"_actform", &settings::_actform, SettingsField::Quoted},
    {u"_nickcomplete", u"advanced", u"_nickcomplete", &settings::_nickcomplete, SettingsField::Stored},
    {u"_completeform", u"advanced", u"_completeform", &settings::_completeform, SettingsField::Quoted},
    {u"_timeform", u"advanced", u"_timeform", &settings::_timeform, SettingsField::Stored},
    {u"updateservers", u"servers", u"updateservers", &settings::updateservers, SettingsField::Stored},
    {u"silentupdate", u"servers", u"silentupdate", &settings::silentupdate, SettingsField::Stored},
    {u"rconUser", u"", u"rconUser", &settings::rconUser, SettingsField::Runtime},
    {u"rconPassword", u"", u"rconPassword", &settings::rconPassword, SettingsField::Runtime},
    {u"smoothScrolling", u"", u"smoothScrolling", &settings::smoothScrolling, SettingsField::Runtime},
    {u"bass_device", u"audio", u"bass_device", &settings::bass_device, SettingsField::Stored},
    {u"bass_unicode", u"audio", u"bass_unicode", &settings::bass_unicode, SettingsField::Stored},
    {u"audio_events", u"audio", u"events", &settings::audio_events, SettingsField::Stored},
    {u"on_join", u"audio", u"on_join", &settings::on_join, SettingsField::Stored},
    {u"on_part", u"audio", u"on_part", &settings::on_part, SettingsField::Stored},
    {u"on_quit", u"audio", u"on_quit", &settings::on_quit, SettingsField::Stored},
    {u"on_connect", u"audio", u"on_connect", &settings::on_connect, SettingsField::Stored},
    {u"on_disconnect", u"audio", u"on_disconnect", &settings::on_disconnect, SettingsField::Stored},
    {u"on_voice", u"audio", u"on_voice", &settings::on_voice, SettingsField::Stored},
    {u"on_ops", u"audio", u"on_ops", &settings::on_ops, SettingsField::Stored},
    {u"on_devoice", u"audio", u"on_devoice", &settings::on_devoice, SettingsField::Stored},
    {u"on_deops", u"audio", u"on_deops", &settings::on_deops, SettingsField::Stored},
    {u"leftdocksize", u"general", u"leftdocksize", &settings::leftdocksize, SettingsField::Stored},
    {u"dccdocksize", u"general", u"dccdocksize", &settings::dccdocksize, SettingsField::Stored},
    {u"RCON_port", u"RCON", u"port", &settings::RCON_port, SettingsField::Stored},
    {u"RCON_listen", u"RCON", u"listen", &settings::RCON_listen, SettingsField::Stored},
    {u"IDENTD_port", u"IDENTD", u"port", &settings::IDENTD_port, SettingsField::Stored},
    {u"proxy_irc", u"proxy", u"irc", &settings::proxy_irc, SettingsField::Stored},
    {u"proxy_user", u"proxy", u"user", &settings::proxy_user, SettingsField::Stored},
    {u"proxy_password", u"proxy", u"password", &settings::proxy_password, SettingsField::Protected},
    {u"dcc_fastsend", u"DCC", u"dcc_fastsend", &settings::dcc_fastsend, SettingsField::Stored},
    {u"scriptsteplimit", u"general", u"scriptsteplimit", &settings::scriptsteplimit, SettingsField::Stored},
}};

} // namespace

settings defaultSettings(const QString &dataFolder)
{
    settings s;
    s.dccpath = dataFolder + u"/downloads";
    s.LOGGING_Path = dataFolder + u"/logfiles";
    return s;
}

std::span<const SettingsField> settingsFields()
{
    return kFields;
}

const SettingsField *findSettingsField(QStringView name)
{
    for (const SettingsField &field : kFields) {
        if (field.name.compare(name, Qt::CaseInsensitive) == 0)
            return &field;
    }
    return nullptr;
}

} // namespace kivo
