#pragma once

#include "dcc/core/dccenvironment.h"

#include <memory>

class QWidget;

namespace kivo::dcc {

class DccQuestionDialog;

// DCC's questions as dialogs of the main window (DccQuestionDialog) and its messages as
// message boxes. Neither blocks: each opens window-modal and answers when the user chooses
// (closing it answers no, or cancel), so the lines of every connection go on being handled
// meanwhile.
//
// Offers come from the network: while MaxOpen questions wait for the user, a further one is
// answered at once as nobody asked it (no, or cancel), so a flood of offers cannot fill the
// screen with dialogs.
class DccQuestionDialogs : public DccPrompts
{
public:
    static constexpr int MaxOpen = 5;

    explicit DccQuestionDialogs(QWidget *parent) : m_parent(parent) {}
    void AskYesNo(const QString &title, const QString &text, bool warning,
                  std::function<void(bool)> answer) override;
    void AskYesNoCancel(const QString &title, const QString &text,
                        std::function<void(Answer)> answer) override;
    void ShowMessage(const QString &title, const QString &text) override;

    int OpenQuestions() const { return *m_open; }

private:
    void ask(DccQuestionDialog *dialog, std::function<void(Answer)> answer);

    QWidget *m_parent;
    std::shared_ptr<int> m_open = std::make_shared<int>(0);
};

} // namespace kivo::dcc
