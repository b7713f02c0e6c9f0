#pragma once

#include "textview/core/styledruns.h"
#include "textview/widgets/shapedwidths.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QTextLayout>

#include <memory>
#include <vector>

class QPainter;

namespace kivo {

// One row of a UTF-8 line, shaped: its styled runs as laid-out text (one QTextLayout between
// smileys, so that shaping, bidi and fallback see whole runs of text), with the bytes every
// character came from. Made when the row is first painted and kept with its line.
class ShapedRow
{
public:
    // `row` is walked as styled runs starting from `state`, which is left as the row's final
    // state; `fontColour` is the colour of the base foreground; `rtl` the line's direction.
    ShapedRow(QByteArrayView row, const RunState &base, RunState &state, const ShapedWidths &widths, bool rtl,
              const QColor &fontColour);

    struct Paint
    {
        QPainter *painter;
        qreal x;
        int y;
        int rowHeight;
        const QList<QPixmap> *images; // may be null
        int selStart, selEnd;         // selected bytes of the row, relative to its start
        QColor highlight, highlightText;
        QByteArrayView row;      // the row's bytes
        QByteArray *selectedOut; // receives the selected bytes, whole clusters
    };
    // Draws the row with its top-left at (x, y); returns the x after it.
    qreal draw(const Paint &p) const;

    // Width of the row's text and images.
    qreal width(const QList<QPixmap> *images) const;
    // The cluster under the point tx (row starting at x): the cluster whose drawn extent holds
    // tx, else the last one (in the order of the text) that starts left of tx. False when no
    // cluster starts left of tx. Byte positions are relative to the row.
    bool clusterAt(qreal tx, qreal x, const QList<QPixmap> *images, int &byteStart, int &byteEnd) const;

private:
    struct Segment
    {
        QTextLayout layout;
        MappedText map;
        bool hasBackground = false;
        QList<EmojiAt> emojis; // drawn over the laid-out text
        qreal width = 0;
        qreal ascent = 0;
    };
    struct Piece
    {
        std::unique_ptr<Segment> text; // null for a smiley
        int smiley = -1;
    };
    static qreal smileyAdvance(int index, const QList<QPixmap> *images);

    std::vector<Piece> m_pieces;
    qreal m_baseAscent = 0;
};

// The shaped rows of one buffer line, made together (the formatting state carries on from row
// to row) and dropped with the line, with its wrap or when it leaves the screen.
struct ShapedLine
{
    std::vector<std::unique_ptr<ShapedRow>> rows;
    bool rtl = false; // the line's paragraph direction (its first strong character)
};

} // namespace kivo
