#include "options/widgets/serverpage.h"

#include "options/widgets/tserveditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kivo {

ServerPage::ServerPage(ServerPageModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    GroupBox = new QComboBox(this);
    GroupBox->setObjectName("GroupBox");
    ServerBox = new QComboBox(this);
    ServerBox->setObjectName("ServerBox");
    auto *choose = new QFormLayout;
    choose->addRow("IRC Network group:", GroupBox);
    choose->addRow("IRC Server:", ServerBox);

    auto *details = new QGroupBox("Server details:", this);
    details->setObjectName(QStringLiteral("ServerDetailsGroup"));
    HostEdit = new QLineEdit(details);
    HostEdit->setObjectName(QStringLiteral("HostEdit"));
    PortEdit = new QLineEdit(details);
    PortEdit->setObjectName(QStringLiteral("PortEdit"));
    NickEdit = new QLineEdit(details);
    NickEdit->setObjectName(QStringLiteral("NickEdit"));
    for (QLineEdit *edit : {HostEdit, PortEdit, NickEdit})
        edit->setReadOnly(true);
    SslBox = new QCheckBox("SSL Server", details);
    SslBox->setObjectName(QStringLiteral("SslBox"));
    // Shows the entry's port; changed only through the editor.
    SslBox->setAttribute(Qt::WA_TransparentForMouseEvents);
    SslBox->setFocusPolicy(Qt::NoFocus);
    auto *detailsForm = new QFormLayout(details);
    detailsForm->addRow("Hostname:", HostEdit);
    detailsForm->addRow("Port:", PortEdit);
    detailsForm->addRow("Nickname:", NickEdit);
    detailsForm->addRow(QString(), SslBox);

    AddButton = new QPushButton("&Add", this);
    AddButton->setObjectName(QStringLiteral("AddButton"));
    EditButton = new QPushButton("&Edit", this);
    EditButton->setObjectName(QStringLiteral("EditButton"));
    DeleteButton = new QPushButton("&Delete", this);
    DeleteButton->setObjectName(QStringLiteral("DeleteButton"));
    ConnectButton = new QPushButton("&Connect To Server", this);
    ConnectButton->setObjectName(QStringLiteral("ConnectButton"));
    auto *buttons = new QGridLayout;
    buttons->addWidget(AddButton, 0, 0);
    buttons->addWidget(EditButton, 0, 1);
    buttons->addWidget(DeleteButton, 0, 2);
    buttons->addWidget(ConnectButton, 1, 0, 1, 3);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(choose);
    layout->addWidget(details);
    layout->addLayout(buttons);

    connect(GroupBox, &QComboBox::activated, this, [this](int index) {
        m_model.ChooseGroup(index);
        Refresh();
    });
    connect(ServerBox, &QComboBox::activated, this, [this](int index) {
        m_model.ChooseServer(index);
        showDetails();
    });
    connect(AddButton, &QPushButton::clicked, this, &ServerPage::AddClick);
    connect(EditButton, &QPushButton::clicked, this, &ServerPage::EditClick);
    connect(DeleteButton, &QPushButton::clicked, this, &ServerPage::DeleteClick);
    connect(ConnectButton, &QPushButton::clicked, this, &ServerPage::ConnectClick);
    Refresh();
}

void ServerPage::Refresh()
{
    // Clearing and refilling passes through indexes that nobody chose. The blockers keep these
    // changes from listeners of the two boxes until the function returns.
    const QSignalBlocker blockGroups(GroupBox);
    const QSignalBlocker blockServers(ServerBox);
    GroupBox->clear();
    GroupBox->addItems(m_model.Groups());
    GroupBox->setCurrentIndex(m_model.GroupIndex());
    ServerBox->clear();
    ServerBox->addItems(m_model.Servers());
    // An index of -1 from the model leaves the box without a current server.
    ServerBox->setCurrentIndex(m_model.ServerIndex());
    showDetails();
}

// Without a shown server the fields are emptied and the buttons that need one are disabled; "&Add"
// stays usable, so a first server can be entered.
void ServerPage::showDetails()
{
    const std::optional<ServerEntry> shown = m_model.Shown();
    HostEdit->setText(shown ? shown->host : QString());
    PortEdit->setText(shown ? shown->portNumber() : QString());
    NickEdit->setText(shown ? shown->nick : QString());
    SslBox->setChecked(shown && shown->isSsl());
    EditButton->setEnabled(shown.has_value());
    DeleteButton->setEnabled(shown.has_value());
    ConnectButton->setEnabled(shown.has_value());
}

// Gets an entry from the hook or from the modal editor. An empty result means cancelled. The given
// entry fills the editor in; AddClick passes none, so the editor keeps its initial content.
std::optional<ServerEntry> ServerPage::edit(bool existing, const std::optional<ServerEntry> &entry)
{
    if (EditServer)
        return EditServer(existing, m_model.EditorGroups(), entry);
    TServEditor editor(existing ? TServEditor::Purpose::Edit : TServEditor::Purpose::Add,
                       m_model.EditorGroups(), this);
    if (entry)
        editor.SetEntry(*entry);
    if (editor.exec() != QDialog::Accepted)
        return std::nullopt;
    return editor.Entry();
}

bool ServerPage::ask(const QString &title, const QString &text)
{
    if (AskYesNo)
        return AskYesNo(title, text);
    return QMessageBox::question(this, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void ServerPage::AddClick()
{
    if (const std::optional<ServerEntry> entry = edit(false, std::nullopt)) {
        m_model.Add(*entry);
        Refresh();
    }
}

void ServerPage::EditClick()
{
    // A copy is kept, because the shown entry is handed to the editor and the model is changed
    // only after that has closed.
    const std::optional<ServerEntry> shown = m_model.Shown();
    if (!shown)
        return;
    if (const std::optional<ServerEntry> entry = edit(true, shown)) {
        m_model.Edit(*entry);
        Refresh();
    }
}

void ServerPage::DeleteClick()
{
    // The button is disabled without a server, but the method is public and can be called
    // directly, so it checks again before asking.
    if (!m_model.Shown())
        return;
    if (!ask(ServerPageModel::DeleteTitle(), ServerPageModel::DeleteQuestion()))
        return;
    m_model.Delete();
    // The model decides which server is shown after the deletion; the page only reads its indexes
    // again.
    Refresh();
}

void ServerPage::ConnectClick()
{
    const std::optional<ServerEntry> shown = m_model.Shown();
    // Does nothing when no server is shown or when the owner has not set a connect handler.
    if (shown && OnConnect)
        OnConnect(*shown);
}

} // namespace kivo
