#include "options/widgets/tserveditor.h"

#include <QCheckBox>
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
    if (purpose == Purpose::Edit)
        setProperty("languageData", true); // the module keys the caption of adding
    setWindowTitle(purpose == Purpose::Add ? QStringLiteral("Add Server") : QStringLiteral("Edit Server"));
    auto *form = new QFormLayout;
    DescriptionEdit = new QLineEdit(this);
    DescriptionEdit->setObjectName(QStringLiteral("DescriptionEdit"));
    HostEdit = new QLineEdit(this);
    HostEdit->setObjectName(QStringLiteral("HostEdit"));
    PortEdit = new QLineEdit(this);
    PortEdit->setObjectName(QStringLiteral("PortEdit"));
    PortEdit->setToolTip("+=SSL");
    PortEdit->setStatusTip("+=SSL");
    GroupBox = new QComboBox(this);
    GroupBox->setObjectName(QStringLiteral("GroupBox"));
    GroupBox->setEditable(true);
    GroupBox->addItems(groups);
    GroupBox->setCurrentIndex(-1);
    PasswordEdit = new QLineEdit(this);
    PasswordEdit->setObjectName(QStringLiteral("PasswordEdit"));
    PasswordEdit->setEchoMode(QLineEdit::Password);
    NickEdit = new QLineEdit(this);
    NickEdit->setObjectName(QStringLiteral("NickEdit"));
    form->addRow("Description:", DescriptionEdit);
    form->addRow("IRC Hostname:", HostEdit);
    form->addRow("Port:", PortEdit);
    form->addRow("Group:", GroupBox);
    form->addRow("Password:", PasswordEdit);
    form->addRow("Nickname:", NickEdit);
    MechanismBox = new QComboBox(this);
    MechanismBox->setObjectName(QStringLiteral("MechanismBox"));
    MechanismBox->addItems({"None", "PLAIN", "EXTERNAL", "SCRAM-SHA-256"});
    AccountEdit = new QLineEdit(this);
    AccountEdit->setObjectName(QStringLiteral("AccountEdit"));
    SaslPasswordEdit = new QLineEdit(this);
    SaslPasswordEdit->setObjectName(QStringLiteral("SaslPasswordEdit"));
    SaslPasswordEdit->setEchoMode(QLineEdit::Password);
    CertificateEdit = new QLineEdit(this);
    CertificateEdit->setObjectName(QStringLiteral("CertificateEdit"));
    CertificateEdit->setPlaceholderText("PEM file with certificate and key");
    RequiredBox = new QCheckBox("Disconnect when the login fails", this);
    RequiredBox->setObjectName(QStringLiteral("RequiredBox"));
    form->addRow("SASL login:", MechanismBox);
    form->addRow("Account:", AccountEdit);
    form->addRow("SASL password:", SaslPasswordEdit);
    form->addRow("Client certificate:", CertificateEdit);
    form->addRow(QString(), RequiredBox);
    const auto enableLogin = [this] {
        const QString mechanism = MechanismBox->currentText();
        const bool login = MechanismBox->currentIndex() > 0;
        AccountEdit->setEnabled(login);
        SaslPasswordEdit->setEnabled(login && mechanism != u"EXTERNAL");
        RequiredBox->setEnabled(login);
    };
    connect(MechanismBox, &QComboBox::currentIndexChanged, this, enableLogin);
    enableLogin();

    OkButton =
        new QPushButton(purpose == Purpose::Add ? QStringLiteral("Ok") : QStringLiteral("&Edit"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setDefault(true);
    CancelButton = new QPushButton("&Cancel", this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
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
    GroupBox->setEditText(entry.group);
    const bool placeholder = entry.password == QString(ServerList::emptyPasswordPlaceholder);
    PasswordEdit->setText(placeholder ? QString() : entry.password);
    NickEdit->setText(entry.nick);
    const int mechanism = MechanismBox->findText(entry.saslMechanism);
    MechanismBox->setCurrentIndex(mechanism > 0 ? mechanism : 0);
    AccountEdit->setText(entry.saslAccount);
    SaslPasswordEdit->setText(entry.saslPassword);
    CertificateEdit->setText(entry.clientCertificate);
    RequiredBox->setChecked(entry.saslRequired);
}

void TServEditor::OkClick()
{
    const std::optional<ServerEntry> entry =
        ServerList::fromEditor(DescriptionEdit->text(), HostEdit->text(), PortEdit->text(),
                               GroupBox->currentText(), PasswordEdit->text(), NickEdit->text());
    if (!entry)
        return;
    m_entry = *entry;
    m_entry.saslMechanism = MechanismBox->currentIndex() > 0 ? MechanismBox->currentText() : QString();
    m_entry.saslAccount = AccountEdit->text();
    m_entry.saslPassword = SaslPasswordEdit->text();
    m_entry.clientCertificate = CertificateEdit->text();
    m_entry.saslRequired = RequiredBox->isChecked() && !m_entry.saslMechanism.isEmpty();
    accept();
}

} // namespace kivo
