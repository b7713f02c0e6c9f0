#include "features/widgets/tfrmurls.h"

#include "features/core/urllistmodel.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>

namespace kivo {

TfrmURLs::TfrmURLs(UrlCatcher &catcher, QWidget *parent)
    : QDialog(parent), Prompts(ListPrompts::modal(this)),
      OpenLink([](const QUrl &link) { QDesktopServices::openUrl(link); }),
      m_model(new UrlListModel(catcher, this))
{
    setObjectName(QStringLiteral("TfrmURLs"));
    setWindowTitle(QStringLiteral("Catched URLs"));

    Urls = new QTreeView(this);
    Urls->setModel(m_model);
    Urls->setRootIsDecorated(false);
    Urls->setUniformRowHeights(true);
    Urls->setAllColumnsShowFocus(true);
    Urls->setSelectionBehavior(QAbstractItemView::SelectRows);
    Urls->setSelectionMode(QAbstractItemView::SingleSelection);
    Urls->setContextMenuPolicy(Qt::CustomContextMenu);
    Urls->header()->setStretchLastSection(true);
    Urls->setColumnWidth(UrlListModel::NickColumn, 130);

    VisitButton = new QPushButton(QStringLiteral("&Visit"), this);
    VisitButton->setObjectName(QStringLiteral("VisitButton"));
    ClearButton = new QPushButton(QStringLiteral("&Clear"), this);
    ClearButton->setObjectName(QStringLiteral("ClearButton"));
    CloseButton = new QPushButton(QStringLiteral("&Close"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    for (QPushButton *button : {VisitButton, ClearButton, CloseButton})
        button->setAutoDefault(false);

    ContextMenu = new QMenu(this);
    DeleteUrlAction = ContextMenu->addAction(QStringLiteral("&Delete URL"));
    DeleteFromUserAction = ContextMenu->addAction(QStringLiteral("Delete &all URLs from this user"));
    DeleteSameAction = ContextMenu->addAction(QStringLiteral("Delete all URLs that are the &same"));
    DeleteUrlAction->setObjectName(QStringLiteral("DeleteURL1"));
    DeleteFromUserAction->setObjectName(QStringLiteral("DeleteFromUser1"));
    DeleteSameAction->setObjectName(QStringLiteral("DeleteSame1"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(VisitButton);
    buttons->addWidget(ClearButton);
    buttons->addStretch();
    buttons->addWidget(CloseButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Urls);
    layout->addLayout(buttons);
    resize(560, 320);

    connect(VisitButton, &QPushButton::clicked, this, &TfrmURLs::visit);
    connect(ClearButton, &QPushButton::clicked, this, &TfrmURLs::clearList);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(Urls, &QWidget::customContextMenuRequested, this, &TfrmURLs::showContextMenu);
    connect(DeleteUrlAction, &QAction::triggered, this, [this] {
        deleteRange(QStringLiteral("About to delete a URL"),
                    QStringLiteral("do you wish to delete this URL?"), &UrlListModel::deleteUrl);
    });
    connect(DeleteFromUserAction, &QAction::triggered, this, [this] {
        deleteRange(QStringLiteral("About to delete a range of URLs"),
                    QStringLiteral("do you wish to delete all URLs from this user?"),
                    &UrlListModel::deleteFromNick);
    });
    connect(DeleteSameAction, &QAction::triggered, this, [this] {
        deleteRange(QStringLiteral("About to delete a range of URLs"),
                    QStringLiteral("do you wish to delete all similar URLs?"),
                    &UrlListModel::deleteSameAddress);
    });
}

int TfrmURLs::SelectedRow() const
{
    const QModelIndexList rows = Urls->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TfrmURLs::SelectRow(int row)
{
    Urls->selectionModel()->select(m_model->index(row, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    Urls->setCurrentIndex(m_model->index(row, 0));
}

// Only web links are opened, and through the desktop's URL handler, never a command line: the
// address is whatever someone posted in a channel.
void TfrmURLs::visit()
{
    const int row = SelectedRow();
    // With nothing selected the row is -1 and is passed on as it is, so the model must answer it
    // with an invalid QUrl; the test below then ends the visit before any question.
    const QUrl link = m_model->link(row);
    if (!link.isValid() || !Prompts.AskYesNo)
        return;
    // The default AskYesNo turns these \r\n pairs into \n before showing the text.
    const QString question = QStringLiteral("You are about to open this link:\r\n") + m_model->address(row) +
                             QStringLiteral("\r\n\r\nare you sure you wish to continue?");
    if (Prompts.AskYesNo(QStringLiteral("Open URL"), question) && OpenLink)
        OpenLink(link);
}

void TfrmURLs::clearList()
{
    if (Prompts.AskYesNo &&
        Prompts.AskYesNo(QStringLiteral("About to clear list"),
                         QStringLiteral("Are you sure you wish to clear the catched URL list?")))
        m_model->clear();
}

void TfrmURLs::deleteRange(const QString &title, const QString &question, bool (UrlListModel::*remove)(int))
{
    const int row = SelectedRow();
    // The checks run from left to right, so no question appears without a row to delete.
    if (row < 0 || !Prompts.AskYesNo || !Prompts.AskYesNo(title, question))
        return;
    (m_model->*remove)(row);
}

void TfrmURLs::showContextMenu(const QPoint &pos)
{
    const QModelIndex index = Urls->indexAt(pos);
    // A click on the empty area below the entries gives an invalid index and leaves the selection
    // as it was; the menu then applies to the entry selected before, if there is one.
    if (index.isValid())
        SelectRow(index.row());
    // Item views report the position in viewport coordinates; mapping it from the tree itself
    // would shift the menu by the frame and header. popup returns at once, and the choice arrives
    // later through the actions' triggered signals.
    ContextMenu->popup(Urls->viewport()->mapToGlobal(pos));
}

} // namespace kivo
