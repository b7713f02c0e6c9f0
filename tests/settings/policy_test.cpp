#include "base/inidocument.h"
#include "base/inifile.h"
#include "settings/policy.h"
#include "settings/settingsstore.h"

#include "settings/support/tempsettings.h"
#include "support/qtprinters.h"
#include "support/text.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace {

using ::testing::HasSubstr;

using kivo::test::s;

class PolicyTest : public ::testing::Test, protected kivo::test::TempSettingsFolders
{
protected:
    void writePolicy(const QByteArray &values)
    {
        QFile f(dir.filePath(s("policy.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[Policy]\n" + values);
    }
    std::unique_ptr<kivo::SettingsStore> makeStore()
    {
        auto store = std::make_unique<kivo::SettingsStore>(folders);
        store->setPolicyFile(dir.filePath(s("policy.ini")));
        store->policyErrorHook() = [this](const QString &title, const QString &text) {
            errors << title + u'|' + text;
        };
        store->setConsoleLine([this](const QString &line) { console << line; });
        return store;
    }

    QStringList errors;
    QStringList console;
};

const QByteArray kFullDcc = "PolicyConfigureDCC=1\n"
                            "KivoDCCAccept=3\n"
                            "KivoDCCResume=2\n"
                            "KivoRemoteIPDetect=2\n"
                            "KivoRemoteIP=192.0.2.7\n"
                            "KivoDCCPort=4000\n"
                            "KivoDisableDCC=1\n"
                            "KivoDCCPath=%USER%/dl\n";

TEST_F(PolicyTest, NoPolicyFileMeansNoPolicy)
{
    auto store = makeStore();
    store->readPolicy();
    store->LoadSettings();
    EXPECT_EQ(store->currentPolicy(), kivo::policy());
    EXPECT_EQ(store->record(), kivo::defaultSettings(folders.data));
}

// A policy file that is there but cannot be read is reported, never taken for "no policy" in
// silence; a policy read before stays in force.
TEST_F(PolicyTest, UnreadablePolicyFileIsReported)
{
    const QString path = dir.filePath(s("policy.ini"));
    const struct
    {
        const char *name;
        std::function<void()> spoil;
    } cases[] = {
        {"a folder in its place",
         [&] {
             QFile::remove(path);
             ASSERT_TRUE(QDir().mkpath(path));
         }},
        {"larger than any settings file",
         [&] {
             QFile big(path);
             ASSERT_TRUE(big.open(QIODevice::WriteOnly | QIODevice::Truncate));
             ASSERT_TRUE(big.resize(kivo::IniFile::maxFileSize + 1)); // sparse: costs no disk
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(path).removeRecursively();
        QFile::remove(path);
        console.clear();

        c.spoil();
        auto fresh = makeStore();
        fresh->readPolicy();
        EXPECT_EQ(fresh->currentPolicy(), kivo::policy());
        ASSERT_EQ(console.size(), 1);
        EXPECT_THAT(console[0].toStdString(),
                    HasSubstr("[Policy]: the policy file " + path.toStdString() + " cannot be read ("));
        EXPECT_THAT(console[0].toStdString(), HasSubstr("no policy is applied"));

        QDir(path).removeRecursively();
        QFile::remove(path);
        writePolicy("PolicyConfigureDCC=0\n");
        auto store = makeStore();
        store->readPolicy();
        console.clear();
        c.spoil();
        store->readPolicy();
        store->LoadSettings();
        EXPECT_TRUE(store->record().dcc_disabled);
        ASSERT_EQ(console.size(), 1);
        EXPECT_THAT(console[0].toStdString(), HasSubstr("the policy read before stays in force"));
    }
}

TEST_F(PolicyTest, DccSwitchedOffSurvivesEveryLoad)
{
    writePolicy("PolicyConfigureDCC=0\n");
    auto store = makeStore();
    store->readPolicy();
    store->LoadSettings();
    EXPECT_EQ(store->record().dccpath, s("--DCC DISABLED BY POLICY--"));
    EXPECT_TRUE(store->record().dcc_disabled);
    EXPECT_EQ(store->record().dcc_port, 0);
    EXPECT_EQ(store->record().dcc_remoteip, s("NO_DCC"));
    EXPECT_EQ(store->record().dccaccept, 2);
    EXPECT_FALSE(store->record().dcc_autodetectip);
    // What the user sets is overruled at the next apply.
    store->record().dcc_disabled = false;
    store->record().dccpath = s("/tmp/mine");
    store->ApplySettings();
    EXPECT_TRUE(store->record().dcc_disabled);
    EXPECT_EQ(store->record().dccpath, s("--DCC DISABLED BY POLICY--"));
}

TEST_F(PolicyTest, FixedDccValues)
{
    writePolicy(kFullDcc);
    auto store = makeStore();
    store->readPolicy();
    store->LoadSettings();
    const kivo::settings &r = store->record();
    EXPECT_EQ(r.dccaccept, 2); // 3 = always deny
    EXPECT_EQ(r.dccresume, 1);
    EXPECT_FALSE(r.dcc_autodetectip);
    EXPECT_EQ(r.dcc_remoteip, s("192.0.2.7"));
    EXPECT_EQ(r.dcc_port, 4000);
    EXPECT_FALSE(r.dcc_disabled);
    EXPECT_EQ(r.dccpath, folders.data + s("/dl"));
    store->record().dccaccept = 1;
    EXPECT_EQ(store->optionCommand(s("ACCEPTDCC ON")).size(), 1);
    EXPECT_EQ(store->record().dccaccept, 2);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(PolicyTest, ReadCases)
{
    struct Case
    {
        const char *name;
        QByteArray values;
        bool configured;
        bool active;
        bool portError;
    } cases[] = {
        {"resume_absent_no_policy", QByteArray(kFullDcc).replace("KivoDCCResume=2\n", ""), false, false,
         false},
        {"integer_not_number_is_absent", QByteArray(kFullDcc).replace("KivoDisableDCC=1", "KivoDisableDCC=x"),
         false, false, false},
        {"negative_configure_switches_off", "PolicyConfigureDCC=-3\n", false, true, false},
        {"not_numeric_port", QByteArray(kFullDcc).replace("KivoDCCPort=4000", "KivoDCCPort=abc"), true, true,
         true},
        {"configure_not_number_is_absent", "PolicyConfigureDCC=yes\n", false, false, false},
    };
    for (const Case &c : cases) {
        kivo::PathVariableContext paths;
        const kivo::PolicyReadResult r =
            kivo::readPolicy(kivo::IniDocument::parse("[policy]\n" + c.values), kivo::policy(), paths);
        EXPECT_EQ(r.value.dccConfigured, c.configured) << c.name;
        EXPECT_EQ(r.value.dccPolicyActive, c.active) << c.name;
        EXPECT_EQ(r.portNotNumeric, c.portError) << c.name;
    }
}

TEST_F(PolicyTest, NonNumericPortReportsAndKeepsPort)
{
    writePolicy(QByteArray(kFullDcc).replace("KivoDCCPort=4000", "KivoDCCPort=abc"));
    auto store = makeStore();
    store->readPolicy();
    store->LoadSettings();
    EXPECT_EQ(
        errors,
        QStringList{s("Policy Configuration Error!|Policy Configuration Error! DCC_PORT is NOT NUMERIC!")});
    EXPECT_EQ(store->record().dcc_port, 0);
}

TEST_F(PolicyTest, EnvironmentVariableInPath)
{
    qputenv("KIVO_TEST_PROFILE", "/home/tester");
    writePolicy(QByteArray(kFullDcc).replace("%USER%/dl", "%KIVO_TEST_PROFILE%/dl"));
    auto store = makeStore();
    store->readPolicy();
    EXPECT_EQ(store->currentPolicy().dccFolder, s("/home/tester/dl"));
    qunsetenv("KIVO_TEST_PROFILE");
}

TEST_F(PolicyTest, ProhibitAndNickPolicy)
{
    writePolicy("ProhibitKivo=1\nPolicyConfigureNick=1\nKivoForceDomainNick=1\nKivoForceDomainIdent=0\n");
    auto store = makeStore();
    store->readPolicy();
    EXPECT_TRUE(store->currentPolicy().prohibit);
    EXPECT_TRUE(store->currentPolicy().nickPolicy);
    EXPECT_TRUE(store->currentPolicy().forceDomainNick);
    EXPECT_FALSE(store->currentPolicy().forceDomainIdent);
    writePolicy("ProhibitKivo=0\nPolicyConfigureNick=1\nKivoForceDomainNick=1\n");
    store->readPolicy();
    EXPECT_FALSE(store->currentPolicy().prohibit);
    EXPECT_FALSE(store->currentPolicy().nickPolicy);
    EXPECT_TRUE(kivo::policyProhibitedText.endsWith(s("ERROR: POLICY_PROHIBITS_KIVO_FROM_RUNNING")));
}

TEST_F(PolicyTest, ConsoleWords)
{
    auto store = makeStore();
    store->LoadSettings();
    EXPECT_EQ(store->policyCommand(QString()),
              (QStringList{s("USAGE: /POLICY"), s("/POLICY RELOAD (reloads policy (GPO) from registry)"),
                           s("/POLICY REAPPLY (reapplies policy (GPO))"),
                           s("/POLICY UPDATE (reloads/reapplies policy (GPO))")}));
    writePolicy("PolicyConfigureDCC=0\n");
    EXPECT_EQ(store->policyCommand(s("reload")), QStringList{s("Reloading policy (GPO) settings..")});
    EXPECT_FALSE(store->record().dcc_disabled); // read, not applied
    EXPECT_EQ(store->policyCommand(s("REAPPLY")), QStringList{s("Reapplying policy (GPO) settings..")});
    EXPECT_TRUE(store->record().dcc_disabled);
    store->record().dcc_disabled = false;
    EXPECT_EQ(store->policyCommand(s("Update")), QStringList{s("Updating policy (GPO) settings..")});
    EXPECT_TRUE(store->record().dcc_disabled);
    EXPECT_TRUE(store->policyCommand(s("other")).isEmpty());
}

TEST_F(PolicyTest, PolicyFileLocation)
{
    qputenv("KIVO_POLICY_FILE", "/tmp/elsewhere.ini");
    if (QFile::exists(s("/etc/xdg/Kivo/policy.ini")))
        EXPECT_EQ(kivo::policyFilePath(), s("/etc/xdg/Kivo/policy.ini"));
    else
        EXPECT_EQ(kivo::policyFilePath(), s("/tmp/elsewhere.ini"));
    qunsetenv("KIVO_POLICY_FILE");
    EXPECT_EQ(kivo::policyFilePath(), s("/etc/xdg/Kivo/policy.ini"));
}

} // namespace
