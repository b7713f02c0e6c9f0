#include "dcc/widgets/dccquestiondialogs.h"

#include "dcc/widgets/dccquestiondialog.h"

#include <QMessageBox>

namespace kivo::dcc {

void DccQuestionDialogs::ask(DccQuestionDialog *dialog, std::function<void(Answer)> answer)
{
    // Counted while the dialog lives, whoever ends it; the count outlives this object.
    ++*m_open;
    QObject::connect(dialog, &QObject::destroyed, [open = m_open] { --*open; });
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &DccQuestionDialog::answered, dialog, std::move(answer));
    dialog->open();
}

void DccQuestionDialogs::AskYesNo(const QString &title, const QString &text, bool warning,
                                  std::function<void(bool)> answer)
{
    if (*m_open >= MaxOpen) {
        answer(false);
        return;
    }
    ask(new DccQuestionDialog(title, text, warning, DccQuestionDialog::Buttons::YesNo, m_parent),
        [answer = std::move(answer)](Answer a) { answer(a == Answer::Yes); });
}

void DccQuestionDialogs::AskYesNoCancel(const QString &title, const QString &text,
                                        std::function<void(Answer)> answer)
{
    if (*m_open >= MaxOpen) {
        answer(Answer::Cancel);
        return;
    }
    ask(new DccQuestionDialog(title, text, false, DccQuestionDialog::Buttons::YesNoCancel, m_parent),
        std::move(answer));
}

void DccQuestionDialogs::ShowMessage(const QString &title, const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::Information, title, text, QMessageBox::Ok, m_parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace kivo::dcc
