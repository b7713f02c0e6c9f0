#include "app/widgets/runcustomscriptdialog.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

RunCustomScriptDialog::RunCustomScriptDialog(const QStringList &names, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmRunScript"));
    setWindowTitle(QStringLiteral("Run custom script"));
    Scripts = new QListWidget(this);
    Scripts->setObjectName(QStringLiteral("Scripts"));
    Scripts->addItems(names);
    if (Scripts->count() > 0)
        Scripts->setCurrentRow(0);
    RunButton = new QPushButton(QStringLiteral("&Run >>"), this);
    RunButton->setObjectName(QStringLiteral("RunButton"));
    RunButton->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Scripts);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(RunButton);
    layout->addLayout(buttons);
    resize(300, 260);

    connect(RunButton, &QPushButton::clicked, this, [this] { run(); });
    connect(Scripts, &QListWidget::itemActivated, this, [this] { run(); });
}

QString RunCustomScriptDialog::Selected() const
{
    // The current item can stay current after it has been deselected, so being current is not
    // enough to count as chosen.
    const QListWidgetItem *item = Scripts->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

void RunCustomScriptDialog::run()
{
    if (!Selected().isEmpty())
        accept();
}

} // namespace kivo
