#pragma once

#include "server/core/tlistwin.h"

#include <QPointer>
#include <QStyledItemDelegate>
#include <QTreeView>

namespace kivo::server {

// Draws a topic cell of the channel list with its formatting codes (DrawIrcText) in the row's
// colours, which are the colours the reset codes return to.
class ColoredTopicDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    ColoredTopicDelegate(TListWin &list, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    QPointer<TListWin> m_list;
};

// The view of a channel list window: one list in report style with whole-row selection, the
// columns "Channelname" (160 pixels), "Users" (60) and "Topic" (the rest), in "Courier New"
// 13 pixels and the edit colours of the scheme (cEditBack, cEdit). Topics are drawn in colour
// when `colored_lists` is on, else as plain text with their code bytes. A double-click, or
// Enter with a row selected, joins that row's channel. A click on a column's header sorts the
// list by that column (the model rearranges its index vector, never the rows).
class TListWinView : public QTreeView
{
    Q_OBJECT
public:
    explicit TListWinView(TListWin &list, QWidget *parent = nullptr);

    TListWin *List() const { return m_list; }
    // The settings or the colour scheme changed: colours and the topic drawing again.
    void ApplySettings();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPointer<TListWin> m_list;
    ColoredTopicDelegate *m_topicDelegate = nullptr;
};

} // namespace kivo::server
