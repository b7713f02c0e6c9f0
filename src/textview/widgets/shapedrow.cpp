/*
 * Turns one row of styled UTF-8 bytes into laid-out text segments and smiley pieces, then paints
 * them, measures them and finds the bytes under a point. The constructor walks the runs once,
 * gathering text and formats in an open segment that is laid out when a smiley or the end of the
 * row closes it. Painting and hit testing later step through the pieces in that order and add the
 * same advances to x, so they agree as long as both get the same images. A segment keeps its
 * decoded text beside the layout, whose own text may hold blanks where emoji stood.
 */
#include "textview/widgets/shapedrow.h"

#include "textview/core/ircpalette.h"

#include <QPainter>
#include <QTextCharFormat>

#include <cmath>

namespace kivo {

ShapedRow::ShapedRow(QByteArrayView row, const RunState &base, RunState &state, const ShapedWidths &widths,
                     bool rtl, const QColor &fontColour)
    : m_baseAscent(widths.ascent())
{
    std::unique_ptr<Segment> seg;
    QList<QTextLayout::FormatRange> formats;
    auto close = [&] {
        if (!seg)
            return;
        seg->map.findClusters();
        seg->layout.setText(seg->map.text);
        widths.layoutLine(seg->layout, formats, seg->map.clusters, rtl, &seg->emojis);
        if (seg->layout.lineCount() > 0) {
            const QTextLine line = seg->layout.lineAt(0);
            seg->width = line.naturalTextWidth();
            seg->ascent = line.ascent();
        }
        // Moving the segment out leaves `seg` null, so the next text run opens a fresh one. Its
        // format ranges count from 0 again, which is why `formats` is emptied as well.
        m_pieces.push_back(Piece{std::move(seg), -1});
        formats.clear();
    };
    struct Collect
    {
        std::unique_ptr<Segment> &seg;
        QList<QTextLayout::FormatRange> &formats;
        std::vector<Piece> &pieces;
        QByteArrayView row;
        const QColor &fontColour;
        decltype(close) &closeSegment;
        void text(qsizetype s, qsizetype n, const RunState &st)
        {
            if (!seg)
                seg = std::make_unique<Segment>();
            // Format ranges count UTF-16 units while `s` and `n` count bytes, so the range is
            // taken from the text length before and after decoding: a two-byte "é" adds one unit.
            const int u0 = int(seg->map.text.size());
            seg->map.appendUtf8(row.sliced(s, n), int(s));
            QTextCharFormat f;
            f.setFontWeight(st.bold ? QFont::Bold : QFont::Normal);
            f.setFontItalic(st.italic);
            f.setFontUnderline(st.underline);
            f.setForeground(st.foreground >= 0 ? QColor::fromRgb(PaletteRgb(st.foreground)) : fontColour);
            if (st.backgroundOpaque && st.background >= 0) {
                f.setBackground(QColor::fromRgb(PaletteRgb(st.background)));
                seg->hasBackground = true;
            }
            formats.append(QTextLayout::FormatRange{u0, int(seg->map.text.size()) - u0, f});
        }
        void smiley(int index, const RunState &)
        {
            // The text before the smiley has to enter the list first, or the pieces would be out
            // of row order.
            closeSegment();
            pieces.push_back(Piece{nullptr, index});
        }
        void tab(const RunState &) {}
    } collect{seg, formats, m_pieces, row, fontColour, close};
    WalkStyledRuns(row, RunFlavour::TextBox, base, state, collect);
    // Text after the last smiley is still open here and would be lost without this call.
    close();
}

qreal ShapedRow::smileyAdvance(int index, const QList<QPixmap> *images)
{
    // An index without an image takes no room, in step with draw(), which paints nothing for it.
    if (!images || index < 0 || index >= images->size())
        return 0;
    return (*images)[index].deviceIndependentSize().width() + 1;
}

qreal ShapedRow::width(const QList<QPixmap> *images) const
{
    qreal w = 0;
    for (const Piece &piece : m_pieces)
        w += piece.text ? piece.text->width : smileyAdvance(piece.smiley, images);
    return w;
}

qreal ShapedRow::draw(const Paint &p) const
{
    qreal x = p.x;
    QPainter &painter = *p.painter;
    for (const Piece &piece : m_pieces) {
        if (!piece.text) {
            if (p.images && piece.smiley >= 0 && piece.smiley < p.images->size()) {
                const QPixmap &img = (*p.images)[piece.smiley];
                const QSizeF size = img.deviceIndependentSize();
                // Centred with whole-pixel halves: a 12 pixel image in a 17 pixel row starts 8 - 6
                // = 2 pixels down.
                painter.drawPixmap(QPointF(x, p.y + p.rowHeight / 2 - int(size.height()) / 2), img);
            }
            x += smileyAdvance(piece.smiley, p.images);
            continue;
        }
        const Segment &seg = *piece.text;
        const MappedText &map = seg.map;
        // The selected characters, widened to whole clusters.
        int a = -1, b = -1;
        if (p.selEnd > p.selStart) {
            for (qsizetype k = 0; k < map.text.size(); ++k) {
                // Half-open overlap: a character of bytes 3 to 5 is taken by a selection of 4 to
                // 5, though only its second byte is selected.
                if (map.byteStart[k] < p.selEnd && map.byteEnd[k] > p.selStart) {
                    if (a < 0)
                        a = int(k);
                    b = int(k) + 1;
                }
            }
            if (a >= 0) {
                a = map.clusters[map.clusterOf(a)];
                // `b` is exclusive, so the cluster of the last selected unit is looked up and the
                // start of the next one becomes the end.
                b = map.clusters[map.clusterOf(b - 1) + 1];
            }
        }
        // Rows with fallback faces are laid out taller; the baseline stays the base font's.
        const QPointF pos(x, p.y + m_baseAscent - seg.ascent);
        if (a >= 0 || seg.hasBackground) {
            // Fills stay inside the row.
            QList<QTextLayout::FormatRange> selections;
            if (a >= 0) {
                QTextCharFormat f;
                f.setBackground(p.highlight);
                f.setForeground(p.highlightText);
                selections.append(QTextLayout::FormatRange{a, b - a, f});
            }
            painter.save();
            // The clip holds fills to the row's height but leaves a row height of room on either
            // side for glyphs that overhang. Emoji pictures are drawn after restore(), so it does
            // not cut them.
            painter.setClipRect(QRectF(x - p.rowHeight, p.y, seg.width + 2 * p.rowHeight, p.rowHeight));
            seg.layout.draw(&painter, pos, selections);
            painter.restore();
            ShapedWidths::drawEmojis(painter, seg.layout, pos, seg.emojis);
            if (a >= 0 && p.selectedOut) {
                for (int k = a; k < b; ++k) {
                    if (k > a && map.byteStart[k] == map.byteStart[k - 1])
                        continue; // the second unit of a surrogate pair
                    p.selectedOut->append(p.row.sliced(map.byteStart[k], map.byteEnd[k] - map.byteStart[k]));
                }
            }
        } else {
            seg.layout.draw(&painter, pos);
            ShapedWidths::drawEmojis(painter, seg.layout, pos, seg.emojis);
        }
        x += seg.width;
    }
    return x;
}

bool ShapedRow::clusterAt(qreal tx, qreal x, const QList<QPixmap> *images, int &byteStart, int &byteEnd) const
{
    const Segment *lastLeft = nullptr;
    for (const Piece &piece : m_pieces) {
        if (!piece.text) {
            x += smileyAdvance(piece.smiley, images);
            continue;
        }
        const Segment &seg = *piece.text;
        // Pieces run left to right, so once one starts right of tx no later one can hold it.
        if (seg.map.text.isEmpty() || x > tx)
            break;
        if (tx < x + seg.width && seg.layout.lineCount() > 0) {
            const int unit = seg.layout.lineAt(0).xToCursor(tx - x, QTextLine::CursorOnCharacter);
            // The cursor position can equal the text length, which belongs to no cluster, hence
            // the clamp to the last unit.
            const int c = seg.map.clusterOf(qBound(0, unit, int(seg.map.text.size()) - 1));
            byteStart = seg.map.byteStart[seg.map.clusters[c]];
            byteEnd = seg.map.byteEnd[seg.map.clusters[c + 1] - 1];
            return true;
        }
        lastLeft = &seg;
        x += seg.width;
    }
    if (!lastLeft)
        return false;
    const MappedText &map = lastLeft->map;
    // `clusters` has one more entry than there are clusters, so the last cluster has index size -
    // 2. The text is not empty here, as empty segments never become `lastLeft`.
    const int c = int(map.clusters.size()) - 2;
    byteStart = map.byteStart[map.clusters[c]];
    byteEnd = map.byteEnd[map.clusters[c + 1] - 1];
    return true;
}

} // namespace kivo
