#include "server/widgets/tlistwinview.h"

#include "conversation/core/serverlink.h"
#include "server/core/tlistwin.h"
#include "textview/core/ircpalette.h"
#include "textview/widgets/drawirctext.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>

namespace kivo::server {

namespace {

constexpr int kChannelWidth = 160;
constexpr int kUsersWidth = 60;

} // namespace

ColoredTopicDelegate::ColoredTopicDelegate(TListWin &list, QObject *parent)
    : QStyledItemDelegate(parent), m_list(&list)
{}

void ColoredTopicDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    if (!m_list || !m_list->ColoredTopics()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette::ColorGroup group =
        option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    const QColor back = selected ? option.palette.color(group, QPalette::Highlight)
                                 : option.palette.color(group, QPalette::Base);
    const QColor text = selected ? option.palette.color(group, QPalette::HighlightedText)
                                 : option.palette.color(group, QPalette::Text);
    painter->save();
    painter->setClipRect(option.rect);
    painter->fillRect(option.rect, back);
    painter->setFont(option.font);
    painter->setPen(text);
    painter->setBrush(back);
    const QByteArray topic = index.data(TListWin::BytesRole).toByteArray();
    DrawIrcText(*painter, option.rect.left() + 3, option.rect.top(), topic, m_list->ParseUtf8());
    painter->restore();
}

TListWinView::TListWinView(TListWin &list, QWidget *parent) : QTreeView(parent), m_list(&list)
{
    setObjectName(QStringLiteral("ChannelList"));
    setWindowTitle(list.Caption());
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setModel(&list);
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(13);
    setFont(font);
    QHeaderView *head = header();
    head->setStretchLastSection(true);
    head->setMinimumSectionSize(kUsersWidth);
    head->resizeSection(TListWin::ChannelColumn, kChannelWidth);
    head->resizeSection(TListWin::UsersColumn, kUsersWidth);
    // The listing's own order first (no column); a click on a header sorts by that column.
    head->setSortIndicator(-1, Qt::AscendingOrder);
    setSortingEnabled(true);
    m_topicDelegate = new ColoredTopicDelegate(list, this);
    setItemDelegateForColumn(TListWin::TopicColumn, m_topicDelegate);
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (m_list && index.isValid())
            m_list->JoinRow(index.row());
    });
    connect(&list, &QObject::destroyed, this, [this] { setEnabled(false); });
    ApplySettings();
}

void TListWinView::ApplySettings()
{
    if (!m_list)
        return;
    const ColorRoles &colors = m_list->ServerWindow().colors();
    QPalette p = palette();
    p.setColor(QPalette::Base, QColor::fromRgb(PaletteRgb(colors[cEditBack])));
    p.setColor(QPalette::Text, QColor::fromRgb(PaletteRgb(colors[cEdit])));
    setPalette(p);
    viewport()->update();
}

void TListWinView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
        if (m_list && !rows.isEmpty())
            m_list->JoinRow(rows.first().row());
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

} // namespace kivo::server
