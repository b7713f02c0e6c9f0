#pragma once

#include "conversation/core/chanmodesmodel.h"

#include <QDialog>
#include <QPointer>

#include <array>
#include <functional>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace kivo {

// The channel mode editor ("Channel Modes [#channel]"): check boxes for t n i m k l p s with
// the key and limit, the topic history, the ban, exception and invite lists on pages chosen
// by buttons, and "&OK", "&Cancel", "&Advanced". Every control writes through to the model
// at once; "&OK" applies the model and closes, or shows its conversion error and stays.
class TChanModes : public QDialog
{
    Q_OBJECT
public:
    explicit TChanModes(ChanModesModel &model, QWidget *parent = nullptr);

    ChanModesModel &Model() const { return *m_model; }

    // Shows an error of the model (a number that is not one); default: a message box.
    std::function<void(const QString &text)> ShowError;
    // Runs the advanced dialog; default: TAdvChanModes modally.
    std::function<void(ChanModesModel &model)> RunAdvanced;

    // ---- controls, named as in the form ----
    QComboBox *Topics = nullptr;
    QCheckBox *ct = nullptr, *cn = nullptr, *ci = nullptr, *cm = nullptr;
    QCheckBox *ck = nullptr, *cl = nullptr, *cp = nullptr, *cs = nullptr;
    QLineEdit *KeyStr = nullptr, *Limit = nullptr;
    QStackedWidget *ModePages = nullptr;
    std::array<QPushButton *, 3> PageButtons{}; // "Active Bans", "Exceptions", "Invites"
    QListWidget *BanList = nullptr, *ExceptionList = nullptr, *InviteList = nullptr;
    std::array<QPushButton *, 3> RemoveButtons{};
    QPushButton *OkBtn = nullptr, *CanBtn = nullptr, *Button1 = nullptr;

    void accept() override;

private:
    QCheckBox *modeBox(char letter, const QString &caption);
    QListWidget *listFor(char list) const;
    void fillList(char list);
    void syncChecks();

    QPointer<ChanModesModel> m_model;
    std::array<std::pair<char, QCheckBox *>, 8> m_boxes{};
    int m_boxCount = 0;
};

} // namespace kivo
