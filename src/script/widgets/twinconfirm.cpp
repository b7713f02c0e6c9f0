#include "script/widgets/twinconfirm.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo::script {
namespace {

QLabel *named(QLabel *label, const char *name)
{
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

TWinConfirm::TWinConfirm(std::uint32_t address, const QString &typeName, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TWinConfirm"));
    setWindowTitle(QStringLiteral("Apply Object Conversion?"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(
        named(new QLabel(QStringLiteral("The script tries to convert object with the following address:")),
              "AddressCaption"));
    AddressLabel = new QLabel(AddressText(address));
    AddressLabel->setObjectName(QStringLiteral("AddressLabel"));
    AddressLabel->setProperty("languageData", true);
    QFont bold = AddressLabel->font();
    bold.setBold(true);
    AddressLabel->setFont(bold);
    AddressLabel->setIndent(16);
    layout->addWidget(AddressLabel);
    layout->addWidget(
        named(new QLabel(QStringLiteral("This is detected as a following object-type:")), "TypeCaption"));
    TypeLabel = new QLabel(typeName);
    TypeLabel->setObjectName(QStringLiteral("TypeLabel"));
    TypeLabel->setProperty("languageData", true);
    TypeLabel->setFont(bold);
    TypeLabel->setIndent(16);
    layout->addWidget(TypeLabel);
    DefaultChoice = new QCheckBox(QStringLiteral("Make this default choice during this script's session.."));
    DefaultChoice->setObjectName(QStringLiteral("DefaultChoice"));
    layout->addWidget(DefaultChoice);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    YesButton = new QPushButton(QStringLiteral("&Yes"));
    YesButton->setObjectName(QStringLiteral("YesButton"));
    NoButton = new QPushButton(QStringLiteral("&No"));
    NoButton->setObjectName(QStringLiteral("NoButton"));
    YesButton->setAutoDefault(false);
    NoButton->setDefault(true);
    buttons->addWidget(YesButton);
    buttons->addWidget(NoButton);
    layout->addLayout(buttons);
    connect(YesButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(NoButton, &QPushButton::clicked, this, &QDialog::reject); // Escape rejects too
    NoButton->setFocus();
}

QString TWinConfirm::AddressText(std::uint32_t address)
{
    // Upper-casing comes before the prefix is joined on, so the "x" stays small: 0x1a2b gives
    // "0x00001A2B".
    return QStringLiteral("0x") + QString::number(address, 16).toUpper().rightJustified(8, u'0');
}

bool TWinConfirm::Ask(QWidget *parent, std::uint32_t address, const QString &typeName, bool *makeDefault)
{
    TWinConfirm dialog(address, typeName, parent);
    const bool yes = dialog.exec() == QDialog::Accepted;
    // The choice is reported after a No as well; a caller that does not want it passes null.
    if (makeDefault)
        *makeDefault = dialog.DefaultChoice->isChecked();
    return yes;
}

} // namespace kivo::script
