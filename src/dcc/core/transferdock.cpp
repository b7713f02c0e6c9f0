#include "dcc/core/transferdock.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>

namespace kivo::dcc::transferdock {

namespace {

// Space kept between the file name and the texts right of it.
constexpr int Gap = 4;

QString scaled(qint64 value, const char *const units[4])
{
    int divisions = 0;
    while (value > 1024 && divisions < 3) {
        value /= 1024;
        ++divisions;
    }
    return QString::number(value) + QLatin1String(units[divisions]);
}

QString twoDigits(qint64 value)
{
    const QString digits = QString::number(value < 0 ? -value : value).rightJustified(2, u'0');
    return value < 0 ? u'-' + digits : digits;
}

} // namespace

QList<DockRow> Snapshot(DccState &state)
{
    QList<DockRow> rows;
    QMutexLocker lock(&state.Lock);
    for (int i = 0; i < TransferSlots; ++i) {
        const std::shared_ptr<DCCClientObj> &s = state.Slots[i];
        if (!s)
            continue;
        DockRow r;
        r.Slot = i + 1;
        r.FileName = s->FileName;
        r.Nick = s->Nick;
        r.FileSize = s->FileSize;
        r.Position = s->Position;
        r.StartPosition = s->StartPosition;
        r.ReceivedBytes = s->ReceivedBytes;
        r.Speed = s->Speed;
        r.StartTick = s->StartTick;
        r.Phase = s->Phase;
        r.Active = s->Active;
        r.Transfer = s;
        rows.append(std::move(r));
    }
    return rows;
}

int HighestSlot(const QList<DockRow> &rows)
{
    int highest = 0;
    for (const DockRow &r : rows) {
        if (r.Active)
            highest = std::max(highest, r.Slot);
    }
    return highest;
}

QString ScaledBytes(qint64 value)
{
    static const char *const units[4] = {"B", "kB", "MB", "GB"};
    return scaled(value, units);
}

QString ScaledSpeed(qint64 bytesPerSecond)
{
    static const char *const units[4] = {"B/s", "kB/s", "MB/s", "GB/s"};
    return scaled(bytesPerSecond, units);
}

QString SizeText(qint64 position, qint64 fileSize)
{
    return ScaledBytes(position) + QStringLiteral(" / ") + ScaledBytes(fileSize);
}

QString MinutesSeconds(qint64 seconds)
{
    // Truncating division, so a negative time keeps its sign in both parts.
    return twoDigits(seconds / 60) + u':' + twoDigits(seconds % 60);
}

QString Times::Text() const
{
    return MinutesSeconds(Elapsed) + QStringLiteral(" / ") + MinutesSeconds(Total) + QStringLiteral(" / ") +
           MinutesSeconds(Remaining);
}

Times TimesOf(const DockRow &row, qint64 nowMs)
{
    Times t;
    t.Elapsed = std::max<qint64>(0, nowMs - row.StartTick) / 1000;
    if (row.Speed > 0)
        t.Total = qint64(std::llround(double(row.FileSize - row.StartPosition) / double(row.Speed)));
    t.Remaining = t.Total - t.Elapsed;
    return t;
}

QString ShortenFileName(const QString &name, int width, int besideWidth,
                        const std::function<int(const QString &)> &measure)
{
    const auto fits = [&](const QString &text) { return measure(text) + Gap + besideWidth <= width; };
    if (fits(name))
        return name;
    // Count characters, not UTF-16 units, so no surrogate pair is cut in two.
    const QList<uint> chars = name.toUcs4();
    const qsizetype length = chars.size();
    if (length - 10 < 1)
        return name;
    const QString tail =
        QString::fromUcs4(reinterpret_cast<const char32_t *>(chars.constData()) + length - 7, 7);
    QString shortened;
    for (qsizetype q = length - 10; q >= 1; --q) {
        shortened = QString::fromUcs4(reinterpret_cast<const char32_t *>(chars.constData()), q) +
                    QStringLiteral("...") + tail;
        if (fits(shortened))
            break;
    }
    return shortened;
}

int ProgressWidth(int width, qint64 position, qint64 fileSize)
{
    if (width <= 0 || position <= 0)
        return 0;
    if (fileSize <= 0 || position >= fileSize)
        return width;
    return int(std::lround(double(width) * double(position) / double(fileSize)));
}

RowLayout LayoutRow(const DockRow &row, int width, int scroll, qint64 nowMs, const Measure &measure)
{
    RowLayout l;
    l.Slot = row.Slot;
    const int y = (row.Slot - 1) * RowHeight - scroll;
    l.Top = y;
    const int w = ProgressWidth(width, row.Position, row.FileSize);
    l.Bar = QRect(0, y, w, BarHeight);
    l.BarRest = QRect(w + 1, y, std::max(0, width - w - 1), BarHeight);
    // Chevrons every 10 pixels, shifted right by the phase as it steps with the updater.
    for (int k = 0; k <= w / 10 + 1; ++k) {
        const int x = row.Phase + 10 * k;
        l.Chevrons << QLine(x - 10, y, x - 2, y + BarHeight / 2)
                   << QLine(x - 2, y + BarHeight / 2, x - 10, y + BarHeight);
    }

    const QString size = SizeText(row.Position, row.FileSize);
    const QString speed = ScaledSpeed(row.Speed);
    // The name shares the bar's height with both right-hand texts.
    const int beside = std::max(measure.Small(size), measure.Small(speed));
    const QString name = ShortenFileName(row.FileName, width, beside, measure.Name);
    l.Texts << PlacedText{name, QPoint(0, y), false, false};
    l.Texts << PlacedText{size, QPoint(width, y), true, true};
    l.Texts << PlacedText{speed, QPoint(width, y + 8), true, true};
    l.Texts << PlacedText{QStringLiteral("Receiving from:"), QPoint(0, y + 15), false, true};
    l.Texts << PlacedText{QString::fromUtf8(row.Nick), QPoint(0, y + 23), false, true};
    l.Texts << PlacedText{QStringLiteral("Time / Total / Remaining"), QPoint(width, y + 15), true, true};
    l.Texts << PlacedText{TimesOf(row, nowMs).Text(), QPoint(width, y + 23), true, true};
    return l;
}

QList<RowLayout> LayoutRows(const QList<DockRow> &rows, int width, int height, int scroll, qint64 nowMs,
                            const Measure &measure)
{
    QList<RowLayout> out;
    for (const DockRow &r : rows) {
        if (!r.Shown())
            continue;
        const int top = (r.Slot - 1) * RowHeight - scroll;
        if (top + RowHeight <= 0 || top >= height)
            continue;
        out << LayoutRow(r, width, scroll, nowMs, measure);
    }
    return out;
}

int ScrollMaximum(int highestSlot, int dockHeight)
{
    return std::max(0, RowHeight * highestSlot - dockHeight);
}

int SlotAt(int y, int scroll)
{
    const int at = y + scroll;
    if (at < 0 || at >= RowsEnd)
        return 0;
    return at / RowHeight + 1;
}

} // namespace kivo::dcc::transferdock
