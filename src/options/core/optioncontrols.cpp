#include "options/core/optioncontrols.h"
#include "settings/settings.h"

#include <array>
#include <functional>
#include <iterator>
#include <vector>

namespace kivo {
namespace {

using P = OptionPage;
using C = OptionControl;
using s = settings;

// The rows must stand in the order of OptionPage, because optionPage() uses the enum value as the
// index: P::Firewall is 3 and finds the fourth row. A new page needs an enum value, a higher
// optionPageCount and a row at the matching place; with too few rows the rest would be empty and
// still compile.
const std::array<OptionPageInfo, optionPageCount> kPages = {{
    {P::Connect, u"&Connect", u""},
    {P::Identd, u"I&dentd", u""},
    {P::Servers, u"&Servers", u""},
    {P::Firewall, u"&Firewall", u""},
    {P::Toys, u"&Toys", u""},
    {P::Options, u"&Options", u""},
    {P::Irc, u"&IRC", u""},
    {P::Highlight, u"&Highlight", u""},
    {P::Dcc, u"&DCC", u""},
    {P::Logging, u"Lo&gging", u""},
    {P::Messages, u"&Messages",
     u"Usage: %nick% = The one who does what, %channel% = channelname, %reason% = specified reason by "
     u"user, %victim% = the one who has an action put on, %newnick% = the new nick (nickchange), "
     u"%modes% = channel/usermodes"},
    {P::Formatting, u"&Formatting",
     u"HH = HOUR (double digit), H = single digit when possible, MM = MINUTE, SS = SECOND, YY/YYYY = "
     u"YEAR, MMM/MMMM = MONTH, DD =  DAY"},
    {P::AutoComplete, u"&AutoComplete", u""},
    {P::Audio, u"&Audio", u""},
}};

// The last column is the parent's position in this same array, so inserting or moving a row means
// renumbering the parents behind it. Messages has parent 6, the Advanced row, which in turn has
// parent 5, the Options row. Each parent stands before its children, so the tree can be built in
// one pass.
const std::array<OptionNode, 15> kNodes = {{
    {u"Connect", P::Connect, u"Connect", -1},
    {u"Identd", P::Identd, u"Connect - Ident", 0},
    {u"Servers", P::Servers, u"Servers", -1},
    {u"Firewall", P::Firewall, u"Firewall", -1},
    {u"Toys", P::Toys, u"Toys", -1},
    {u"Options", P::Options, u"Options", -1},
    {u"Advanced", P::Options, u"Options - Advanced", 5},
    {u"IRC", P::Irc, u"Options - IRC", 5},
    {u"Highlight", P::Highlight, u"Options - Highlighting", 5},
    {u"DCC", P::Dcc, u"Options - DCC", 5},
    {u"Logging", P::Logging, u"Logging", -1},
    {u"Messages", P::Messages, u"Options - Advanced - Messages", 6},
    {u"Formatting", P::Formatting, u"Options - Advanced - Formatting", 6},
    {u"AutoComplete", P::AutoComplete, u"Options - Advanced - Autocomplete", 6},
    {u"Audio", P::Audio, u"Audio (BASS)", -1},
}};

// Suggestions for an editable drop-down: the field holds the text itself, so the order here has no
// stored meaning.
const QStringView kOs[] = {u"WIN32", u"UNIX", u"LINUX", u"FREEBSD", u"BSD", u"MACOS"};
// For a Choice control the settings field holds the index into its list, so reordering or
// inserting entries changes what stored values mean. A proxy_type of 1 is the SOCKS 5 entry.
const QStringView kFirewallTypes[] = {u"SOCKS 4 Firewall", u"SOCKS 5 Firewall", u"HTTP Proxy"};
// Shared by the invitation and dccaccept controls, so a change here reaches both.
const QStringView kAskAcceptDeny[] = {u"Query user (default)", u"Always accept", u"Always deny"};
const QStringView kResume[] = {u"Query user (default)", u"Always resume", u"Never resume"};
const QStringView kSessions[] = {u"Disabled", u"Query User", u"Enabled"};

const C kControls[] = {
    // Connect
    {P::Connect, u"&Full name:", C::Text, &s::fullname},
    {P::Connect, u"E&mail Address:", C::Text, &s::email},
    {P::Connect, u"&Nickname:", C::Text, &s::nick},
    {P::Connect, u"Al&ternative:", C::Text, &s::altnick},
    {P::Connect, u"&Invisible mode", C::Check, &s::invisible},
    // Identd
    {P::Identd, u"Enable Kivo x86-32's internal ident deamon (some IRC servers requires this)", C::Check,
     &s::IDENTD_enable},
    {P::Identd, u"Username:", C::Text, &s::IDENTD_username},
    {P::Identd, u"System OS (Default UNIX)", C::EditableChoice, &s::IDENTD_OS, kOs},
    {P::Identd, u"Ident port (113; others need a redirect):", C::Port, &s::IDENTD_port},
    // The remote console ("/RCON ENABLE") is a local service like the ident server.
    {P::Identd, u"Remote console port (/RCON):", C::Port, &s::RCON_port},
    {P::Identd, u"Remote console address (127.0.0.1: this computer only):", C::Text, &s::RCON_listen},
    // Servers (the list itself is the server page's own)
    {P::Servers, u"&Keep servers up-to-date", C::Check, &s::updateservers},
    {P::Servers, u"Do this silently", C::Check, &s::silentupdate, {}, {}, u"updateservers"},
    // Firewall
    {P::Firewall, u"&Enable firewall support", C::Check, &s::proxy_enabled, {}, {}, {}, true},
    {P::Firewall, u"Firewall type:", C::Choice, &s::proxy_type, kFirewallTypes},
    {P::Firewall, u"Hostname:", C::Text, &s::proxy_host},
    {P::Firewall, u"Port:", C::Port, &s::proxy_port},
    {P::Firewall, u"Connect to IRC servers through this proxy", C::Check, &s::proxy_irc},
    {P::Firewall, u"Proxy user name (SOCKS 5, HTTP):", C::Text, &s::proxy_user},
    {P::Firewall, u"Proxy password:", C::Text, &s::proxy_password, {}, {}, {}, false, true},
    // Toys
    {P::Toys, u"&Enable smiley support", C::Check, &s::smileys_enabled},
    {P::Toys, u"Select smiley-pack:", C::SmileyPack, &s::smileys_pack},
    // Options
    {P::Options, u"Add time before messages.", C::Check, &s::add_time_before_messages},
    {P::Options, u"Add time before server messages (applies in Server Windows)", C::Check,
     &s::add_time_before_servermessages},
    {P::Options, u"Beep when a message is received while minimized", C::Check, &s::beep_on_msg},
    {P::Options, u"Apply IRC colortables with channel listings", C::Check, &s::colored_lists},
    {P::Options, u"Enable Advanced Scripting Functions", C::Check, &s::advancedscript},
    {P::Options,
     u"Confirm object conversions by user",
     C::Check,
     &s::confirmadvanced,
     {},
     {},
     u"advancedscript"},
    {P::Options, u"Enable UTF8 character mapping", C::Check, &s::parseutf8},
    {P::Options, u"Enable ISO2022_JP decoding.", C::Check, &s::parseiso2022jp, {}, {}, u"parseutf8"},
    {P::Options, u"Remember data in Chat-windows after closing them. ", C::Check, &s::keepwindowstate},
    {P::Options, u"Show info panel on bottom (highlights, notices, dcc, urls)", C::Check, &s::show_infopanel},
    {P::Options, u"Show toolbar (quick options)", C::Check, &s::show_toolbar},
    {P::Options, u"Compact version (no caption, single bar)", C::Check, &s::compacttoolbar},
    {P::Options, u"Render dialogs using Vista Aero", C::Check, &s::aerofx},
    // IRC
    {P::Irc, u"Show &Join Messages", C::Check, &s::showjoinmsg},
    {P::Irc, u"Show &Part Messages", C::Check, &s::showpartmsg},
    {P::Irc, u"Show &Quit Messages", C::Check, &s::showquitmsg},
    {P::Irc, u"Show &Mode Messages", C::Check, &s::showmodemsg},
    {P::Irc, u"Show Mi&scellaneous Messages", C::Check, &s::showmiscmsg},
    {P::Irc, u"Auto-rejoin on kick", C::Check, &s::autorejoin},
    {P::Irc, u"Leave windows open on disconnect", C::Check, &s::leave_cw_open},
    {P::Irc, u"Perform WHO for full nickinfo", C::Check, &s::dowho},
    {P::Irc, u"Mark your last line", C::Check, &s::domark},
    {P::Irc, u"Mark the last highlight", C::Check, &s::domarkhl},
    {P::Irc, u"Invitation behaivor:", C::Choice, &s::invitation, kAskAcceptDeny},
    {P::Irc, u"Kivo Session Support:", C::Choice, &s::sessionmanager, kSessions},
    // Highlight (the rule list is the highlight page's own)
    {P::Highlight, u"Enable Kivo highlighting engine.", C::Check, &s::highlights_enable},
    {P::Highlight, u"Also 'beep' when a highlight event occur.", C::Check, &s::highlights_beep},
    {P::Highlight, u"Show highlights in tray (balloontips)", C::Check, &s::highlights_balloon},
    {P::Highlight,
     u"Hide Kivo in tray when minimized.",
     C::Check,
     &s::highlights_balloonhide,
     {},
     {},
     u"highlights_balloon"},
    // DCC
    {P::Dcc, u"Path for downloads:", C::Folder, &s::dccpath, {}, u"Select a folder for DCC"},
    {P::Dcc, u"Accept DCC Transfers:", C::Choice, &s::dccaccept, kAskAcceptDeny},
    {P::Dcc, u"Resume DCC Transfers:", C::Choice, &s::dccresume, kResume},
    {P::Dcc, u"&Autodetect Remote IP or use:", C::Check, &s::dcc_autodetectip},
    {P::Dcc, u"", C::Text, &s::dcc_remoteip},
    {P::Dcc, u"Port for DCC:", C::Port, &s::dcc_port},
    {P::Dcc, u"Disable DCC services permanently.", C::Check, &s::dcc_disabled},
    {P::Dcc, u"Fast send (several blocks in flight while acknowledgements arrive)", C::Check,
     &s::dcc_fastsend},
    // Logging
    {P::Logging, u"Path for logs:", C::Folder, &s::LOGGING_Path, {}, u"Select a folder for log"},
    {P::Logging, u"Log server messages", C::Check, &s::LOGGING_Server},
    {P::Logging, u"Log Channel/Query messages", C::Check, &s::LOGGING_Channel},
    {P::Logging, u"Log Console messages", C::Check, &s::LOGGING_Console},
    {P::Logging, u"Log DCC chats", C::Check, &s::LOGGING_DCCChats},
    {P::Logging, u"Enable logging of messages.", C::Check, &s::LOGGING_Enable},
    // Messages
    {P::Messages, u"Quit", C::Template, &s::_quitmsg},
    {P::Messages, u"Join", C::Template, &s::_joinmsg},
    {P::Messages, u"Part", C::Template, &s::_partmsg},
    {P::Messages, u"Kick", C::Template, &s::_kickmsg},
    {P::Messages, u"Kill", C::Template, &s::_killmsg},
    {P::Messages, u"Nick", C::Template, &s::_nickmsg},
    {P::Messages, u"Channelmode with Nick", C::Template, &s::_cmwnick},
    {P::Messages, u"Channelmode no Nick", C::Template, &s::_cmnnick},
    {P::Messages, u"Topic Nick", C::Template, &s::_topicn},
    {P::Messages, u"Topic Address", C::Template, &s::_topica},
    {P::Messages, u"No Topic", C::Template, &s::_notopic},
    {P::Messages, u"UserMode", C::Template, &s::_usrmode},
    // Formatting
    {P::Formatting, u"Nick format:", C::Text, &s::_nickform},
    {P::Formatting, u"Action format:", C::Text, &s::_actform},
    {P::Formatting, u"Time format:", C::Text, &s::_timeform},
    // AutoComplete
    {P::AutoComplete, u"Use nick completion", C::Check, &s::_nickcomplete},
    {P::AutoComplete, u"Complete format:", C::Text, &s::_completeform},
    // Audio
    {P::Audio, u"Select the default audio device", C::Device, &s::bass_device},
    {P::Audio, u"Enable unicode filename support (required for non-latin filenames)", C::Check,
     &s::bass_unicode},
    {P::Audio, u"Enable audio events", C::Check, &s::audio_events},
    {P::Audio, u"Join:", C::SoundFile, &s::on_join},
    {P::Audio, u"Part:", C::SoundFile, &s::on_part},
    {P::Audio, u"Quit:", C::SoundFile, &s::on_quit},
    {P::Audio, u"Connect:", C::SoundFile, &s::on_connect},
    {P::Audio, u"Disconnect:", C::SoundFile, &s::on_disconnect},
    {P::Audio, u"Voice:", C::SoundFile, &s::on_voice},
    {P::Audio, u"Ops:", C::SoundFile, &s::on_ops},
    {P::Audio, u"DeVoice:", C::SoundFile, &s::on_devoice},
    {P::Audio, u"DeOps:", C::SoundFile, &s::on_deops},
};

} // namespace

// The array has static storage, so a caller may keep the span.
std::span<const OptionPageInfo> optionPages()
{
    return kPages;
}

// The enum value is the index and is not range-checked, so page must be a real enumerator.
const OptionPageInfo &optionPage(OptionPage page)
{
    return kPages[size_t(page)];
}

std::span<const OptionNode> optionNodes()
{
    return kNodes;
}

std::span<const OptionControl> optionControls()
{
    return kControls;
}

// A table row is recognised by its address, so a copied OptionControl goes through the field
// search at the end instead. A member that no settings field has gives an empty view.
QStringView OptionControl::name() const
{
    // The rows of the table know their names from a list made once; a control made elsewhere
    // looks its field up.
    static const std::vector<QStringView> names = [] {
        // The fields are searched directly rather than through control.name(), which would enter
        // this static's initialization again while it is still running; that is undefined
        // behaviour.
        std::vector<QStringView> list;
        for (const OptionControl &control : kControls) {
            QStringView found;
            for (const SettingsField &field : settingsFields()) {
                // Comparing the variants compares the held type as well as the pointer, so an int
                // field cannot match a bool one.
                if (field.member == control.member)
                    found = field.name;
            }
            // A row without a matching field still adds its empty name, which keeps the positions
            // in the list equal to those in kControls.
            list.push_back(found);
        }
        return list;
    }();
    const auto *first = std::begin(kControls);
    // The control may lie outside kControls, and the built-in < on pointers into unrelated objects
    // has no specified result; std::less gives a total order.
    const std::less<const OptionControl *> before;
    if (!before(this, first) && before(this, std::end(kControls)))
        return names[size_t(this - first)];
    for (const SettingsField &field : settingsFields()) {
        if (field.member == member)
            return field.name;
    }
    return {};
}

// Expects a settings field name, not a caption, and returns the first match: "updateservers" gives
// 8. OptionsModel uses it to find the check box named in enabledBy.
int optionControlIndex(QStringView name)
{
    const auto controls = optionControls();
    for (size_t i = 0; i < controls.size(); ++i) {
        // These are the table's own rows, so after the first call name() only reads its cached
        // list.
        if (controls[i].name().compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

} // namespace kivo
