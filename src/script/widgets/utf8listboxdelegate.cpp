/*
 * Replaces a list's item drawing with a plain single-line text row. Install() puts the delegate on
 * the list once; from then on the view asks sizeHint() for the space and paint() for the pixels.
 * Both use the option's font, so measuring and drawing agree.
 */
#include "script/widgets/utf8listboxdelegate.h"

#include <QFontMetrics>
#include <QListWidget>
#include <QPainter>

namespace kivo::script {

void Utf8ListBoxDelegate::Install(QListWidget &list)
{
    // A repeated call leaves the existing delegate in place.
    if (qobject_cast<Utf8ListBoxDelegate *>(list.itemDelegate()))
        return;
    // setItemDelegate() does not take ownership, so the list is made the parent and deletes the
    // delegate.
    list.setItemDelegate(new Utf8ListBoxDelegate(&list));
    // The view may now measure one row for all, which fits because ItemHeight() depends on the
    // font alone.
    list.setUniformItemSizes(true);
    list.doItemsLayout();
}

int Utf8ListBoxDelegate::ItemHeight(const QFont &font)
{
    return QFontMetrics(font).height() + 2;
}

void Utf8ListBoxDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette::ColorGroup group =
        option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    painter->save();
    painter->fillRect(option.rect,
                      option.palette.brush(group, selected ? QPalette::Highlight : QPalette::Base));
    painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(option.font);
    const QRect text = option.rect.adjusted(2, 0, 0, 0);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
}

QSize Utf8ListBoxDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QFontMetrics metrics(option.font);
    // The 4 extra pixels cover the 2 px left inset of paint() and 2 px on the right.
    return {metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 4, ItemHeight(option.font)};
}

} // namespace kivo::script
