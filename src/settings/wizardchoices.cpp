#include "settings/wizardchoices.h"

#include "settings/settings.h"
#include "settings/settingsstore.h"

namespace kivo {

namespace {

struct RequiredField
{
    WizardField field;
    QString WizardChoices::*member;
    QStringView text;
};

// In the order the wizard checks them.
constexpr RequiredField requiredFields[] = {
    {WizardField::FullName, &WizardChoices::fullname, u"You have to fill in your full name"},
    {WizardField::Email, &WizardChoices::email, u"You have to fill in your email address"},
    {WizardField::Nick, &WizardChoices::nick, u"You have to fill in your internet alias name"},
    {WizardField::AltNick, &WizardChoices::altnick,
     u"You have to fill in your alternate internet alias name"},
};

} // namespace

WizardChoices wizardChoicesFrom(const settings &record)
{
    WizardChoices c;
    if (record.WIZARD_executed) {
        c.fullname = record.fullname;
        c.email = record.email;
        c.nick = record.nick;
        c.altnick = record.altnick;
    }
    c.identEnabled = record.IDENTD_enable;
    c.identReflectsNick =
        record.WIZARD_executed && !record.nick.isEmpty() && record.IDENTD_username == record.nick;
    c.timeStamps = record.add_time_before_messages;
    c.beepOnMessage = record.beep_on_msg;
    c.advancedScripting = record.advancedscript;
    c.leaveChannelWindowsOpen = record.leave_cw_open;
    c.autoRejoin = record.autorejoin;
    c.parseUtf8 = record.parseutf8;
    c.showStatusMessages = record.showjoinmsg;
    c.logMessages = record.LOGGING_Enable && record.LOGGING_Channel;
    c.logDccChats = record.LOGGING_Enable && record.LOGGING_DCCChats;
    c.dccEnabled = !record.dcc_disabled;
    c.dccReceive = record.dccaccept != 2;
    c.dccAutoAccept = record.dccaccept == 1;
    c.dccServerEmulation = record.dcc_port == wizardDccServerEmulationPort;
    c.dccAutodetectIp = record.dcc_autodetectip;
    return c;
}

std::optional<WizardIncomplete> validateWizardChoices(const WizardChoices &choices)
{
    for (const RequiredField &f : requiredFields) {
        if ((choices.*f.member).trimmed().isEmpty())
            return WizardIncomplete{f.field, WizardPage::Identity, wizardIncompleteTitle.toString(),
                                    f.text.toString()};
    }
    return std::nullopt;
}

void applyWizardChoices(const WizardChoices &c, settings &r)
{
    r.fullname = c.fullname.trimmed();
    r.email = c.email.trimmed();
    r.nick = c.nick.trimmed();
    r.altnick = c.altnick.trimmed();

    r.IDENTD_enable = c.identEnabled;
    r.IDENTD_OS = wizardIdentSystem.toString();
    r.IDENTD_username = c.identReflectsNick ? r.nick : wizardIdentUser.toString();
    r.invisible = true;

    r.add_time_before_messages = c.timeStamps;
    r.add_time_before_servermessages = c.timeStamps;
    r.beep_on_msg = c.beepOnMessage;
    r.advancedscript = c.advancedScripting;
    r.leave_cw_open = c.leaveChannelWindowsOpen;
    r.autorejoin = c.autoRejoin;
    r.parseutf8 = c.parseUtf8;

    r.LOGGING_Enable = false;
    r.LOGGING_Channel = false;
    r.LOGGING_DCCChats = false;
    r.LOGGING_Server = false;
    r.LOGGING_Console = false;
    if (c.logMessages) {
        r.LOGGING_Enable = true;
        r.LOGGING_Channel = true;
        r.LOGGING_Server = true;
    }
    if (c.logDccChats) {
        r.LOGGING_Enable = true;
        r.LOGGING_DCCChats = true;
    }

    r.showmodemsg = true;
    r.showmiscmsg = true;
    r.showjoinmsg = c.showStatusMessages;
    r.showpartmsg = c.showStatusMessages;
    r.showquitmsg = c.showStatusMessages;

    r.dcc_disabled = !c.dccEnabled;
    r.dccaccept = !c.dccReceive ? 2 : (c.dccAutoAccept ? 1 : 0);
    r.dcc_port = c.dccServerEmulation ? wizardDccServerEmulationPort : wizardDccPort;
    r.dcc_autodetectip = c.dccAutodetectIp;

    r.WIZARD_executed = true;
}

bool finishWizard(const WizardChoices &choices, SettingsStore &store)
{
    applyWizardChoices(choices, store.record());
    return store.SaveSettings();
}

} // namespace kivo
