#pragma once

#include "base/pathvariables.h"

#include <QString>
#include <QStringList>

namespace kivo {

class IniDocument;
struct settings;

// Administrator policy: restrictions set by the system administrator in a policy file the
// user cannot write (/etc/xdg/Kivo/policy.ini), section [Policy], with these values:
//
//   ProhibitKivo          integer  > 0: the program must not run
//   PolicyConfigureNick   integer  > 0: nick policy present (then KivoForceDomainNick and
//                                  KivoForceDomainIdent, integers, > 0 = on)
//   PolicyConfigureDCC    integer  absent: no DCC policy; <= 0: DCC switched off;
//                                  > 0: DCC settings fixed by the values below
//   KivoDCCAccept         integer  1 ask the user, 2 always accept, 3 always deny
//   KivoDCCResume         integer  1 ask the user, 2 always resume, 3 never resume
//   KivoRemoteIPDetect    integer  1 detect the announced address, 2 do not
//   KivoRemoteIP          text     address to announce
//   KivoDCCPort           text     DCC server port, decimal
//   KivoDisableDCC        integer  1 DCC enabled, 2 DCC disabled
//   KivoDCCPath           text     download folder; may hold %NAME% variables
//
// An integer value that is absent or not a number counts as not set; an absent text is empty.
struct policy
{
    bool prohibit = false;
    bool nickPolicy = false;
    bool forceDomainNick = false;
    bool forceDomainIdent = false;
    bool dccConfigured = false;
    bool dccPolicyActive = false;
    int dccAccept = 0;
    int dccResume = 0;
    int addressDetection = 0;
    QString remoteAddress;
    int dccPort = 0;
    int disableDcc = 0;
    QString dccFolder;

    bool operator==(const policy &) const = default;
};

inline constexpr QStringView policySection = u"Policy";
inline constexpr QStringView policyDisabledDccPath = u"--DCC DISABLED BY POLICY--";
inline constexpr QStringView policyPortErrorTitle = u"Policy Configuration Error!";
inline constexpr QStringView policyPortErrorText = u"Policy Configuration Error! DCC_PORT is NOT NUMERIC!";
inline constexpr QStringView policyProhibitedTitle = u"Prohibited";
extern const QString policyProhibitedText;

struct PolicyReadResult
{
    policy value;
    // KivoDCCPort held something that is not a number: the caller shows the message box
    // (policyPortErrorTitle, policyPortErrorText). The port kept its previous value.
    bool portNotNumeric = false;
};

// The policy file: /etc/xdg/Kivo/policy.ini. KIVO_POLICY_FILE names another file for tests,
// but only while the system file does not exist, so a user cannot step around a policy that
// the administrator has set.
QString policyFilePath();

// Reads the policy from the file's text. `previous` supplies the port kept when KivoDCCPort is
// not a number; `paths` expands KivoDCCPath.
PolicyReadResult readPolicy(const IniDocument &file, const policy &previous,
                            const PathVariableContext &paths);

// Overwrites the DCC fields of the record as the policy demands (nothing without DCC policy).
void applyPolicy(const policy &p, settings &s);

} // namespace kivo
