#include "dcc/widgets/dccquestiondialogs.h"

#include "dcc/widgets/dccquestiondialog.h"

#include <QMessageBox>

namespace kivo::dcc {

namespace {

void ask(DccQuestionDialog *dialog, std::function<void(DccPrompts::Answer)> answer)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &DccQuestionDialog::answered, dialog, std::move(answer));
    dialog->open();
}

} // namespace

void DccQuestionDialogs::AskYesNo(const QString &title, const QString &text, bool warning,
                                  std::function<void(bool)> answer)
{
    ask(new DccQuestionDialog(title, text, warning, DccQuestionDialog::Buttons::YesNo, m_parent),
        [answer = std::move(answer)](Answer a) { answer(a == Answer::Yes); });
}

void DccQuestionDialogs::AskYesNoCancel(const QString &title, const QString &text,
                                        std::function<void(Answer)> answer)
{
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
