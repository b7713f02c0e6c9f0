#include "server/widgets/channellistpane.h"

#include "server/core/tlistwin.h"
#include "server/widgets/tlistwinview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kivo::server {

ChannelListPane::ChannelListPane(TListWin &list, QWidget *parent) : QWidget(parent), m_list(&list)
{
    setObjectName(QStringLiteral("ChannelListPane"));
    setWindowTitle(list.Caption());
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(2);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(4, 4, 4, 2);
    auto *filterLabel = new QLabel(QStringLiteral("Filter:"), this);
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("ChannelFilter"));
    m_filter->setClearButtonEnabled(true);
    filterLabel->setBuddy(m_filter);
    auto *usersLabel = new QLabel(QStringLiteral("Min. users:"), this);
    m_minUsers = new QSpinBox(this);
    m_minUsers->setObjectName(QStringLiteral("MinUsers"));
    m_minUsers->setRange(0, 1000000);
    usersLabel->setBuddy(m_minUsers);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("ChannelCount"));
    row->addWidget(filterLabel);
    row->addWidget(m_filter, 1);
    row->addWidget(usersLabel);
    row->addWidget(m_minUsers);
    row->addWidget(m_count);
    root->addLayout(row);

    m_view = new TListWinView(list, this);
    root->addWidget(m_view, 1);
    setFocusProxy(m_view);

    connect(m_filter, &QLineEdit::textChanged, this, &ChannelListPane::applyFilter);
    connect(m_minUsers, &QSpinBox::valueChanged, this, &ChannelListPane::applyFilter);
    connect(&list, &QAbstractItemModel::layoutChanged, this, &ChannelListPane::updateCount);
    connect(&list, &QAbstractItemModel::modelReset, this, &ChannelListPane::updateCount);
    updateCount();
}

void ChannelListPane::applyFilter()
{
    if (m_list)
        m_list->SetFilter(m_filter->text(), m_minUsers->value());
}

void ChannelListPane::updateCount()
{
    if (!m_list)
        return;
    m_count->setText(QString::number(m_list->rowCount()) + QStringLiteral(" of ") +
                     QString::number(m_list->TotalRows()) + QStringLiteral(" channels"));
}

} // namespace kivo::server
