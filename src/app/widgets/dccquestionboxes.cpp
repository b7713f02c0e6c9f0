#include "app/widgets/dccquestionboxes.h"

#include <QMessageBox>

namespace kivo {

void DccQuestionBoxes::AskYesNo(const QString &title, const QString &text, bool warning,
                                std::function<void(bool)> answer)
{
    auto *box = new QMessageBox(warning ? QMessageBox::Warning : QMessageBox::Question, title, text,
                                QMessageBox::Yes | QMessageBox::No, m_parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setDefaultButton(QMessageBox::No);
    QObject::connect(box, &QMessageBox::finished, box,
                     [answer = std::move(answer)](int result) { answer(result == QMessageBox::Yes); });
    box->open();
}

void DccQuestionBoxes::AskYesNoCancel(const QString &title, const QString &text,
                                      std::function<void(Answer)> answer)
{
    auto *box = new QMessageBox(QMessageBox::Question, title, text,
                                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, m_parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QMessageBox::finished, box, [answer = std::move(answer)](int result) {
        answer(result == QMessageBox::Yes  ? Answer::Yes
               : result == QMessageBox::No ? Answer::No
                                           : Answer::Cancel);
    });
    box->open();
}

void DccQuestionBoxes::ShowMessage(const QString &title, const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::Information, title, text, QMessageBox::Ok, m_parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace kivo
