#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace kivo {

struct settings;
class SettingsStore;

// What the user picks in the first-time wizard, before any of it reaches the settings record.
struct WizardChoices
{
    // Identity
    QString fullname;
    QString email;
    QString nick;
    QString altnick;
    // Ident server
    bool identEnabled = true;
    bool identReflectsNick = false; // report the nickname instead of "KivoUser"
    // Display and behaviour
    bool timeStamps = false; // before conversation lines and server-window lines alike
    bool beepOnMessage = true;
    bool advancedScripting = false;
    bool leaveChannelWindowsOpen = false;
    bool autoRejoin = false;
    bool parseUtf8 = true;
    bool showStatusMessages = true; // join, part and quit lines
    // Logging
    bool logMessages = false; // channel, query and server windows
    bool logDccChats = false;
    // DCC
    bool dccEnabled = true;
    bool dccReceive = true;          // false: every incoming transfer is denied
    bool dccAutoAccept = false;      // with dccReceive: accept without asking
    bool dccServerEmulation = false; // listen on the file-server port 59 instead of 12000
    bool dccAutodetectIp = true;

    bool operator==(const WizardChoices &) const = default;
};

// The wizard's pages, in the order they are shown.
enum class WizardPage { Identity, Ident, Display, Logging, Dcc };
// The fields the wizard insists on, in the order they are checked.
enum class WizardField { FullName, Email, Nick, AltNick };

// A required field left empty: the message box to show, and the page and field to bring back.
struct WizardIncomplete
{
    WizardField field;
    WizardPage page;
    QString title; // "Incomplete"
    QString text;

    bool operator==(const WizardIncomplete &) const = default;
};

inline constexpr QStringView wizardIncompleteTitle = u"Incomplete";
inline constexpr int wizardDccPort = 12000;
inline constexpr int wizardDccServerEmulationPort = 59;
inline constexpr QStringView wizardIdentSystem = u"UNIX";
inline constexpr QStringView wizardIdentUser = u"KivoUser";

// The wizard's starting values from the record. On a first run (WIZARD_executed off) the four
// identity fields start empty, so the stock "John Doe" never passes for the user's own name;
// when the wizard runs again they show what is stored.
WizardChoices wizardChoicesFrom(const settings &record);

// The first required field that is empty (blanks alone count as empty), checked in the order
// full name, e-mail, nickname, alternative nickname; nothing when all four are filled in.
std::optional<WizardIncomplete> validateWizardChoices(const WizardChoices &choices);

// Writes the choices into the record (identity trimmed of surrounding blanks) and marks the
// wizard as executed. It does not check them: validate first.
void applyWizardChoices(const WizardChoices &choices, settings &record);

// Finish: applies the choices to the store's record and runs SaveSettings. Returns what
// SaveSettings returned.
bool finishWizard(const WizardChoices &choices, SettingsStore &store);

} // namespace kivo
