#include "dcc/widgets/transferdockview.h"

#include "dcc/core/dccsystem.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QMutexLocker>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

namespace kivo::dcc {

namespace {

using namespace transferdock;

// The paint box: its whole drawing comes from the dock.
class StatsBox : public QWidget
{
public:
    StatsBox(TransferDockView &dock, QWidget *parent) : QWidget(parent), m_dock(dock)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setContextMenuPolicy(Qt::CustomContextMenu);
        setMinimumSize(40, RowHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_dock.DCCStatsPaint(painter, width(), height());
    }
    void resizeEvent(QResizeEvent *) override { m_dock.UpdaterPassed(); }

private:
    TransferDockView &m_dock;
};

const QColor maroon(128, 0, 0);

} // namespace

QFont TransferDockView::NameFont()
{
    QFont font(QStringLiteral("Verdana"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(NameFontPoints);
    return font;
}

QFont TransferDockView::SmallFont()
{
    QFont font = NameFont();
    font.setPointSize(SmallFontPoints);
    return font;
}

TransferDockView::TransferDockView(DccSystem &dcc, QWidget *parent) : QWidget(parent), m_dcc(dcc)
{
    setObjectName(QStringLiteral("DCCStatsDock"));
    auto *box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    DCCStats = new StatsBox(*this, this);
    DCCStats->setObjectName(QStringLiteral("DCCStats"));
    DCCScroll = new QScrollBar(Qt::Vertical, this);
    DCCScroll->setObjectName(QStringLiteral("DCCScroll"));
    DCCScroll->setRange(0, 0);
    DCCScroll->setSingleStep(RowHeight);
    box->addWidget(DCCStats, 1);
    box->addWidget(DCCScroll);

    DCCContext = new QMenu(this);
    DCCContext->setObjectName(QStringLiteral("DCCContext"));
    ShowSpeedgraph = DCCContext->addAction(QStringLiteral("&Show speedgraph"));
    CancelDCC = DCCContext->addAction(QStringLiteral("&Cancel DCC"));
    ShowSpeedgraph->setObjectName(QStringLiteral("Showspeedgraph1"));
    CancelDCC->setObjectName(QStringLiteral("CancelDCC1"));
    connect(CancelDCC, &QAction::triggered, this, &TransferDockView::CancelDCC1Click);
    connect(DCCStats, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { DCCStatsContextPopup(pos); });
    connect(DCCScroll, &QScrollBar::valueChanged, this, &TransferDockView::DCCScrollScroll);
    connect(&m_dcc, &DccSystem::slotsUpdated, this, &TransferDockView::UpdaterPassed);
}

void TransferDockView::ApplyColours(const QColor &background, const QColor &text)
{
    m_background = background;
    m_text = text;
    DCCStats->update();
}

void TransferDockView::UpdaterPassed()
{
    QList<DockRow> rows = Snapshot(m_dcc.State());
    // An idle dock stays as it is drawn.
    const bool changed = !rows.isEmpty() || !m_rows.isEmpty();
    m_rows = std::move(rows);
    m_snapshotTime = m_dcc.Now();
    const int maximum = ScrollMaximum(HighestSlot(m_rows), DCCStats->height());
    DCCScroll->setPageStep(std::max(1, DCCStats->height()));
    // Changing the range may move the position, which repaints; repaint once either way.
    const QSignalBlocker block(DCCScroll);
    DCCScroll->setRange(0, maximum);
    if (changed)
        DCCStats->update();
}

void TransferDockView::DCCStatsPaint(QPainter &painter, int width, int height) const
{
    painter.fillRect(QRect(0, 0, width, height), m_background);
    const QFont nameFont = NameFont();
    const QFont smallFont = SmallFont();
    const QFontMetrics nameMetrics(nameFont, painter.device());
    const QFontMetrics smallMetrics(smallFont, painter.device());
    Measure measure;
    measure.Name = [&](const QString &t) { return nameMetrics.horizontalAdvance(t); };
    measure.Small = [&](const QString &t) { return smallMetrics.horizontalAdvance(t); };

    const QList<RowLayout> rows =
        LayoutRows(m_rows, width, height, DCCScroll->value(), m_snapshotTime, measure);
    for (const RowLayout &row : rows) {
        painter.fillRect(row.Bar, Qt::red);
        painter.save();
        painter.setClipRect(row.Bar);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(maroon, 1));
        painter.drawLines(row.Chevrons);
        painter.restore();
        painter.fillRect(row.BarRest, m_background);
        painter.setPen(m_text);
        for (const PlacedText &t : row.Texts) {
            painter.setFont(t.Small ? smallFont : nameFont);
            const QFontMetrics &fm = t.Small ? smallMetrics : nameMetrics;
            const QRect box = t.RightAligned
                                  ? QRect(0, t.Anchor.y(), t.Anchor.x(), fm.height())
                                  : QRect(t.Anchor.x(), t.Anchor.y(), width - t.Anchor.x(), fm.height());
            painter.drawText(
                box, Qt::AlignTop | (t.RightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::TextSingleLine,
                t.Text);
        }
    }
}

void TransferDockView::DCCScrollScroll(int)
{
    DCCStats->update();
}

bool TransferDockView::DCCStatsContextPopup(const QPoint &pos, bool show)
{
    const int slot = SlotAt(pos.y(), DCCScroll->value());
    SelectedSlot = slot;
    m_selected.reset();
    if (slot < 1)
        return false;
    {
        DccState &state = m_dcc.State();
        QMutexLocker lock(&state.Lock);
        const std::shared_ptr<DCCClientObj> &s = state.Slots[slot - 1];
        if (!s || !s->Active)
            return false;
        m_selected = s;
    }
    if (show)
        DCCContext->popup(DCCStats->mapToGlobal(pos));
    return true;
}

void TransferDockView::CancelDCC1Click()
{
    const std::shared_ptr<DCCClientObj> transfer = m_selected.lock();
    m_selected.reset();
    if (!transfer)
        return;
    const int slot = m_dcc.SlotOf(transfer.get());
    if (slot > 0)
        m_dcc.CancelDownload(slot);
}

} // namespace kivo::dcc
