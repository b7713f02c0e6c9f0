#pragma once

#include "dcc/core/transferdock.h"

#include <QColor>
#include <QWidget>

class QAction;
class QMenu;
class QScrollBar;

namespace kivo::dcc {

class DccSystem;

// The transfer dock below the window list: one animated row per running download, drawn
// from the layout of transferdock.h, a scroll bar, and the context menu that cancels a
// download. It repaints when the DCC updater has run (every 200 ms while transfers are
// active), when it scrolls or is exposed, and at no other time. Texts use point sizes, so a
// high-density screen draws them in its own pixels.
class TransferDockView : public QWidget
{
    Q_OBJECT
public:
    explicit TransferDockView(DccSystem &dcc, QWidget *parent = nullptr);

    // Background and text: the window list's colours.
    void ApplyColours(const QColor &background, const QColor &text);

    // The updater has run: a new snapshot of the slots, the scroll range, one repaint.
    void UpdaterPassed();
    // The paint box's repaint (DCCStatsPaint) onto any painter, `width` x `height` logical.
    void DCCStatsPaint(QPainter &painter, int width, int height) const;
    // Scrolling repaints.
    void DCCScrollScroll(int position);
    // The context menu at a point of the paint box: false when it is suppressed (no active
    // download there). Opens it without waiting unless `show` is false.
    bool DCCStatsContextPopup(const QPoint &pos, bool show = true);
    // "&Cancel DCC": the download under the menu, wherever the updater has moved it since.
    void CancelDCC1Click();

    QWidget *DCCStats = nullptr;
    QScrollBar *DCCScroll = nullptr;
    QMenu *DCCContext = nullptr;
    QAction *ShowSpeedgraph = nullptr;
    QAction *CancelDCC = nullptr;
    int SelectedSlot = 0;

    // The fonts, by point size ("Verdana" where it exists).
    static QFont NameFont();
    static QFont SmallFont();

private:
    DccSystem &m_dcc;
    QList<transferdock::DockRow> m_rows;
    qint64 m_snapshotTime = 0;
    std::weak_ptr<DCCClientObj> m_selected;
    QColor m_background = Qt::white;
    QColor m_text = Qt::black;
};

} // namespace kivo::dcc
