#include "features/widgets/tfrmalias.h"

#include "features/core/aliaslistmodel.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>

namespace kivo {

TfrmAlias::TfrmAlias(AliasStore &store, QWidget *parent)
    : QDialog(parent), Prompts(ListPrompts::modal(this)), m_model(new AliasListModel(store, this))
{
    setObjectName(QStringLiteral("TfrmAlias"));
    setWindowTitle(QStringLiteral("Alias editor"));

    AliasList = new QListView(this);
    AliasList->setModel(m_model);
    AliasList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AliasList->setSelectionMode(QAbstractItemView::SingleSelection);
    auto *namesLabel = new QLabel(QStringLiteral("Aliases:"), this);
    namesLabel->setObjectName(QStringLiteral("AliasesLabel"));
    namesLabel->setBuddy(AliasList);

    AliasDoes = new QPlainTextEdit(this);
    AliasDoes->setLineWrapMode(QPlainTextEdit::NoWrap);
    AliasDoes->installEventFilter(this);
    auto *linesLabel = new QLabel(QStringLiteral("Alias does:"), this);
    linesLabel->setObjectName(QStringLiteral("AliasDoesLabel"));
    linesLabel->setBuddy(AliasDoes);

    AddButton = new QPushButton(QStringLiteral("&Add"), this);
    AddButton->setObjectName(QStringLiteral("AddButton"));
    RemoveButton = new QPushButton(QStringLiteral("&Remove"), this);
    RemoveButton->setObjectName(QStringLiteral("RemoveButton"));
    CloseButton = new QPushButton(QStringLiteral("&Close"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    AddButton->setAutoDefault(false);
    RemoveButton->setAutoDefault(false);
    CloseButton->setAutoDefault(false);

    auto *grid = new QGridLayout;
    grid->addWidget(namesLabel, 0, 0);
    grid->addWidget(linesLabel, 0, 1);
    grid->addWidget(AliasList, 1, 0);
    grid->addWidget(AliasDoes, 1, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(AddButton);
    buttons->addWidget(RemoveButton);
    buttons->addStretch();
    buttons->addWidget(CloseButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    resize(520, 300);

    connect(AliasList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (m_removing)
                    return;
                storeLines();
                showLines(current.isValid() ? current.row() : -1);
            });
    connect(AddButton, &QPushButton::clicked, this, &TfrmAlias::addAlias);
    connect(RemoveButton, &QPushButton::clicked, this, &TfrmAlias::removeAlias);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
    showLines(-1);
}

TfrmAlias::~TfrmAlias()
{
    AliasDoes->removeEventFilter(this);
}

int TfrmAlias::SelectedRow() const
{
    const QModelIndex current = AliasList->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TfrmAlias::SelectRow(int row)
{
    AliasList->setCurrentIndex(m_model->index(row));
}

void TfrmAlias::done(int result)
{
    storeLines();
    QDialog::done(result);
}

bool TfrmAlias::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == AliasDoes && event->type() == QEvent::FocusOut)
        storeLines();
    return QDialog::eventFilter(watched, event);
}

void TfrmAlias::showLines(int row)
{
    m_shownRow = row;
    AliasDoes->setPlainText(m_model->lines(row).join(u'\n'));
    // Without a selected name there is nothing to store typed lines under.
    AliasDoes->setEnabled(row >= 0);
    RemoveButton->setEnabled(row >= 0);
}

// Stores what the text area holds for the name it shows (a new name reaches the store with its
// first lines, none included).
void TfrmAlias::storeLines()
{
    if (m_shownRow < 0)
        return;
    QStringList lines = AliasDoes->toPlainText().split(u'\n');
    // The empty line after a final line break is no command line.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    m_model->setLines(m_shownRow, lines);
}

void TfrmAlias::addAlias()
{
    storeLines();
    QString name;
    if (!Prompts.AskText ||
        !Prompts.AskText(QStringLiteral("Aliasname"), QStringLiteral("Name of your new alias"), name))
        return;
    const int row = m_model->addName(name);
    if (row >= 0)
        SelectRow(row);
}

void TfrmAlias::removeAlias()
{
    const int row = SelectedRow();
    if (row < 0 || !Prompts.AskYesNo ||
        !Prompts.AskYesNo(QStringLiteral("You sure?"), QStringLiteral("Do you wish to delete this alias?")))
        return;
    // The lines shown belong to the alias going away: nothing to store. While the row goes,
    // the list moves its current row (before the rows below move up), which must not show or
    // store anything.
    m_shownRow = -1;
    m_removing = true;
    const int next = m_model->removeName(row);
    m_removing = false;
    SelectRow(next);
    showLines(next);
}

} // namespace kivo
