#pragma once

#include "conversation/core/floodrules.h"

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace kivo {

class ChanModesModel;

// "Advanced Channel Modes": the modes R, C, O, M, N and the flood protection of +f with its
// five rules (count, action and, but for the text rule, minutes) and its seconds. Filled from
// the model; "&OK" reads every field back (numbers as decimal integers: a field that is not
// one shows the conversion error and nothing is taken), "&Cancel" leaves the model alone.
class TAdvChanModes : public QDialog
{
    Q_OBJECT
public:
    explicit TAdvChanModes(ChanModesModel &model, QWidget *parent = nullptr);

    std::function<void(const QString &text)> ShowError;

    struct RuleRow
    {
        QCheckBox *apply = nullptr;
        QLineEdit *count = nullptr;
        QComboBox *action = nullptr;
        QLineEdit *minutes = nullptr; // none for the text rule
    };
    std::array<QCheckBox *, 5> ModeBoxes{}; // R C O M N
    QCheckBox *FloodBox = nullptr;
    std::array<RuleRow, FloodRules::TypeCount> Rules{};
    QLineEdit *Seconds = nullptr;
    QPushButton *OkBtn = nullptr, *CanBtn = nullptr;

    void accept() override;

private:
    ChanModesModel &m_model;
};

} // namespace kivo
