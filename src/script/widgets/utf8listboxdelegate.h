#pragma once

#include <QStyledItemDelegate>

class QListWidget;

namespace kivo::script {

class ScriptHost;

// Draws the items of a script's list box after EnableUTF8onListBox: the row filled, the item's
// text 2 px from the left edge, every row as high as the text plus 2 px. The items hold the
// script's bytes decoded as the settings say (UTF-8 with parseutf8 on), so what is drawn is the
// UTF-8 decoded text when parseutf8 is on and the system code page text otherwise.
class Utf8ListBoxDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Makes the list owner-drawn by this delegate with fixed row heights.
    static void Install(QListWidget &list);
    static int ItemHeight(const QFont &font);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace kivo::script
