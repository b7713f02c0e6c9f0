#include "settings/tparabstract.h"

#include "base/inidocument.h"
#include "settings/settings.h"

namespace kivo {

void TParAbstract::registerOption(QStringView keyword, FieldRef field, Setter setter, int kind)
{
    for (Entry &entry : m_entries) {
        if (entry.keyword.isEmpty()) {
            entry.keyword = keyword.toString().toUpper();
            entry.field = field;
            entry.setter = std::move(setter);
            entry.kind = kind;
            return;
        }
    }
}

QStringList TParAbstract::keywords() const
{
    QStringList out;
    for (const Entry &entry : m_entries) {
        if (!entry.keyword.isEmpty())
            out.append(entry.keyword);
    }
    return out;
}

QString TParAbstract::list() const
{
    return keywords().join(u',');
}

const TParAbstract::Entry *TParAbstract::find(QStringView keyword) const
{
    if (keyword.isEmpty())
        return nullptr;
    const QString upper = keyword.toString().toUpper();
    for (const Entry &entry : m_entries) {
        if (entry.keyword == upper)
            return &entry;
    }
    return nullptr;
}

bool TParAbstract::exists(QStringView keyword) const
{
    return find(keyword) != nullptr;
}

QString TParAbstract::get(QStringView keyword) const
{
    const Entry *entry = find(keyword);
    if (!entry)
        return {};
    if ((entry->kind & Boolean) && std::holds_alternative<bool *>(entry->field))
        return *std::get<bool *>(entry->field) ? QStringLiteral("ON") : QStringLiteral("OFF");
    if ((entry->kind & Integer) && std::holds_alternative<int *>(entry->field))
        return QString::number(*std::get<int *>(entry->field));
    if ((entry->kind & Text) && std::holds_alternative<QString *>(entry->field))
        return *std::get<QString *>(entry->field);
    if (entry->kind & Procedure)
        return QStringLiteral("INVALID");
    return {};
}

TParAbstract::SetResult TParAbstract::set(QStringView keyword, const QString &value)
{
    const Entry *entry = find(keyword);
    if (!entry)
        return SetResult::UnknownKeyword;
    if (entry->kind & Procedure) {
        if (entry->setter)
            entry->setter(value);
        return SetResult::Done;
    }
    if ((entry->kind & Boolean) && std::holds_alternative<bool *>(entry->field)) {
        *std::get<bool *>(entry->field) = value.toUpper() == u"ON";
    } else if ((entry->kind & Integer) && std::holds_alternative<int *>(entry->field)) {
        const std::optional<int> number = IniDocument::parseInteger(value);
        if (!number)
            return SetResult::NotANumber;
        *std::get<int *>(entry->field) = *number;
    } else if ((entry->kind & Text) && std::holds_alternative<QString *>(entry->field)) {
        *std::get<QString *>(entry->field) = value;
    }
    return SetResult::Done;
}

namespace {

// ON, OFF and QUERY (any letter case) set the field to the given numbers; other words leave it.
TParAbstract::Setter threeWay(int *field, int on, int off, int query)
{
    return [field, on, off, query](const QString &value) {
        const QString word = value.trimmed().toUpper();
        if (word == u"ON")
            *field = on;
        else if (word == u"OFF")
            *field = off;
        else if (word == u"QUERY")
            *field = query;
    };
}

} // namespace

void registerSettingsOptions(TParAbstract &t, settings &s)
{
    constexpr int b = TParAbstract::Boolean;
    constexpr int i = TParAbstract::Integer;
    constexpr int x = TParAbstract::Text;
    auto reg = [&t](QStringView keyword, TParAbstract::FieldRef field, int kind) {
        t.registerOption(keyword, field, nullptr, kind);
    };
    auto proc = [&t](QStringView keyword, int *field, int on, int off, int query) {
        t.registerOption(keyword, field, threeWay(field, on, off, query),
                         TParAbstract::Procedure | TParAbstract::Integer);
    };

    reg(u"FULLNAME", &s.fullname, x);
    reg(u"EMAIL", &s.email, x);
    reg(u"NICKANAME", &s.nick, x);
    reg(u"ALTNICKNAME", &s.altnick, x);
    reg(u"INVISIBLE", &s.invisible, b);
    reg(u"UPDATESERVERS", &s.updateservers, b);
    reg(u"SILENTUPDATE", &s.silentupdate, b);
    reg(u"SMILEY", &s.smileys_enabled, b);
    reg(u"SMILEYPACK", &s.smileys_pack, x);
    reg(u"TMSG", &s.add_time_before_messages, b);
    reg(u"TSMSG", &s.add_time_before_servermessages, b);
    reg(u"BEEP", &s.beep_on_msg, b);
    reg(u"ADVANCEDSCRIPT", &s.advancedscript, b);
    reg(u"CONFIRMADVANCED", &s.confirmadvanced, b);
    reg(u"UTF8", &s.parseutf8, b);
    reg(u"ISO2022JP", &s.parseiso2022jp, b);
    reg(u"NONVOLATILECHATS", &s.keepwindowstate, b);
    reg(u"SHOWPANEL", &s.show_infopanel, b);
    reg(u"SHOWTOOLBAR", &s.show_toolbar, b);
    reg(u"AERO", &s.aerofx, b);
    reg(u"IDENT", &s.IDENTD_enable, b);
    reg(u"IDENTNAME", &s.IDENTD_username, x);
    reg(u"IDENTOS", &s.IDENTD_OS, x);
    reg(u"SHOWJOIN", &s.showjoinmsg, b);
    reg(u"SHOWPART", &s.showpartmsg, b);
    reg(u"SHOWQUIT", &s.showquitmsg, b);
    reg(u"SHOWMODE", &s.showmodemsg, b);
    reg(u"SHOWMISC", &s.showmiscmsg, b);
    reg(u"AUTOREJOIN", &s.autorejoin, b);
    reg(u"LEAVEOPEN", &s.leave_cw_open, b);
    reg(u"PERFORMWHO", &s.dowho, b);
    reg(u"MARKLASTLINE", &s.domark, b);
    reg(u"MARKLASTLINEHL", &s.domarkhl, b);
    proc(u"INVITE", &s.invitation, 1, 2, 0);
    proc(u"SESSION", &s.sessionmanager, 2, 0, 1);
    reg(u"DCCPATH", &s.dccpath, x);
    proc(u"ACCEPTDCC", &s.dccaccept, 1, 2, 0);
    proc(u"RESUMEDCC", &s.dccresume, 1, 2, 0);
    reg(u"AUTOIP", &s.dcc_autodetectip, b);
    reg(u"USEIP", &s.dcc_remoteip, x);
    reg(u"DCCPORT", &s.dcc_port, i);
    reg(u"DISABLEDCC", &s.dcc_disabled, b);
    reg(u"LOGENABLE", &s.LOGGING_Enable, b);
    reg(u"LOGSERVER", &s.LOGGING_Server, b);
    reg(u"LOGCHANNEL", &s.LOGGING_Channel, b);
    reg(u"LOGCONSOLE", &s.LOGGING_Console, b);
    reg(u"LOGDCCCHAT", &s.LOGGING_DCCChats, b);
    reg(u"ENABLEHIGHLIGHT", &s.highlights_enable, b);
    reg(u"BEEPHIGHLIGHT", &s.highlights_beep, b);
    reg(u"TRAYBALLOONHL", &s.highlights_balloon, b);
    reg(u"TRAYBALLOONHIDE", &s.highlights_balloonhide, b);
    reg(u"FONTFACE", &s.font, x);
    reg(u"FONTSIZE", &s.fontsize, i);
    reg(u"FONTBOLD", &s.font_bold, b);
    reg(u"FONTITALIC", &s.font_italic, b);
    reg(u"FONTUNDERLINE", &s.font_underline, b);
    reg(u"TRANSENABLE", &s.transparency_enabled, b);
    reg(u"TRANSLEVEL", &s.transparency_level, i);
    reg(u"COLORSCHEME", &s.colorscheme, x);
    reg(u"NICKFORMAT", &s._nickform, x);
    reg(u"ACTIONFORMAT", &s._actform, x);
    reg(u"COMPLETEFORMAT", &s._completeform, x);
    reg(u"NICKCOMPLETE", &s._nickcomplete, b);
    reg(u"TIMEFORMAT", &s._timeform, x);
    reg(u"USESMOOTHSCROLLING", &s.smoothScrolling, b);
    reg(u"AUDIODEVICE", &s.bass_device, i);
    reg(u"AUDIOUNICODEFILENAME", &s.bass_unicode, b);
    reg(u"AUDIOEVENTS", &s.audio_events, b);
    reg(u"AUD_EVENT_JOIN", &s.on_join, x);
    reg(u"AUD_EVENT_PART", &s.on_part, x);
    reg(u"AUD_EVENT_QUIT", &s.on_quit, x);
    reg(u"AUD_EVENT_CONNECT", &s.on_connect, x);
    reg(u"AUD_EVENT_DISCONNECT", &s.on_disconnect, x);
    reg(u"AUD_EVENT_VOICE", &s.on_voice, x);
    reg(u"AUD_EVENT_OPS", &s.on_ops, x);
    reg(u"AUD_EVENT_DEVOICE", &s.on_devoice, x);
    reg(u"AUD_EVENT_DEOPS", &s.on_deops, x);
    reg(u"SCRIPTSTEPS", &s.scriptsteplimit, i);
}

} // namespace kivo
