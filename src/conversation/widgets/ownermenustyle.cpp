/*
 * Draws popup menu items with an icon column, a gradient highlight and no shortcut text, and
 * leaves other elements to a base style of the application's kind. sizeFromContents reserves the
 * room that drawControl fills, so the offsets in both must change together, and both cut the text
 * at the tab.
 */
#include "conversation/widgets/ownermenustyle.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

namespace kivo {

namespace {

constexpr int kIconX = 3;
constexpr int kTextX = 26;
// The highlight starts between the icon, which ends at 3 + 16 = 19 at most, and the text at 26.
constexpr int kGradientX = 22;

} // namespace

// The proxy takes ownership of its base style, so it gets a new instance and not the application's
// own style object.
OwnerMenuStyle::OwnerMenuStyle(QObject *parent)
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
{
    setParent(parent);
}

QSize OwnerMenuStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                       const QWidget *widget) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (type != CT_MenuItem || !item)
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    if (item->menuItemType == QStyleOptionMenuItem::Separator)
        return {size.width(), 8};
    QString text = item->text;
    // "Save\tCtrl+S" is measured as "Save"; the part after the tab is not drawn and needs no
    // width.
    const qsizetype tab = text.indexOf(u'\t');
    if (tab >= 0)
        text.truncate(tab);
    const QSize textSize = item->fontMetrics.size(Qt::TextShowMnemonic | Qt::TextSingleLine, text);
    // Of the 32 pixels, 26 lie before the text and 4 after it, which leaves 2 spare: a text 60
    // wide gives an item of 92 and a text rectangle of 62.
    int width = textSize.width() + 32;
    if (item->menuItemType == QStyleOptionMenuItem::SubMenu)
        width += 16; // room for the arrow
    return {width, textSize.height() + 6};
}

int OwnerMenuStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_MenuHMargin:
    case PM_MenuVMargin:
        return 1;
    case PM_MenuPanelWidth:
        return 1;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

void OwnerMenuStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                 const QWidget *widget) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (element != CE_MenuItem || !item) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    painter->save();
    const QRect r = item->rect;
    const QPalette &pal = item->palette;
    painter->fillRect(r, pal.color(QPalette::Window));
    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
        // A darker line with a lighter one just below it looks like a groove. It starts at the
        // gradient's edge and leaves the icon column empty.
        const int y = r.center().y();
        painter->setPen(pal.color(QPalette::Mid));
        painter->drawLine(r.left() + kGradientX, y, r.right() - 2, y);
        painter->setPen(pal.color(QPalette::Light));
        painter->drawLine(r.left() + kGradientX, y + 1, r.right() - 2, y + 1);
        // This early exit needs its own restore to balance the save above.
        painter->restore();
        return;
    }
    const bool enabled = item->state & State_Enabled;
    // A disabled item shows no highlight even when it is the selected one.
    if (enabled && (item->state & State_Selected)) {
        const QRect g(r.left() + kGradientX, r.top(), r.width() - kGradientX, r.height());
        QLinearGradient gradient(g.topLeft(), g.bottomLeft());
        gradient.setColorAt(0, pal.color(QPalette::Window));
        gradient.setColorAt(1, pal.color(QPalette::Highlight));
        painter->fillRect(g, gradient);
    }
    if (!item->icon.isNull()) {
        // The icon shrinks in low rows and is centred: a row 22 high gives 16 pixels starting 3
        // below the top, a row 14 high gives 12.
        const int s = qMin(16, r.height() - 2);
        const QRect iconRect(r.left() + kIconX, r.top() + (r.height() - s) / 2, s, s);
        item->icon.paint(painter, iconRect, Qt::AlignCenter, enabled ? QIcon::Normal : QIcon::Disabled);
    }
    QString text = item->text;
    const qsizetype tab = text.indexOf(u'\t');
    if (tab >= 0)
        text.truncate(tab);
    painter->setFont(item->font);
    const QRect textRect(r.left() + kTextX, r.top(), r.width() - kTextX - 4, r.height());
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextSingleLine;
    // Disabled text is drawn twice for an embossed look. The light copy, one pixel down and right,
    // must come first so that the darker text lies on top of it.
    if (!enabled) {
        painter->setPen(pal.color(QPalette::Light));
        painter->drawText(textRect.translated(1, 1), flags, text);
        painter->setPen(pal.color(QPalette::Mid));
    } else {
        painter->setPen(pal.color(QPalette::WindowText));
    }
    painter->drawText(textRect, flags, text);
    if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
        // Copying only the QStyleOption base is enough for the arrow, which needs the palette,
        // rectangle and state. The state is set anew, so the item's selected flag does not carry
        // over.
        QStyleOption arrow = *item;
        const int s = r.height() / 2;
        // In a row 108 wide and 22 high the arrow is 11 pixels square and starts at 92, clear of a
        // text 60 wide that ends at 86.
        arrow.rect = QRect(r.right() - s - 4, r.top() + (r.height() - s) / 2, s, s);
        arrow.state = enabled ? State_Enabled : State_None;
        proxy()->drawPrimitive(PE_IndicatorArrowRight, &arrow, painter, widget);
    }
    painter->restore();
}

} // namespace kivo
