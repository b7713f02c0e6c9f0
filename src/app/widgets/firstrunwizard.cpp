#include "app/widgets/firstrunwizard.h"

#include "base/inifile.h"
#include "options/widgets/toptionwin.h"
#include "settings/keptvalues.h"
#include "settings/settingsstore.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWizardPage>

namespace kivo {

namespace {

// The page is created without a parent; setPage later hands it to the wizard, which then owns it.
QWizardPage *makePage(const QString &title, const QString &subTitle)
{
    auto *page = new QWizardPage;
    page->setTitle(title);
    page->setSubTitle(subTitle);
    return page;
}

QLabel *note(const QString &text, const char *name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    return label;
}

} // namespace

FirstRunWizard::FirstRunWizard(SettingsStore &store, QWidget *parent) : QWizard(parent), m_store(store)
{
    setObjectName(QStringLiteral("TfrmWizard"));
    setWindowTitle(QStringLiteral("Kivo first-time wizard"));
    setWizardStyle(QWizard::ModernStyle);
    setOption(QWizard::NoBackButtonOnStartPage);
    ShowMessage = [this](const QString &title, const QString &text) {
        QMessageBox::warning(this, title, text);
    };
    OpenHighlighting = [this] {
        // The options dialog's highlight page alone: the rules are written as they are edited,
        // OK takes over the engine and beep boxes and saves the settings. The rule a new data
        // folder starts with shows the nickname typed on the first page.
        m_store.followOwnNick(Nick->text().trimmed());
        TOptionWin::Sources sources;
        sources.highlights = readKeptValues(IniFile(m_store.iniPath()).document()).highlights;
        sources.saveHighlights = [this](const QStringList &texts) { return m_store.saveHighlights(texts); };
        TOptionWin dialog(m_store.record(), std::move(sources), TOptionWin::Mode::Highlight, this);
        if (dialog.exec() == QDialog::Accepted) {
            dialog.AcceptHighlightSwitches(m_store.record());
            m_store.SaveSettings();
        }
    };

    // Identity
    QWizardPage *identity =
        makePage(QStringLiteral("Welcome to VostrelIRC"),
                 QStringLiteral("Before you connect to your first server, tell Kivo who you are. "
                                "IRC servers and other users see these details."));
    {
        auto *form = new QFormLayout(identity);
        FullName = new QLineEdit(identity);
        FullName->setObjectName(QStringLiteral("FullName"));
        Email = new QLineEdit(identity);
        Email->setObjectName(QStringLiteral("Email"));
        Nick = new QLineEdit(identity);
        Nick->setObjectName(QStringLiteral("Nick"));
        AltNick = new QLineEdit(identity);
        AltNick->setObjectName(QStringLiteral("AltNick"));
        form->addRow(QStringLiteral("&Full name:"), FullName);
        form->addRow(QStringLiteral("&E-mail address:"), Email);
        form->addRow(QStringLiteral("N&ickname (internet alias):"), Nick);
        form->addRow(QStringLiteral("&Alternative nickname:"), AltNick);
        form->addRow(note(QStringLiteral("The alternative nickname is used when somebody else "
                                         "already has your nickname."),
                          "AltNickNote", identity));
    }
    setPage(PageId(WizardPage::Identity), identity);

    // Ident server
    QWizardPage *ident = makePage(QStringLiteral("Ident server"),
                                  QStringLiteral("Many IRC servers ask your computer who you are before "
                                                 "they let you in. Kivo can answer them."));
    {
        auto *box = new QVBoxLayout(ident);
        IdentEnabled = new QCheckBox(QStringLiteral("&Run the ident server"), ident);
        IdentEnabled->setObjectName(QStringLiteral("IdentEnabled"));
        IdentReflectsNick =
            new QCheckBox(QStringLiteral("Report my nic&kname as user name (otherwise \"KivoUser\")"), ident);
        IdentReflectsNick->setObjectName(QStringLiteral("IdentReflectsNick"));
        box->addWidget(IdentEnabled);
        box->addWidget(IdentReflectsNick);
        box->addWidget(note(QStringLiteral("Some servers refuse or delay users whose computer does not "
                                           "answer. Switch it off when another program already "
                                           "answers ident requests."),
                            "IdentNote", ident));
        box->addStretch();
    }
    setPage(PageId(WizardPage::Ident), ident);

    // Display and behaviour
    QWizardPage *display = makePage(QStringLiteral("Display and behaviour"),
                                    QStringLiteral("How Kivo shows conversations and what it does for you."));
    {
        auto *box = new QVBoxLayout(display);
        TimeStamps = new QCheckBox(QStringLiteral("Show the &time before every line"), display);
        TimeStamps->setObjectName(QStringLiteral("TimeStamps"));
        BeepOnMessage =
            new QCheckBox(QStringLiteral("Bee&p when a message arrives while Kivo is minimized"), display);
        BeepOnMessage->setObjectName(QStringLiteral("BeepOnMessage"));
        ShowStatusMessages = new QCheckBox(QStringLiteral("Show &join, part and quit messages"), display);
        ShowStatusMessages->setObjectName(QStringLiteral("ShowStatusMessages"));
        ParseUtf8 = new QCheckBox(QStringLiteral("Enable &UTF8 character mapping"), display);
        ParseUtf8->setObjectName(QStringLiteral("ParseUtf8"));
        LeaveChannelWindowsOpen =
            new QCheckBox(QStringLiteral("&Leave channel windows open when the connection ends"), display);
        LeaveChannelWindowsOpen->setObjectName(QStringLiteral("LeaveChannelWindowsOpen"));
        AutoRejoin = new QCheckBox(QStringLiteral("&Rejoin a channel after being kicked"), display);
        AutoRejoin->setObjectName(QStringLiteral("AutoRejoin"));
        AdvancedScripting = new QCheckBox(QStringLiteral("Enable &advanced scripting functions"), display);
        AdvancedScripting->setObjectName(QStringLiteral("AdvancedScripting"));
        for (QCheckBox *c : {TimeStamps, BeepOnMessage, ShowStatusMessages, ParseUtf8,
                             LeaveChannelWindowsOpen, AutoRejoin, AdvancedScripting})
            box->addWidget(c);
        SetupHighlighting = new QPushButton(QStringLiteral("Setup &Highlighting"), display);
        SetupHighlighting->setObjectName(QStringLiteral("SetupHighlighting"));
        SetupHighlighting->setAutoDefault(false);
        ExperienceCenter = new QPushButton(QStringLiteral("Kivo &Experience Center"), display);
        ExperienceCenter->setObjectName(QStringLiteral("ExperienceCenter"));
        ExperienceCenter->setAutoDefault(false);
        auto *highlighting = new QHBoxLayout;
        highlighting->addWidget(SetupHighlighting);
        highlighting->addWidget(ExperienceCenter);
        highlighting->addStretch();
        box->addLayout(highlighting);
        box->addStretch();
    }
    setPage(PageId(WizardPage::Display), display);
    connect(SetupHighlighting, &QPushButton::clicked, this, [this] {
        if (OpenHighlighting)
            OpenHighlighting();
    });
    connect(ExperienceCenter, &QPushButton::clicked, this, [this] {
        if (OpenExperience)
            OpenExperience();
    });

    // Logging
    QWizardPage *logging = makePage(QStringLiteral("Logging"),
                                    QStringLiteral("Kivo can keep a log file of your conversations in the "
                                                   "logfiles folder of your data folder."));
    {
        auto *box = new QVBoxLayout(logging);
        LogMessages = new QCheckBox(QStringLiteral("Log &channel, query and server windows"), logging);
        LogMessages->setObjectName(QStringLiteral("LogMessages"));
        LogDccChats = new QCheckBox(QStringLiteral("Log &DCC chats"), logging);
        LogDccChats->setObjectName(QStringLiteral("LogDccChats"));
        box->addWidget(LogMessages);
        box->addWidget(LogDccChats);
        box->addStretch();
    }
    setPage(PageId(WizardPage::Logging), logging);

    // DCC
    QWizardPage *dcc = makePage(QStringLiteral("DCC"),
                                QStringLiteral("DCC sends files and chats directly between you and other "
                                               "users, without the IRC server in between."));
    {
        auto *box = new QVBoxLayout(dcc);
        DccEnabled = new QCheckBox(QStringLiteral("&Enable DCC"), dcc);
        DccEnabled->setObjectName(QStringLiteral("DccEnabled"));
        box->addWidget(DccEnabled);
        auto *incoming = new QGroupBox(QStringLiteral("Incoming files:"), dcc);
        incoming->setObjectName(QStringLiteral("IncomingFilesGroup"));
        auto *incomingBox = new QVBoxLayout(incoming);
        DccAsk = new QRadioButton(QStringLiteral("As&k me every time"), incoming);
        DccAsk->setObjectName(QStringLiteral("DccAsk"));
        DccAutoAccept = new QRadioButton(QStringLiteral("Accept &automatically"), incoming);
        DccAutoAccept->setObjectName(QStringLiteral("DccAutoAccept"));
        DccDeny = new QRadioButton(QStringLiteral("&Refuse every file"), incoming);
        DccDeny->setObjectName(QStringLiteral("DccDeny"));
        auto *group = new QButtonGroup(incoming);
        for (QRadioButton *r : {DccAsk, DccAutoAccept, DccDeny}) {
            group->addButton(r);
            incomingBox->addWidget(r);
        }
        box->addWidget(incoming);
        DccServerEmulation = new QCheckBox(
            QStringLiteral("Act as a DCC file &server (listen on port 59 instead of 12000)"), dcc);
        DccServerEmulation->setObjectName(QStringLiteral("DccServerEmulation"));
        DccAutodetectIp = new QCheckBox(QStringLiteral("&Detect my IP address automatically"), dcc);
        DccAutodetectIp->setObjectName(QStringLiteral("DccAutodetectIp"));
        box->addWidget(DccServerEmulation);
        box->addWidget(DccAutodetectIp);
        box->addWidget(
            note(QStringLiteral("Ports below 1024 need extra permissions on this system."), "PortNote", dcc));
        box->addStretch();
    }
    setPage(PageId(WizardPage::Dcc), dcc);
    setStartId(PageId(WizardPage::Identity));

    connect(IdentEnabled, &QCheckBox::toggled, this, [this] { updateEnabled(); });
    connect(DccEnabled, &QCheckBox::toggled, this, [this] { updateEnabled(); });
    SetChoices(wizardChoicesFrom(m_store.record()));
}

// A value outside the enumeration gives null, which done() checks before it sets the focus.
QLineEdit *FirstRunWizard::FieldEdit(WizardField field) const
{
    switch (field) {
    case WizardField::FullName:
        return FullName;
    case WizardField::Email:
        return Email;
    case WizardField::Nick:
        return Nick;
    case WizardField::AltNick:
        return AltNick;
    }
    return nullptr;
}

// Disabled controls are read like the others. With the ident server switched off, for example, the
// tick at IdentReflectsNick still goes into the choices.
WizardChoices FirstRunWizard::Choices() const
{
    WizardChoices c;
    c.fullname = FullName->text();
    c.email = Email->text();
    c.nick = Nick->text();
    c.altnick = AltNick->text();
    c.identEnabled = IdentEnabled->isChecked();
    c.identReflectsNick = IdentReflectsNick->isChecked();
    c.timeStamps = TimeStamps->isChecked();
    c.beepOnMessage = BeepOnMessage->isChecked();
    c.advancedScripting = AdvancedScripting->isChecked();
    c.leaveChannelWindowsOpen = LeaveChannelWindowsOpen->isChecked();
    c.autoRejoin = AutoRejoin->isChecked();
    c.parseUtf8 = ParseUtf8->isChecked();
    c.showStatusMessages = ShowStatusMessages->isChecked();
    c.logMessages = LogMessages->isChecked();
    c.logDccChats = LogDccChats->isChecked();
    c.dccEnabled = DccEnabled->isChecked();
    // Three buttons become two flags: ask gives receive true and auto-accept false, automatic
    // gives true and true, refuse gives false and false. In the other direction SetChoices looks
    // at dccReceive first, so false with dccAutoAccept true selects refuse and reads back as false
    // and false.
    c.dccReceive = !DccDeny->isChecked();
    c.dccAutoAccept = DccAutoAccept->isChecked();
    c.dccServerEmulation = DccServerEmulation->isChecked();
    c.dccAutodetectIp = DccAutodetectIp->isChecked();
    return c;
}

// Overwrites every control, including what the user has typed so far.
void FirstRunWizard::SetChoices(const WizardChoices &c)
{
    FullName->setText(c.fullname);
    Email->setText(c.email);
    Nick->setText(c.nick);
    AltNick->setText(c.altnick);
    IdentEnabled->setChecked(c.identEnabled);
    IdentReflectsNick->setChecked(c.identReflectsNick);
    TimeStamps->setChecked(c.timeStamps);
    BeepOnMessage->setChecked(c.beepOnMessage);
    AdvancedScripting->setChecked(c.advancedScripting);
    LeaveChannelWindowsOpen->setChecked(c.leaveChannelWindowsOpen);
    AutoRejoin->setChecked(c.autoRejoin);
    ParseUtf8->setChecked(c.parseUtf8);
    ShowStatusMessages->setChecked(c.showStatusMessages);
    LogMessages->setChecked(c.logMessages);
    LogDccChats->setChecked(c.logDccChats);
    DccEnabled->setChecked(c.dccEnabled);
    (!c.dccReceive ? DccDeny : c.dccAutoAccept ? DccAutoAccept : DccAsk)->setChecked(true);
    DccServerEmulation->setChecked(c.dccServerEmulation);
    DccAutodetectIp->setChecked(c.dccAutodetectIp);
    // toggled fires only on a change. A box that was unchecked and is set to unchecked again sends
    // nothing, so the dependent controls are brought in line here.
    updateEnabled();
}

// Only greys controls out and keeps their ticks, so switching ident or DCC off and on again brings
// back the earlier choices.
void FirstRunWizard::updateEnabled()
{
    IdentReflectsNick->setEnabled(IdentEnabled->isChecked());
    const bool dcc = DccEnabled->isChecked();
    DccAsk->parentWidget()->setEnabled(dcc); // the "Incoming files:" group
    DccServerEmulation->setEnabled(dcc);
    DccAutodetectIp->setEnabled(dcc);
}

// Finish, Cancel and closing the window all arrive here. When the identity is incomplete on
// Finish, the wizard steps back to the page concerned: from the DCC page, with five pages visited,
// four steps reach the identity page. The limit on visitedIds() ends the walk at the first page
// even if the page looked for was never visited.
void FirstRunWizard::done(int result)
{
    // Any other result closes at once, without a check and without touching the store.
    if (result != QDialog::Accepted) {
        QWizard::done(result);
        return;
    }
    // The choices are read once, so the values checked are exactly the ones stored.
    const WizardChoices choices = Choices();
    if (const std::optional<WizardIncomplete> missing = validateWizardChoices(choices)) {
        if (ShowMessage)
            ShowMessage(missing->title, missing->text);
        // Back through the pages seen, so that Next walks forward from there again.
        while (currentId() != PageId(missing->page) && visitedIds().size() > 1)
            back();
        // The focus is set after the page change, since before it the field may lie on a hidden
        // page.
        if (QLineEdit *edit = FieldEdit(missing->field))
            edit->setFocus(Qt::OtherFocusReason);
        // Returning without QWizard::done keeps the wizard open and its exec() running.
        return;
    }
    // Storing comes before closing, so a caller of exec() finds the new settings in the store as
    // soon as it sees Accepted.
    finishWizard(choices, m_store);
    QWizard::done(result);
}

} // namespace kivo
