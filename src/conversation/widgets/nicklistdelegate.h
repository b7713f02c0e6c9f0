#pragma once

#include <QColor>
#include <QFont>
#include <QStyledItemDelegate>

namespace kivo {

// Draws the entries of a channel's nick list (NickListModel): the item filled in the list
// background (cListBack), the entry with its prefix 2 pixels from the left in the colour of its
// role (cOpNick "@", cVoNick "+", cHopNick "%", else cNickList); a selected entry in the
// system highlight colours. Items are as high as the text height of "|" plus 2.
class NickListDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit NickListDelegate(QObject *parent = nullptr);

    void SetFont(const QFont &font);
    const QFont &Font() const { return m_font; }
    void SetBackground(const QColor &colour) { m_background = colour; }
    const QColor &Background() const { return m_background; }
    int ItemHeight() const;

    // The colours an entry is drawn in.
    QColor TextColour(const QModelIndex &index, const QStyleOptionViewItem &option) const;
    QColor FillColour(const QStyleOptionViewItem &option) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QFont m_font;
    QColor m_background = Qt::white;
};

} // namespace kivo
