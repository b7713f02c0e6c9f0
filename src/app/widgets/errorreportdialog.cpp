#include "app/widgets/errorreportdialog.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

ErrorReportDialog::ErrorReportDialog(const QStringList &messages, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmErrorReport"));
    setWindowTitle(QStringLiteral("Kivo Core Component Faulty **System Failure** Bug-report:"));
    Messages = new QPlainTextEdit(this);
    Messages->setReadOnly(true);
    Messages->setLineWrapMode(QPlainTextEdit::NoWrap);
    Messages->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Messages->setPlainText(messages.join(u'\n'));
    CopyButton = new QPushButton(QStringLiteral("&Copy to clipboard"), this);
    CopyButton->setObjectName(QStringLiteral("CopyButton"));
    ExitButton = new QPushButton(QStringLiteral("&Exit"), this);
    ExitButton->setObjectName(QStringLiteral("ExitButton"));
    ExitButton->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(CopyButton);
    buttons->addStretch();
    buttons->addWidget(ExitButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Messages, 1);
    layout->addLayout(buttons);
    resize(560, 320);

    connect(CopyButton, &QPushButton::clicked, this, [this] { CopyClick(); });
    connect(ExitButton, &QPushButton::clicked, this, &QDialog::accept);
}

void ErrorReportDialog::CopyClick()
{
    // copy() takes only the selected text, so everything is selected first; the selection stays
    // visible afterwards.
    Messages->selectAll();
    Messages->copy();
}

} // namespace kivo
