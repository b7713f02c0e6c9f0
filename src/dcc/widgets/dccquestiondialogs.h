#pragma once

#include "dcc/core/dccenvironment.h"

class QWidget;

namespace kivo::dcc {

// DCC's questions as dialogs of the main window (DccQuestionDialog) and its messages as
// message boxes. Neither blocks: each opens window-modal and answers when the user chooses
// (closing it answers no, or cancel), so the lines of every connection go on being handled
// meanwhile.
class DccQuestionDialogs : public DccPrompts
{
public:
    explicit DccQuestionDialogs(QWidget *parent) : m_parent(parent) {}
    void AskYesNo(const QString &title, const QString &text, bool warning,
                  std::function<void(bool)> answer) override;
    void AskYesNoCancel(const QString &title, const QString &text,
                        std::function<void(Answer)> answer) override;
    void ShowMessage(const QString &title, const QString &text) override;

private:
    QWidget *m_parent;
};

} // namespace kivo::dcc
