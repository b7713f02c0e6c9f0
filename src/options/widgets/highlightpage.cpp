#include "options/widgets/highlightpage.h"

#include "options/widgets/twinedithighlight.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

HighlightPage::HighlightPage(HighlightListModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    RuleList = new QListWidget(this);
    RuleList->setObjectName("RuleList");
    AddButton = new QPushButton("&Add", this);
    AddButton->setObjectName(QStringLiteral("AddButton"));
    ModifyButton = new QPushButton("&Modify", this);
    ModifyButton->setObjectName(QStringLiteral("ModifyButton"));
    DeleteButton = new QPushButton("&Delete", this);
    DeleteButton->setObjectName(QStringLiteral("DeleteButton"));
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(AddButton);
    buttons->addWidget(ModifyButton);
    buttons->addWidget(DeleteButton);
    buttons->addStretch();
    auto *row = new QHBoxLayout;
    row->addWidget(RuleList, 1);
    row->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *caption = new QLabel("Highlights:", this);
    caption->setObjectName("HighlightsLabel");
    layout->addWidget(caption);
    layout->addLayout(row);

    connect(AddButton, &QPushButton::clicked, this, &HighlightPage::AddClick);
    connect(ModifyButton, &QPushButton::clicked, this, &HighlightPage::ModifyClick);
    connect(DeleteButton, &QPushButton::clicked, this, &HighlightPage::DeleteClick);
    refresh(0);
}

// Clearing the list loses the selection, so the caller names the row to select afterwards. A
// number outside the list, such as 0 or -1 on an empty one, selects nothing.
void HighlightPage::refresh(int select)
{
    RuleList->clear();
    RuleList->addItems(m_model.Words());
    if (select >= 0 && select < RuleList->count())
        RuleList->setCurrentRow(select);
}

std::optional<HighlightRule> HighlightPage::edit(bool existing, const HighlightRule &rule)
{
    // A set hook replaces the dialog completely; an empty result means cancelled on both ways, and
    // the callers then leave the model alone.
    if (EditRule)
        return EditRule(existing, rule);
    TwinEditHighlight editor(existing ? TwinEditHighlight::Purpose::Edit : TwinEditHighlight::Purpose::Add,
                             this);
    editor.SetRule(rule);
    if (editor.exec() != QDialog::Accepted)
        return std::nullopt;
    return editor.Rule();
}

void HighlightPage::AddClick()
{
    if (const std::optional<HighlightRule> rule = edit(false, HighlightRule())) {
        m_model.Add(*rule);
        // Selects the last row, where a rule appended by the model appears.
        refresh(m_model.Count() - 1);
    }
}

void HighlightPage::ModifyClick()
{
    const int row = RuleList->currentRow();
    // The current row is -1 when nothing is selected, which must not reach the model as an index.
    if (row < 0)
        return;
    if (const std::optional<HighlightRule> rule = edit(true, m_model.Rule(row))) {
        m_model.Modify(row, *rule);
        refresh(row);
    }
}

void HighlightPage::DeleteClick()
{
    const int row = RuleList->currentRow();
    if (row < 0)
        return;
    const bool yes = AskYesNo
                         ? AskYesNo(HighlightListModel::RemoveTitle(), HighlightListModel::RemoveQuestion())
                         : QMessageBox::question(this, HighlightListModel::RemoveTitle(),
                                                 HighlightListModel::RemoveQuestion(),
                                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    if (!yes)
        return;
    m_model.Remove(row);
    // Keeps the selection near the removed rule. Removing row 2 of three leaves two rules, so
    // min(2, 1) selects row 1; removing the only rule gives -1 and no selection.
    refresh(qMin(row, m_model.Count() - 1));
}

} // namespace kivo
