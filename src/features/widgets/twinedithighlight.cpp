/*
 * Edits one highlight rule: the constructor fills the widgets from a given rule and Rule reads
 * them back into a new one. Both directions use widget positions as the stored numbers, the radio
 * button id for the trigger and the combo index for the colour, so reordering either would change
 * what existing rules mean. The dialog stores nothing itself; its caller fetches Rule after an
 * accepted exec.
 */
#include "features/widgets/twinedithighlight.h"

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
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace kivo {

namespace {

constexpr int swatchHeight = 14;
constexpr int swatchWidth = 96;

QPixmap swatch(int colour)
{
    // Four pixels less than the row height, 96 by 10, which leaves a gap between neighbouring
    // swatches.
    QPixmap picture(swatchWidth, swatchHeight - 4);
    picture.fill(QColor::fromRgb(PaletteRgb(colour)));
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    // A one pixel pen draws one pixel beyond the rectangle's size, so 96 by 10 shrinks to 95 by 9
    // to keep the right and bottom edges inside the picture.
    painter.drawRect(picture.rect().adjusted(0, 0, -1, -1));
    return picture;
}

} // namespace

TwinEditHighlight::TwinEditHighlight(Purpose purpose, const HighlightRule &rule, QWidget *parent)
    : QDialog(parent)
{
    const bool adding = purpose == Purpose::Add;
    setWindowTitle(adding ? QStringLiteral("Add highlight.") : QStringLiteral("Edit highlight."));

    Word = new QLineEdit(rule.word, this);

    auto *triggers = new QGroupBox(QStringLiteral("Highlight triggers on:"), this);
    auto *triggerLayout = new QVBoxLayout(triggers);
    Trigger = new QButtonGroup(this);
    const QString triggerTexts[] = {QStringLiteral("Nick and Message"), QStringLiteral("Nick only"),
                                    QStringLiteral("Message only")};
    for (int i = 0; i < 3; ++i) {
        auto *button = new QRadioButton(triggerTexts[i], triggers);
        Trigger->addButton(button, i);
        triggerLayout->addWidget(button);
    }
    // button() returns null for an unknown id, so a trigger such as 7 falls back to 0.
    Trigger->button(rule.trigger >= 0 && rule.trigger <= 2 ? rule.trigger : 0)->setChecked(true);

    Colour = new QComboBox(this);
    // The plain delegate keeps the entries as high as their size hint (the styled menu one
    // would make them menu items).
    Colour->setItemDelegate(new QStyledItemDelegate(Colour));
    Colour->setIconSize(QSize(swatchWidth, swatchHeight - 4));
    Colour->addItem(QString());
    Colour->setItemData(0, QStringLiteral("No colour"), Qt::ToolTipRole);
    // Entry 0 means no colour, so palette colour i sits at index i + 1: a rule.colour of 5 shows
    // palette colour 4.
    for (int i = 0; i < PaletteSize; ++i)
        Colour->addItem(QIcon(swatch(i)), QString());
    // The bound is inclusive because the empty entry counts too; it has no icon to give it the
    // same height.
    for (int i = 0; i <= PaletteSize; ++i)
        Colour->setItemData(i, QSize(swatchWidth + 8, swatchHeight), Qt::SizeHintRole);
    Colour->setCurrentIndex(rule.colour >= 0 && rule.colour <= PaletteSize ? rule.colour : 0);

    OkButton = new QPushButton(adding ? QStringLiteral("&Add") : QStringLiteral("&Edit"), this);
    CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    OkButton->setDefault(true);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Highlight:"), Word);
    form->addRow(triggers);
    form->addRow(QStringLiteral("Color:"), Colour);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(320, sizeHint().height());

    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

HighlightRule TwinEditHighlight::Rule() const
{
    HighlightRule rule;
    rule.word = Word->text();
    // checkedId and currentIndex give -1 when nothing is chosen; mapping that to 0 keeps the rule
    // within the range the constructor accepts.
    rule.trigger = Trigger->checkedId() >= 0 ? Trigger->checkedId() : 0;
    rule.colour = Colour->currentIndex() >= 0 ? Colour->currentIndex() : 0;
    return rule;
}

} // namespace kivo
