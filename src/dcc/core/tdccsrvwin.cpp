#include "dcc/core/tdccsrvwin.h"

#include "dcc/core/dccsystem.h"

#include <QMutexLocker>

#include <algorithm>

namespace kivo::dcc {

namespace {
constexpr int NickGap = 6;
} // namespace

SendMonitorLayout LayOutSendMonitor(const QList<SendRow> &rows,
                                    const std::function<int(const QString &)> &measure, int lineHeight,
                                    int scroll)
{
    SendMonitorLayout l;
    QList<const SendRow *> used;
    for (const SendRow &r : rows) {
        if (r.Used())
            used << &r;
    }
    if (used.isEmpty())
        return l;
    l.Empty = false;
    int nickWidth = measure(QStringLiteral("nickname: "));
    int descriptionWidth = 0;
    for (const SendRow *r : used) {
        // A nick wider than the header keeps a little space before its bar.
        nickWidth = std::max(nickWidth, measure(QString::fromUtf8(r->Nick)) + NickGap);
        descriptionWidth = std::max(descriptionWidth, measure(r->Description));
    }
    const int barWidth = descriptionWidth + 40;
    l.ContentWidth = nickWidth + barWidth;
    const int headerHeight = lineHeight + 2;
    l.Header = QRect(0, -scroll, l.ContentWidth, headerHeight);
    l.HeaderNickAt = QPoint(0, -scroll + 1);
    l.HeaderFileAt = QPoint(nickWidth, -scroll + 1);
    int y = headerHeight - scroll;
    for (const SendRow *r : used) {
        SendMonitorLayout::Row row;
        const int percent = std::clamp(r->Percent, 0, 100);
        row.Nick = QString::fromUtf8(r->Nick);
        row.NickAt = QPoint(0, y);
        row.Grey = QRect(nickWidth, y, barWidth, lineHeight);
        row.Red = QRect(nickWidth, y, barWidth * percent / 100, lineHeight);
        row.Label =
            r->Description + QStringLiteral(" (") + QString::number(r->Percent) + QStringLiteral("%)");
        row.LabelAt = QPoint(nickWidth, y);
        l.Rows << row;
        y += lineHeight;
    }
    l.ContentHeight = headerHeight + int(used.size()) * lineHeight;
    return l;
}

TDCCSrvWin::TDCCSrvWin(QObject *parent) : QObject(parent)
{
    Timer1.setInterval(RepaintIntervalMs);
    connect(&Timer1, &QTimer::timeout, this, &TDCCSrvWin::Timer1Timer);
}

TDCCSrvWin::~TDCCSrvWin() = default;

void TDCCSrvWin::Attach(DccSystem *dcc)
{
    m_dcc = dcc;
    if (dcc)
        Timer1.start();
    else
        Timer1.stop();
    emit repaintRequested();
}

QList<SendRow> TDCCSrvWin::Rows() const
{
    if (!m_dcc)
        return {};
    DccState &state = m_dcc->State();
    QMutexLocker lock(&state.Lock);
    return state.Rows;
}

qint64 TDCCSrvWin::TotalSendSpeed() const
{
    return m_dcc ? m_dcc->TotalSendSpeed() : 0;
}

} // namespace kivo::dcc
