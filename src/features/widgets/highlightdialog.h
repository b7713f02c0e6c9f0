#pragma once

#include <QDialog>

class QPushButton;

namespace kivo {

class HighlightPage;
class SettingsStore;

// The highlight options alone ("Options - Highlighting"). The rule list is written with every
// change, whatever the answer; "&OK" takes over the switches: all four followed by
// ApplySettings (which also reloads the rule table), or, for the first-time wizard, only the
// engine and beep switches followed by SaveSettings.
class HighlightDialog : public QDialog
{
    Q_OBJECT
public:
    enum class TakeOver { AllAndApply, EngineAndBeepAndSave };

    HighlightDialog(SettingsStore &store, TakeOver takeOver, QWidget *parent = nullptr);

    void accept() override;

    HighlightPage *Page = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;

private:
    SettingsStore &m_store;
    TakeOver m_takeOver;
};

} // namespace kivo
