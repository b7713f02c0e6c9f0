/*
 * Builds the highlight options page and ties its widgets to two kinds of state. Rule edits run
 * from a button or a double click through the replaceable EditRule and Prompts callbacks into the
 * list model as soon as they are confirmed. The check boxes keep their values until a caller
 * copies them out with TakeOver. Changes of the current row, removed rows and the balloon box lead
 * to updateControls, which works out the enabled states afresh from the widgets.
 */
#include "features/widgets/highlightpage.h"

#include "app/settings/settings.h"
#include "features/core/highlightlistmodel.h"
#include "features/widgets/twinedithighlight.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

HighlightPage::HighlightPage(SettingsStore &store, QWidget *parent)
    : QWidget(parent), Prompts(ListPrompts::modal(this)), m_model(new HighlightListModel(store, this))
{
    // EditRule is a public member that can be copied, so it holds the page through a QPointer:
    // once the page is destroyed the guard is null and the editor opens without a parent.
    QPointer<QWidget> owner(this);
    EditRule = [owner](bool adding, HighlightRule &rule) {
        TwinEditHighlight editor(adding ? TwinEditHighlight::Purpose::Add : TwinEditHighlight::Purpose::Edit,
                                 rule, owner);
        // On Cancel the caller's rule is left untouched, so addRule and modifyRule have nothing to
        // undo.
        if (editor.exec() != QDialog::Accepted)
            return false;
        rule = editor.Rule();
        return true;
    };

    EnableBox = new QCheckBox(QStringLiteral("Enable Kivo highlighting engine."), this);
    Rules = new QListView(this);
    Rules->setModel(m_model);
    Rules->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Rules->setSelectionMode(QAbstractItemView::SingleSelection);
    auto *rulesLabel = new QLabel(QStringLiteral("Highlights:"), this);
    rulesLabel->setBuddy(Rules);
    AddButton = new QPushButton(QStringLiteral("&Add"), this);
    ModifyButton = new QPushButton(QStringLiteral("&Modify"), this);
    DeleteButton = new QPushButton(QStringLiteral("&Delete"), this);
    // Push buttons inside a QDialog are auto-default and would compete for the Enter key;
    // switching that off leaves Enter to the surrounding dialog's buttons.
    for (QPushButton *button : {AddButton, ModifyButton, DeleteButton})
        button->setAutoDefault(false);
    BeepBox = new QCheckBox(QStringLiteral("Also 'beep' when a highlight event occur."), this);
    BalloonBox = new QCheckBox(QStringLiteral("Show highlights in tray (balloontips)"), this);
    BalloonHideBox = new QCheckBox(QStringLiteral("Hide Kivo in tray when minimized."), this);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(AddButton);
    buttons->addWidget(ModifyButton);
    buttons->addWidget(DeleteButton);
    buttons->addStretch();
    auto *list = new QGridLayout;
    list->addWidget(rulesLabel, 0, 0);
    list->addWidget(Rules, 1, 0);
    list->addLayout(buttons, 1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(EnableBox);
    layout->addLayout(list, 1);
    layout->addWidget(BeepBox);
    layout->addWidget(BalloonBox);
    layout->addWidget(BalloonHideBox);

    // setModel gives the view a new selection model, so this connection must come after it.
    connect(Rules->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &HighlightPage::updateControls);
    // The view moves its current index while the doomed row still exists; this second pass reads
    // the selection once the row is gone.
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &HighlightPage::updateControls);
    connect(Rules, &QListView::doubleClicked, this, &HighlightPage::modifyRule);
    connect(BalloonBox, &QCheckBox::toggled, this, &HighlightPage::updateControls);
    connect(AddButton, &QPushButton::clicked, this, &HighlightPage::addRule);
    connect(ModifyButton, &QPushButton::clicked, this, &HighlightPage::modifyRule);
    connect(DeleteButton, &QPushButton::clicked, this, &HighlightPage::deleteRule);
    updateControls();
}

int HighlightPage::SelectedRow() const
{
    const QModelIndex current = Rules->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void HighlightPage::SelectRow(int row)
{
    Rules->setCurrentIndex(m_model->index(row));
}

void HighlightPage::Fill(const settings &record)
{
    EnableBox->setChecked(record.highlights_enable);
    BeepBox->setChecked(record.highlights_beep);
    BalloonBox->setChecked(record.highlights_balloon);
    BalloonHideBox->setChecked(record.highlights_balloonhide);
    // setChecked emits toggled only when the state changes, so the direct call brings the hide box
    // in line in either case.
    updateControls();
}

// Writes four switches and leaves the record's other fields alone. A disabled hide box still hands
// over its tick, so that choice survives while balloons are off.
void HighlightPage::TakeOver(settings &record) const
{
    record.highlights_enable = EnableBox->isChecked();
    record.highlights_beep = BeepBox->isChecked();
    record.highlights_balloon = BalloonBox->isChecked();
    record.highlights_balloonhide = BalloonHideBox->isChecked();
}

void HighlightPage::addRule()
{
    HighlightRule rule;
    if (EditRule && EditRule(true, rule)) {
        m_model->addRule(rule);
        // Selecting the last row relies on the model appending new rules.
        SelectRow(m_model->rowCount() - 1);
    }
}

void HighlightPage::modifyRule()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    // The editor works on a copy, so the listed rule changes only through modifyRule after OK.
    HighlightRule rule = m_model->rule(row);
    if (EditRule && EditRule(false, rule))
        m_model->modifyRule(row, rule);
}

void HighlightPage::deleteRule()
{
    const int row = SelectedRow();
    // Without a selection no question is asked, and an unset AskYesNo counts as No, since calling
    // an empty std::function throws.
    if (row >= 0 && Prompts.AskYesNo &&
        Prompts.AskYesNo(QStringLiteral("Remove?"), QStringLiteral("Do you wish to remove this highlight?")))
        m_model->removeRule(row);
}

void HighlightPage::updateControls()
{
    const bool selected = SelectedRow() >= 0;
    ModifyButton->setEnabled(selected);
    DeleteButton->setEnabled(selected);
    BalloonHideBox->setEnabled(BalloonBox->isChecked());
}

} // namespace kivo
