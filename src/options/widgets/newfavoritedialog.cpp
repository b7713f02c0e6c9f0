#include "options/widgets/newfavoritedialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

NewFavoriteDialog::NewFavoriteDialog(const Draft &draft, QWidget *parent) : QDialog(parent)
{
    setObjectName("NewFavoriteDialog");
    setWindowTitle("New favorite:");
    DescriptionEdit = new QLineEdit(draft.description, this);
    DescriptionEdit->setObjectName(QStringLiteral("DescriptionEdit"));
    HostEdit = new QLineEdit(draft.host, this);
    HostEdit->setObjectName(QStringLiteral("HostEdit"));
    PortEdit = new QLineEdit(draft.port, this);
    PortEdit->setObjectName(QStringLiteral("PortEdit"));
    ChannelEdit = new QLineEdit(draft.channel, this);
    ChannelEdit->setObjectName(QStringLiteral("ChannelEdit"));
    auto *form = new QFormLayout;
    form->addRow("Description:", DescriptionEdit);
    form->addRow("Host:", HostEdit);
    form->addRow("Port: (+ = SSL)", PortEdit);
    form->addRow("Channel (#)", ChannelEdit);

    AddButton = new QPushButton("&Add", this);
    AddButton->setObjectName(QStringLiteral("AddButton"));
    AddButton->setDefault(true);
    CancelButton = new QPushButton("&Cancel", this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    connect(AddButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(AddButton);
    buttons->addWidget(CancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(340);
}

Favorite NewFavoriteDialog::Result() const
{
    // Host, port and channel are passed on exactly as typed, with the port as text because it may
    // carry a "+"; makeTarget joins them into a single target.
    return {DescriptionEdit->text(),
            Favorite::makeTarget(HostEdit->text(), PortEdit->text(), ChannelEdit->text())};
}

} // namespace kivo
