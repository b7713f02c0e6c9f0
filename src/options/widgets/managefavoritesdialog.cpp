#include "options/widgets/managefavoritesdialog.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace kivo {

ManageFavoritesDialog::ManageFavoritesDialog(FavoritesList &favorites, QWidget *parent)
    : QDialog(parent), m_favorites(favorites)
{
    setObjectName("ManageFavoritesDialog");
    setWindowTitle("Manage favorites.");
    List = new QListWidget(this);
    UpButton = new QPushButton(style()->standardIcon(QStyle::SP_ArrowUp), QString(), this);
    UpButton->setObjectName(QStringLiteral("UpButton"));
    UpButton->setToolTip("Up");
    DownButton = new QPushButton(style()->standardIcon(QStyle::SP_ArrowDown), QString(), this);
    DownButton->setObjectName(QStringLiteral("DownButton"));
    DownButton->setToolTip("Down");
    DeleteButton = new QPushButton("&Delete", this);
    DeleteButton->setObjectName(QStringLiteral("DeleteButton"));
    CloseButton = new QPushButton("&Close", this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    connect(UpButton, &QPushButton::clicked, this, &ManageFavoritesDialog::UpClick);
    connect(DownButton, &QPushButton::clicked, this, &ManageFavoritesDialog::DownClick);
    connect(DeleteButton, &QPushButton::clicked, this, &ManageFavoritesDialog::DeleteClick);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);

    auto *side = new QVBoxLayout;
    side->addWidget(UpButton);
    side->addWidget(DownButton);
    side->addStretch();
    auto *row = new QHBoxLayout;
    row->addWidget(List, 1);
    row->addLayout(side);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(DeleteButton);
    buttons->addStretch();
    buttons->addWidget(CloseButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    refresh(0);
    resize(340, 280);
}

// Rebuilds the rows and restores a selection, which clearing has dropped. An index outside the
// list leaves no row selected, as happens with 0 when there are no favorites.
void ManageFavoritesDialog::refresh(int select)
{
    List->clear();
    List->addItems(m_favorites.descriptions());
    if (select >= 0 && select < List->count())
        List->setCurrentRow(select);
}

void ManageFavoritesDialog::UpClick()
{
    const int row = List->currentRow();
    // The index returned by the move becomes the selected row, so that repeated clicks go on
    // moving the same favorite.
    if (row >= 0)
        refresh(m_favorites.moveUp(row));
}

void ManageFavoritesDialog::DownClick()
{
    const int row = List->currentRow();
    if (row >= 0)
        refresh(m_favorites.moveDown(row));
}

void ManageFavoritesDialog::DeleteClick()
{
    const int row = List->currentRow();
    // Without a selection the row is -1, and the user is not asked at all.
    if (row < 0)
        return;
    const QString title = QStringLiteral("Delete?");
    const QString question = QStringLiteral("Do you wish to delete this favorite entry?");
    const bool yes = AskYesNo ? AskYesNo(title, question)
                              : QMessageBox::question(this, title, question,
                                                      QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    if (!yes)
        return;
    m_favorites.remove(row);
    // The next favorite moves up into the freed row and is selected. If the last of four (row 3)
    // was deleted, min(3, 2) selects row 2; an emptied list gives -1, which refresh ignores.
    refresh(qMin(row, m_favorites.size() - 1));
}

} // namespace kivo
