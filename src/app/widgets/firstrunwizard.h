#pragma once

#include "settings/wizardchoices.h"

#include <QWizard>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kivo {

class SettingsStore;

// The first-time wizard: identity, ident server, display and behaviour, logging and DCC, one
// page each. "Finish" checks the identity fields through validateWizardChoices (the message
// box goes through ShowMessage, then the page is shown and the field focused) and, when all
// are filled in, stores the choices with finishWizard (settings record, then SaveSettings)
// and closes with Accepted. Cancel (or closing the window) stores nothing and closes with
// Rejected: the caller then sets WIZARD_executed and opens the options dialog.
class FirstRunWizard : public QWizard
{
    Q_OBJECT
public:
    explicit FirstRunWizard(SettingsStore &store, QWidget *parent = nullptr);

    // The "Incomplete" message box; tests capture it.
    std::function<void(const QString &title, const QString &text)> ShowMessage;

    // The choices as the controls show them, and the other way round.
    WizardChoices Choices() const;
    void SetChoices(const WizardChoices &choices);
    // The page id of a page, for currentId().
    static int PageId(WizardPage page) { return int(page); }
    QLineEdit *FieldEdit(WizardField field) const;

    // Identity
    QLineEdit *FullName = nullptr;
    QLineEdit *Email = nullptr;
    QLineEdit *Nick = nullptr;
    QLineEdit *AltNick = nullptr;
    // Ident
    QCheckBox *IdentEnabled = nullptr;
    QCheckBox *IdentReflectsNick = nullptr;
    // Display and behaviour
    QCheckBox *TimeStamps = nullptr;
    QCheckBox *BeepOnMessage = nullptr;
    QCheckBox *ShowStatusMessages = nullptr;
    QCheckBox *ParseUtf8 = nullptr;
    QCheckBox *LeaveChannelWindowsOpen = nullptr;
    QCheckBox *AutoRejoin = nullptr;
    QCheckBox *AdvancedScripting = nullptr;
    // "Setup &Highlighting": the highlight options alone; OK there saves the engine and beep
    // switches and the rules at once. Tests replace what it opens.
    QPushButton *SetupHighlighting = nullptr;
    std::function<void()> OpenHighlighting;
    // "Kivo &Experience Center": the add-on downloader over the wizard (nothing while unset).
    QPushButton *ExperienceCenter = nullptr;
    std::function<void()> OpenExperience;
    // Logging
    QCheckBox *LogMessages = nullptr;
    QCheckBox *LogDccChats = nullptr;
    // DCC
    QCheckBox *DccEnabled = nullptr;
    QRadioButton *DccAsk = nullptr;
    QRadioButton *DccAutoAccept = nullptr;
    QRadioButton *DccDeny = nullptr;
    QCheckBox *DccServerEmulation = nullptr;
    QCheckBox *DccAutodetectIp = nullptr;

    void done(int result) override;

private:
    void updateEnabled();
    SettingsStore &m_store;
};

} // namespace kivo
