#include "app/widgets/aboutbox.h"

#include "app/core/tmainform.h"
#include "base/productversion.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

AboutBox::AboutBox(const QString &scriptVersion, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TAboutBox"));
    setWindowTitle(QStringLiteral("About"));
    ProductLabel = new QLabel(TMainForm::Caption(), this);
    ProductLabel->setObjectName(QStringLiteral("ProductLabel"));
    QFont large = ProductLabel->font();
    large.setBold(true);
    large.setPointSizeF(large.pointSizeF() * 1.5);
    ProductLabel->setFont(large);
    VersionLabel = new QLabel(QStringLiteral("version " KIVO_VERSION), this);
    VersionLabel->setObjectName(QStringLiteral("VersionLabel"));
    // The script's text is shown as it is, never as markup.
    ScriptVersionLabel = new QLabel(this);
    ScriptVersionLabel->setObjectName(QStringLiteral("ScriptVersion"));
    ScriptVersionLabel->setProperty("languageData", true);
    ScriptVersionLabel->setTextFormat(Qt::PlainText);
    ScriptVersionLabel->setWordWrap(true);
    ScriptVersionLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ScriptVersionLabel->setText(scriptVersion);
    OkButton = new QPushButton(QStringLiteral("OK"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(ProductLabel);
    layout->addWidget(VersionLabel);
    layout->addSpacing(12);
    layout->addWidget(ScriptVersionLabel);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    ScriptVersionLabel->setMinimumWidth(320);

    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace kivo
