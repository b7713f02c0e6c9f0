#pragma once

#include "dcc/core/dccenvironment.h"

#include <QDialog>

class QDialogButtonBox;
class QLabel;

namespace kivo::dcc {

// One of DCC's questions (a file offer, a resume, a chat offer) as a dialog: the question's
// lines beside the question icon, the warning the offer carries in a box of its own, and Yes
// and No (and Cancel for the resume). Opened with open(), never exec(): the answer arrives
// through `answered` once the user chooses, while the connections' lines go on being
// handled. Closing it answers No, or Cancel where Cancel is offered. With a warning, No is
// the default button.
class DccQuestionDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Buttons { YesNo, YesNoCancel };
    // Lines wider than this are shortened in the middle (the whole line is the tooltip).
    static constexpr int MaxLineWidth = 440;

    DccQuestionDialog(const QString &title, const QString &text, bool warning, Buttons buttons,
                      QWidget *parent = nullptr);

    QDialogButtonBox *ButtonBox = nullptr;
    QLabel *WarningText = nullptr; // null without a warning
    QList<QLabel *> Lines;

signals:
    void answered(kivo::dcc::DccPrompts::Answer answer);

private:
    Buttons m_buttons;
};

} // namespace kivo::dcc
