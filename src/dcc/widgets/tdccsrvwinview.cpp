#include "dcc/widgets/tdccsrvwinview.h"

#include "dcc/core/tdccsrvwin.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>

namespace kivo::dcc {

namespace {

class MonitorBox : public QWidget
{
public:
    MonitorBox(TDCCSrvWinView &view, QWidget *parent) : QWidget(parent), m_view(view)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_view.Paint(painter, width(), height());
    }
    void resizeEvent(QResizeEvent *) override { m_view.Repaint(); }

private:
    TDCCSrvWinView &m_view;
};

} // namespace

TDCCSrvWinView::TDCCSrvWinView(TDCCSrvWin &window, QWidget *parent) : QFrame(parent), m_window(window)
{
    setObjectName(QStringLiteral("Tdccstatfrm"));
    setWindowTitle(window.Caption());
    auto *box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    PaintBox = new MonitorBox(*this, this);
    Scroll = new QScrollBar(Qt::Vertical, this);
    Scroll->setRange(0, 0);
    box->addWidget(PaintBox, 1);
    box->addWidget(Scroll);
    connect(&window, &TDCCSrvWin::repaintRequested, this, &TDCCSrvWinView::Repaint);
    connect(Scroll, &QScrollBar::valueChanged, PaintBox, qOverload<>(&QWidget::update));
}

void TDCCSrvWinView::ApplyColours(const QColor &background, const QColor &text)
{
    m_background = background;
    m_text = text;
    PaintBox->update();
}

void TDCCSrvWinView::Repaint()
{
    const QFontMetrics fm(font());
    const SendMonitorLayout l = LayOutSendMonitor(
        m_window.Rows(), [&fm](const QString &t) { return fm.horizontalAdvance(t); }, fm.height());
    const QSignalBlocker block(Scroll);
    Scroll->setPageStep(std::max(1, PaintBox->height()));
    Scroll->setSingleStep(fm.height());
    Scroll->setRange(0, std::max(0, l.ContentHeight - PaintBox->height()));
    PaintBox->update();
}

void TDCCSrvWinView::Paint(QPainter &painter, int width, int height) const
{
    painter.fillRect(QRect(0, 0, width, height), m_background);
    const QFontMetrics fm(font(), painter.device());
    const SendMonitorLayout l = LayOutSendMonitor(
        m_window.Rows(), [&fm](const QString &t) { return fm.horizontalAdvance(t); }, fm.height(),
        Scroll->value());
    if (l.Empty)
        return;
    painter.setFont(font());
    const auto text = [&](const QPoint &at, const QString &s) {
        painter.drawText(QRect(at.x(), at.y(), std::max(0, width - at.x()), fm.height()),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, s);
    };
    painter.fillRect(QRect(0, l.Header.y(), width, l.Header.height()), m_text);
    painter.setPen(m_background);
    text(l.HeaderNickAt, l.HeaderNick);
    text(l.HeaderFileAt, l.HeaderFile);
    for (const SendMonitorLayout::Row &row : l.Rows) {
        painter.setPen(m_text);
        text(row.NickAt, row.Nick);
        painter.fillRect(row.Grey, Qt::darkGray); // #808080: white stays readable on it
        painter.fillRect(row.Red, Qt::red);
        painter.setPen(Qt::white);
        text(row.LabelAt, row.Label);
    }
}

} // namespace kivo::dcc
