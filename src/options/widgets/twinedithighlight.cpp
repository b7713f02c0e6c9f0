#include "options/widgets/twinedithighlight.h"

#include "textview/core/ircpalette.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kivo {
namespace {

// Draws an opaque, black-framed sample of the colour, 40 by 12 pixels. A one-pixel pen paints one
// pixel past a rectangle's width and height, so the frame is drawn as 39 by 11 to keep its right
// and bottom edges inside the picture.
QIcon swatch(QRgb colour)
{
    QPixmap picture(40, TwinEditHighlight::colourEntryHeight - 2);
    picture.fill(QColor::fromRgb(colour));
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    painter.drawRect(picture.rect().adjusted(0, 0, -1, -1));
    return QIcon(picture);
}

} // namespace

TwinEditHighlight::TwinEditHighlight(Purpose purpose, QWidget *parent) : QDialog(parent)
{
    setObjectName("TwinEditHighlight");
    if (purpose == Purpose::Edit)
        setProperty("languageData", true); // the module keys the caption of adding
    setWindowTitle(purpose == Purpose::Add ? QStringLiteral("Add highlight.")
                                           : QStringLiteral("Edit highlight."));
    WordEdit = new QLineEdit(this);
    WordEdit->setObjectName(QStringLiteral("WordEdit"));

    auto *triggers = new QGroupBox("Highlight triggers on:", this);
    triggers->setObjectName(QStringLiteral("HighlightTriggersOnGroup"));
    auto *triggerLayout = new QVBoxLayout(triggers);
    Triggers = new QButtonGroup(this);
    const char *captions[] = {"Nick and Message", "Nick only", "Message only"};
    for (int i = 0; i < 3; ++i) {
        auto *radio = new QRadioButton(captions[i], triggers);
        Triggers->addButton(radio, i);
        triggerLayout->addWidget(radio);
    }
    Triggers->button(0)->setChecked(true);

    ColourBox = new QComboBox(this);
    ColourBox->setObjectName(QStringLiteral("ColourBox"));
    ColourBox->setIconSize(QSize(40, colourEntryHeight - 2));
    ColourBox->addItem(QString());
    for (int i = 0; i < 16; ++i)
        ColourBox->addItem(swatch(PaletteRgb(i)), QString());
    ColourBox->setCurrentIndex(0);

    auto *form = new QFormLayout;
    form->addRow("Highlight:", WordEdit);
    form->addRow(triggers);
    form->addRow("Color:", ColourBox);

    OkButton =
        new QPushButton(purpose == Purpose::Add ? QStringLiteral("&Add") : QStringLiteral("&Edit"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setDefault(true);
    CancelButton = new QPushButton("&Cancel", this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(300);
}

void TwinEditHighlight::SetRule(const HighlightRule &rule)
{
    WordEdit->setText(rule.word);
    // An unknown trigger has no button, and the current choice then stays.
    if (QAbstractButton *button = Triggers->button(rule.trigger))
        button->setChecked(true);
    // Valid colours are 0 to 16, where 16 is palette colour 15; a value such as -1 or 17 shows as
    // no colour.
    ColourBox->setCurrentIndex(rule.colour >= 0 && rule.colour <= 16 ? rule.colour : 0);
}

HighlightRule TwinEditHighlight::Rule() const
{
    HighlightRule rule;
    rule.word = WordEdit->text();
    // Both widgets report -1 when nothing is chosen, which becomes 0 here.
    rule.trigger = qMax(0, Triggers->checkedId());
    rule.colour = qMax(0, ColourBox->currentIndex());
    return rule;
}

} // namespace kivo
