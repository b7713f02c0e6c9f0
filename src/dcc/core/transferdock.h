#pragma once

#include "dcc/core/dccstate.h"

#include <QLine>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

namespace kivo::dcc {

// What the transfer dock draws, without drawing it: the rows of the running downloads, their
// texts with units, the shortened file names and every position in logical pixels. The dock's
// widget takes a snapshot once per updater pass, lays the rows out here and only paints.
namespace transferdock {

inline constexpr int RowHeight = 32; // one row area per slot
inline constexpr int BarHeight = 16; // the progress bar at the top of a row
inline constexpr int NameFontPoints = 9;
inline constexpr int SmallFontPoints = 6;
// Pointer positions (plus the scroll position) from here on lie beyond the 25 rows.
inline constexpr int RowsEnd = 800;

// One download as the dock sees it, copied under the DCC lock.
struct DockRow
{
    int Slot = 0; // 1..25
    QString FileName;
    QByteArray Nick;
    qint64 FileSize = 0;
    qint64 Position = 0;
    qint64 StartPosition = 0;
    qint64 ReceivedBytes = 0;
    qint64 Speed = 0;
    qint64 StartTick = 0;
    int Phase = 0;
    bool Active = false;
    // The transfer itself, so a cancel reaches it wherever the updater has moved it since.
    std::weak_ptr<DCCClientObj> Transfer;

    // Only a download that has moved data at a measured speed gets a row.
    bool Shown() const { return Active && Position > 0 && ReceivedBytes > 0 && Speed > 0; }
};

// Every used slot (shown or not), in slot order; takes the lock once.
QList<DockRow> Snapshot(DccState &state);
// The highest slot number in use, 0 when none.
int HighestSlot(const QList<DockRow> &rows);

// A count of bytes divided by 1024 while it is above 1024, at most three times, with "B",
// "kB", "MB" or "GB" (integer division at each step): 1,572,864 -> "1MB".
QString ScaledBytes(qint64 value);
// The same with "B/s", "kB/s", "MB/s", "GB/s": 1,536 -> "1kB/s".
QString ScaledSpeed(qint64 bytesPerSecond);
// position + " / " + size, each scaled: "1MB / 3MB".
QString SizeText(qint64 position, qint64 fileSize);
// Seconds as minutes ":" seconds, each at least two digits; a negative time as it comes
// (-65 -> "-01:-05").
QString MinutesSeconds(qint64 seconds);

struct Times
{
    qint64 Elapsed = 0;
    qint64 Total = 0;
    qint64 Remaining = 0;
    QString Text() const; // elapsed " / " total " / " remaining
};
// Elapsed: whole seconds since the start; total: the bytes this transfer moves at its speed,
// rounded; remaining: total - elapsed.
Times TimesOf(const DockRow &row, qint64 nowMs);

// Widths of texts in the dock's two fonts, in logical pixels.
struct Measure
{
    std::function<int(const QString &)> Name;  // the file name's font
    std::function<int(const QString &)> Small; // the small texts' font
};

// The file name as it fits beside the right-hand texts `besideWidth` wide within `width`:
// unchanged when it fits, else its first q characters + "..." + its last 7, with q from the
// name's length - 10 down to 1 until it fits. A name of 10 characters or fewer stays as it is.
QString ShortenFileName(const QString &name, int width, int besideWidth,
                        const std::function<int(const QString &)> &measure);

// A text and where it goes: left-aligned from Anchor.x(), or right-aligned to Anchor.x();
// Anchor.y() is the top of the text.
struct PlacedText
{
    QString Text;
    QPoint Anchor;
    bool RightAligned = false;
    bool Small = true; // the small font, else the file name's
};

struct RowLayout
{
    int Slot = 0;
    int Top = 0;           // y of the row area (after scrolling)
    QRect Bar;             // red: 0..progress width, BarHeight high
    QRect BarRest;         // the background right of the bar
    QList<QLine> Chevrons; // maroon, clipped to Bar by the painter
    QList<PlacedText> Texts;
};

// The progress width: the dock's width times position / size, rounded, within 0..width.
int ProgressWidth(int width, qint64 position, qint64 fileSize);

// The row of one shown download in a dock `width` wide scrolled by `scroll`.
RowLayout LayoutRow(const DockRow &row, int width, int scroll, qint64 nowMs, const Measure &measure);
// The rows that are shown and meet the visible area 0..height.
QList<RowLayout> LayoutRows(const QList<DockRow> &rows, int width, int height, int scroll, qint64 nowMs,
                            const Measure &measure);

// The scroll range's maximum: the rows up to the highest active slot beyond the dock's height.
int ScrollMaximum(int highestSlot, int dockHeight);
// The slot under a pointer at y (dock coordinates) for the context menu; 0 when the menu is
// suppressed (above the first row, or beyond the 25 rows). The caller also checks that the
// slot is active.
int SlotAt(int y, int scroll);

} // namespace transferdock
} // namespace kivo::dcc
