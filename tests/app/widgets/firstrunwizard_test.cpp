#include "app/widgets/firstrunwizard.h"

#include "base/inifile.h"
#include "settings/settingsstore.h"

#include "settings/support/tempsettings.h"
#include "support/qtprinters.h"
#include "support/text.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kivo {
namespace {

using kivo::test::s;

class FirstRunWizardTest : public ::testing::Test, protected test::TempSettingsFolders
{
protected:
    FirstRunWizardTest()
    {
        store.LoadSettings();
        // Joins title and text with a bar, so one string comparison covers both.
        wizard.ShowMessage = [this](const QString &title, const QString &text) {
            messages << title + u'|' + text;
        };
        // QWizard enters its first page when it is shown; until then currentId() is -1 and
        // finish() would have no page to walk from.
        wizard.show();
    }
    // Walks to the last page and presses "Finish".
    void finish()
    {
        // Relies on next() moving on even when fields are empty: the missing-field check happens
        // on Finish, and a page that held the walk back would keep this loop running.
        while (wizard.currentId() != FirstRunWizard::PageId(WizardPage::Dcc))
            wizard.next();
        wizard.button(QWizard::FinishButton)->click();
    }

    SettingsStore store{folders};
    FirstRunWizard wizard{store};
    QStringList messages;
};

TEST_F(FirstRunWizardTest, FinishNamesEachMissingFieldAndBringsItBack)
{
    EXPECT_EQ(wizard.FullName->text(), QString()); // the stock "John Doe" is not offered
    struct Step
    {
        QLineEdit *FirstRunWizard::*fill; // filled before pressing Finish again
        const char *message;
        QLineEdit *FirstRunWizard::*focused;
    };
    // Each row fills the field the row before complained about, so exactly one further field is
    // reported each time. For example, the second row fills FullName and then expects the email
    // message with the focus in Email.
    const Step steps[] = {
        {nullptr, "Incomplete|You have to fill in your full name", &FirstRunWizard::FullName},
        {&FirstRunWizard::FullName, "Incomplete|You have to fill in your email address",
         &FirstRunWizard::Email},
        {&FirstRunWizard::Email, "Incomplete|You have to fill in your internet alias name",
         &FirstRunWizard::Nick},
        {&FirstRunWizard::Nick, "Incomplete|You have to fill in your alternate internet alias name",
         &FirstRunWizard::AltNick},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.message);
        // The first row has a null member pointer, which must not be applied to the wizard.
        if (step.fill)
            (wizard.*step.fill)->setText(s("x"));
        // finish() runs once per row and messages accumulate, so the list is emptied to prove that
        // one press gives one message.
        messages.clear();
        finish();
        EXPECT_EQ(messages, QStringList{s(step.message)});
        EXPECT_EQ(wizard.currentId(), FirstRunWizard::PageId(WizardPage::Identity));
        EXPECT_EQ(wizard.focusWidget(), wizard.*step.focused);
        EXPECT_TRUE(wizard.isVisible());
    }
    // AltNick is still empty at the last press, so neither the record nor the file may say that
    // the wizard has run.
    EXPECT_FALSE(store.record().WIZARD_executed);
    EXPECT_FALSE(IniFile(store.iniPath()).hasKey(u"WIZARD", u"executed"));
}

TEST_F(FirstRunWizardTest, FinishStoresTheChoices)
{
    wizard.FullName->setText(s("Jane Roe"));
    wizard.Email->setText(s("jane@example.org"));
    wizard.Nick->setText(s("jane"));
    wizard.AltNick->setText(s("jane_"));
    wizard.IdentReflectsNick->setChecked(true);
    wizard.TimeStamps->setChecked(true);
    wizard.ShowStatusMessages->setChecked(false);
    wizard.LogDccChats->setChecked(true);
    wizard.DccAutoAccept->setChecked(true);
    wizard.DccServerEmulation->setChecked(true);
    finish();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u',').toStdString();
    EXPECT_EQ(wizard.result(), QDialog::Accepted);

    const settings &r = store.record();
    EXPECT_EQ(r.nick, s("jane"));
    // Follows from IdentReflectsNick: the ident name is the nick, though no ident name was typed.
    EXPECT_EQ(r.IDENTD_username, s("jane"));
    EXPECT_TRUE(r.add_time_before_servermessages);
    EXPECT_FALSE(r.showquitmsg);
    EXPECT_TRUE(r.LOGGING_DCCChats);
    EXPECT_FALSE(r.LOGGING_Channel);
    EXPECT_EQ(r.dccaccept, 1);
    EXPECT_EQ(r.dcc_port, 59);
    // Reads the file through a separate IniFile, which shows that the choices were written out and
    // not just held in the store.
    const IniFile ini(store.iniPath());
    EXPECT_TRUE(ini.readBool(u"WIZARD", u"executed", false));
    EXPECT_EQ(ini.readString(u"general", u"fullname"), s("Jane Roe"));
}

TEST_F(FirstRunWizardTest, CancelStoresNothing)
{
    wizard.FullName->setText(s("Jane Roe"));
    wizard.button(QWizard::CancelButton)->click();
    EXPECT_EQ(wizard.result(), QDialog::Rejected);
    EXPECT_TRUE(messages.isEmpty());
    // The typed name stayed in the widget. The missing ini file also shows that loading the
    // settings in the fixture does not create one.
    EXPECT_EQ(store.record().fullname, s("John Doe"));
    EXPECT_FALSE(QFile::exists(store.iniPath()));
}

TEST_F(FirstRunWizardTest, SwitchedOffServicesGreyTheirDetails)
{
    wizard.IdentEnabled->setChecked(false);
    EXPECT_FALSE(wizard.IdentReflectsNick->isEnabled());
    wizard.DccEnabled->setChecked(false);
    EXPECT_FALSE(wizard.DccAsk->isEnabled());
    EXPECT_FALSE(wizard.DccServerEmulation->isEnabled());
    wizard.DccEnabled->setChecked(true);
    EXPECT_TRUE(wizard.DccDeny->isEnabled());
}

TEST_F(FirstRunWizardTest, TheExperienceCenterOpensFromTheDisplayPage)
{
    int opened = 0;
    wizard.OpenExperience = [&opened] { ++opened; };
    while (wizard.currentId() != FirstRunWizard::PageId(WizardPage::Display))
        wizard.next();
    EXPECT_EQ(wizard.ExperienceCenter->text(), QStringLiteral("Kivo &Experience Center"));
    wizard.ExperienceCenter->click();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(wizard.currentId(), FirstRunWizard::PageId(WizardPage::Display))
        << "the wizard stays where it was";
}

} // namespace
} // namespace kivo
