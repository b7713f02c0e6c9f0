#include "conversation/widgets/nicklistdelegate.h"

#include "conversation/core/nicklistmodel.h"
#include "textview/core/ircpalette.h"

#include <QApplication>
#include <QPainter>

namespace kivo {

NickListDelegate::NickListDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

void NickListDelegate::SetFont(const QFont &font)
{
    m_font = font;
    // The invalid index stands for no single entry: the new font changes the size of all of them.
    emit sizeHintChanged(QModelIndex());
}

int NickListDelegate::ItemHeight() const
{
    return QFontMetrics(m_font).size(Qt::TextSingleLine, QStringLiteral("|")).height() + 2;
}

QColor NickListDelegate::TextColour(const QModelIndex &index, const QStyleOptionViewItem &option) const
{
    if (option.state & QStyle::State_Selected)
        return option.palette.color(QPalette::Active, QPalette::HighlightedText);
    const QColor colour = QColor::fromRgb(PaletteRgb(index.data(NickListModel::PaletteIndexRole).toInt()));
    if (!index.data(NickListModel::AwayRole).toBool())
        return colour;
    // Away members are greyed: their colour halfway to the list's background.
    return QColor::fromRgbF((colour.redF() + m_background.redF()) / 2,
                            (colour.greenF() + m_background.greenF()) / 2,
                            (colour.blueF() + m_background.blueF()) / 2);
}

QColor NickListDelegate::FillColour(const QStyleOptionViewItem &option) const
{
    if (option.state & QStyle::State_Selected)
        return option.palette.color(QPalette::Active, QPalette::Highlight);
    return m_background;
}

void NickListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    painter->save();
    painter->fillRect(option.rect, FillColour(option));
    painter->setFont(m_font);
    painter->setPen(TextColour(index, option));
    const QRect text = option.rect.adjusted(2, 0, 0, 0);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
}

QSize NickListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    // The 4 pixels are the 2 that paint leaves at the left and 2 at the right: a text 50 wide asks
    // for 54.
    return {QFontMetrics(m_font).horizontalAdvance(text) + 4, ItemHeight()};
}

} // namespace kivo
