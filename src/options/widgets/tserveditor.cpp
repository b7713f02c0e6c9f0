/*
 * Builds the form for one server entry and carries a ServerEntry into its fields and back out. The
 * purpose changes the title and the OK caption, not the behaviour. To edit an entry, the caller
 * runs SetEntry() before showing the dialog; OkClick() then has ServerList::fromEditor() turn the
 * field texts into an entry, which is kept in m_entry for Entry() to return.
 */
#include "options/widgets/tserveditor.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

TServEditor::TServEditor(Purpose purpose, const QStringList &groups, QWidget *parent) : QDialog(parent)
{
    setObjectName("TServEditor");
    setWindowTitle(purpose == Purpose::Add ? QStringLiteral("Add Server") : QStringLiteral("Edit Server"));
    auto *form = new QFormLayout;
    DescriptionEdit = new QLineEdit(this);
    HostEdit = new QLineEdit(this);
    PortEdit = new QLineEdit(this);
    PortEdit->setToolTip("+=SSL");
    PortEdit->setStatusTip("+=SSL");
    GroupBox = new QComboBox(this);
    GroupBox->setEditable(true);
    GroupBox->addItems(groups);
    // Filling an empty combo box selects its first item; -1 clears that, so a new entry does not
    // silently take the first group.
    GroupBox->setCurrentIndex(-1);
    PasswordEdit = new QLineEdit(this);
    PasswordEdit->setEchoMode(QLineEdit::Password);
    NickEdit = new QLineEdit(this);
    form->addRow("Description:", DescriptionEdit);
    form->addRow("IRC Hostname:", HostEdit);
    form->addRow("Port:", PortEdit);
    form->addRow("Group:", GroupBox);
    form->addRow("Password:", PasswordEdit);
    form->addRow("Nickname:", NickEdit);

    OkButton =
        new QPushButton(purpose == Purpose::Add ? QStringLiteral("Ok") : QStringLiteral("&Edit"), this);
    OkButton->setDefault(true);
    CancelButton = new QPushButton("&Cancel", this);
    connect(OkButton, &QPushButton::clicked, this, &TServEditor::OkClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(360);
}

void TServEditor::SetEntry(const ServerEntry &entry)
{
    DescriptionEdit->setText(entry.description);
    HostEdit->setText(entry.host);
    PortEdit->setText(entry.port);
    // Set as text, not by index, so a group missing from the list is still shown.
    GroupBox->setEditText(entry.group);
    const bool placeholder = entry.password == QString(ServerList::emptyPasswordPlaceholder);
    PasswordEdit->setText(placeholder ? QString() : entry.password);
    NickEdit->setText(entry.nick);
}

void TServEditor::OkClick()
{
    // No result means the fields were refused: the dialog stays open with the typed text, and
    // m_entry keeps its former value.
    const std::optional<ServerEntry> entry =
        ServerList::fromEditor(DescriptionEdit->text(), HostEdit->text(), PortEdit->text(),
                               GroupBox->currentText(), PasswordEdit->text(), NickEdit->text());
    if (!entry)
        return;
    // Stored before accept(), so that whoever handles the accepted signal already reads the new
    // entry.
    m_entry = *entry;
    accept();
}

} // namespace kivo
