#include "features/widgets/tfrmignore.h"

#include "features/core/ignorelistmodel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeView>

namespace kivo {

TfrmIgnore::TfrmIgnore(IgnoreList &list, QWidget *parent)
    : QDialog(parent), Prompts(ListPrompts::modal(this)), m_model(new IgnoreListModel(list, this))
{
    setObjectName(QStringLiteral("TfrmIgnore"));
    setWindowTitle(QStringLiteral("Ignored Users"));

    Rules = new QTreeView(this);
    Rules->setModel(m_model);
    Rules->setRootIsDecorated(false);
    Rules->setUniformRowHeights(true);
    Rules->setAllColumnsShowFocus(true);
    Rules->setSelectionBehavior(QAbstractItemView::SelectRows);
    Rules->setSelectionMode(QAbstractItemView::SingleSelection);
    Rules->header()->setStretchLastSection(true);
    Rules->setColumnWidth(IgnoreListModel::NickColumn, 140);

    UnignoreButton = new QPushButton(QStringLiteral("&Unignore"), this);
    UnignoreButton->setObjectName(QStringLiteral("UnignoreButton"));
    OkButton = new QPushButton(QStringLiteral("Ok"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    UnignoreButton->setAutoDefault(false);
    OkButton->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(UnignoreButton);
    buttons->addStretch();
    buttons->addWidget(OkButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Rules);
    layout->addLayout(buttons);
    resize(420, 280);

    connect(Rules->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TfrmIgnore::updateButtons);
    connect(m_model, &QAbstractItemModel::modelReset, this, &TfrmIgnore::updateButtons);
    connect(UnignoreButton, &QPushButton::clicked, this, &TfrmIgnore::unignore);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    updateButtons();
}

int TfrmIgnore::SelectedRow() const
{
    const QModelIndexList rows = Rules->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TfrmIgnore::SelectRow(int row)
{
    // The Rows flag selects all columns, which selectedRows needs before it reports a row. Setting
    // the current index as well lets the arrow keys go on from there.
    Rules->selectionModel()->select(m_model->index(row, 0),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    Rules->setCurrentIndex(m_model->index(row, 0));
}

void TfrmIgnore::unignore()
{
    const int row = SelectedRow();
    // An unset prompt counts as a refusal, so nothing is removed without a Yes.
    if (row < 0 || !Prompts.AskYesNo ||
        !Prompts.AskYesNo(QStringLiteral("About to unignore someone"),
                          QStringLiteral("Do you wish to unignore this user again?")))
        return;
    m_model->unignore(row);
}

void TfrmIgnore::updateButtons()
{
    UnignoreButton->setEnabled(SelectedRow() >= 0);
}

} // namespace kivo
