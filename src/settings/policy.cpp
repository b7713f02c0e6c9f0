#include "settings/policy.h"

#include "base/inidocument.h"
#include "settings/settings.h"

#include <QFile>

#include <optional>

namespace kivo {

const QString policyProhibitedText =
    QStringLiteral("The systemadministrator does not allow you to run this\r\napplication. If you think you "
                   "should be able to "
                   "run this\r\napplication, you should contact your systemadministrator\r\n\r\nERROR: "
                   "POLICY_PROHIBITS_KIVO_FROM_RUNNING");

namespace {

std::optional<int> readInt(const IniDocument &file, QStringView name)
{
    const std::optional<QString> text = file.value(policySection, name);
    if (!text)
        return std::nullopt;
    return IniDocument::parseInteger(*text);
}

} // namespace

QString policyFilePath()
{
    const QString system = QStringLiteral("/etc/xdg/Kivo/policy.ini");
    const QString override = qEnvironmentVariable("KIVO_POLICY_FILE");
    if (!override.isEmpty() && !QFile::exists(system))
        return override;
    return system;
}

PolicyReadResult readPolicy(const IniDocument &file, const policy &previous, const PathVariableContext &paths)
{
    PolicyReadResult result;
    policy &p = result.value;
    p.dccPort = previous.dccPort;

    p.prohibit = readInt(file, u"ProhibitKivo").value_or(0) > 0;

    if (readInt(file, u"PolicyConfigureNick").value_or(0) > 0) {
        const std::optional<int> domainNick = readInt(file, u"KivoForceDomainNick");
        const std::optional<int> domainIdent = readInt(file, u"KivoForceDomainIdent");
        p.nickPolicy = domainNick && domainIdent;
        p.forceDomainNick = domainNick.value_or(0) > 0;
        p.forceDomainIdent = domainIdent.value_or(0) > 0;
    }

    const std::optional<int> configure = readInt(file, u"PolicyConfigureDCC");
    if (!configure) {
        p.dccConfigured = false;
        p.dccPolicyActive = false;
    } else if (*configure <= 0) {
        p.dccConfigured = false;
        p.dccPolicyActive = true;
    } else {
        p.dccConfigured = true;
        p.dccPolicyActive = true;
        const std::optional<int> accept = readInt(file, u"KivoDCCAccept");
        const std::optional<int> resume = readInt(file, u"KivoDCCResume");
        const std::optional<int> detect = readInt(file, u"KivoRemoteIPDetect");
        const std::optional<int> disable = readInt(file, u"KivoDisableDCC");
        p.dccAccept = accept.value_or(0);
        p.dccResume = resume.value_or(0);
        p.addressDetection = detect.value_or(0);
        p.remoteAddress = file.readString(policySection, u"KivoRemoteIP");
        const std::optional<int> port =
            IniDocument::parseInteger(file.readString(policySection, u"KivoDCCPort"));
        if (port)
            p.dccPort = *port;
        else
            result.portNotNumeric = true;
        p.disableDcc = disable.value_or(0);
        p.dccFolder = expandPathVariables(file.readString(policySection, u"KivoDCCPath"), paths);
        if (!accept || !resume || !detect || !disable) {
            p.dccConfigured = false;
            p.dccPolicyActive = false;
        }
    }
    return result;
}

void applyPolicy(const policy &p, settings &s)
{
    if (!p.dccPolicyActive)
        return;
    if (!p.dccConfigured) {
        s.dccpath = policyDisabledDccPath.toString();
        s.dccaccept = 2;
        s.dccresume = 2;
        s.dcc_port = 0;
        s.dcc_remoteip = QStringLiteral("NO_DCC");
        s.dcc_autodetectip = false;
        s.dcc_disabled = true;
        return;
    }
    if (p.dccAccept >= 1 && p.dccAccept <= 3)
        s.dccaccept = p.dccAccept - 1;
    if (p.dccResume >= 1 && p.dccResume <= 3)
        s.dccresume = p.dccResume - 1;
    if (p.addressDetection == 1)
        s.dcc_autodetectip = true;
    else if (p.addressDetection == 2)
        s.dcc_autodetectip = false;
    s.dcc_remoteip = p.remoteAddress;
    s.dcc_port = p.dccPort;
    if (p.disableDcc == 1)
        s.dcc_disabled = false;
    else if (p.disableDcc == 2)
        s.dcc_disabled = true;
    s.dccpath = p.dccFolder;
}

} // namespace kivo
