// The text box's painting: rows, runs, marks, selection and hit-test rows.
#include "textview/widgets/tirctextbox.h"

#include "textview/core/formatcodes.h"
#include "textview/core/ircpalette.h"
#include "textview/core/styledruns.h"
#include "textview/core/textdecoding.h"

#include <QPainter>

namespace kivo {

// Decides for the whole line which path it takes: the answer is stored in LineCache::shaped, and
// both the wrapping in computeRows and the drawing in paintBuffer follow it. A line must be drawn
// by the path that measured it, or its rows would not fit the width they were broken for.
bool TIRCTextBox::needsShaping(QByteArrayView line) const
{
    // ASCII draws the same either way: it keeps the unshaped fast path, as does every line
    // in the system code page.
    if (!m_useUtf8)
        return false;
    // In UTF-8 every byte of a character beyond ASCII is 0x80 or above, so one such byte settles
    // the answer without decoding.
    for (char c : line)
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    return false;
}

// Splits the line into row lengths in bytes, codes included, that add up to the line's size. An
// empty line still gets one row of length 0, which is why an empty rows list can mean "not
// computed".
void TIRCTextBox::computeRows(const QByteArray &line, LineCache &out)
{
    out.rows.clear();
    // Shaped rows are built for particular breaks, so they cannot outlive a new computation in the
    // same entry.
    out.shape.reset();
    out.shaped = needsShaping(line);
    const qreal W = ClientRect().width();
    if (out.shaped) {
        // Rows end at grapheme clusters, measured shaped.
        const ShapedWidths &widths = shapedWidths();
        const MappedText printable = WrapText(line);
        const int size = int(line.size());
        int from = 0;
        for (;;) {
            // The break is relative to from. With 100 bytes and results 40 and 35, from moves to
            // 40 and 75, and the remaining 25 bytes form the last row. The loop relies on a
            // positive result while bytes remain; a 0 would add empty rows without end.
            const int bp = FindShapedWrapPoint(printable, size, from, W, widths);
            if (from + bp >= size) {
                out.rows.append(qint32(size - from));
                return;
            }
            out.rows.append(qint32(bp));
            from += bp;
        }
    }
    const GlyphWidths &widths = widthsFor(m_font.bold(), m_font.italic());
    QByteArrayView rest(line);
    for (;;) {
        const int bp = FindWrapPoint(rest, W, widths, m_useUtf8);
        if (bp >= rest.size()) {
            out.rows.append(qint32(rest.size()));
            return;
        }
        out.rows.append(qint32(bp));
        rest = rest.sliced(bp);
    }
}

// Returns either the cache entry or scratch, so the reference holds only until the next call with
// the same scratch. m_wrap must already have an entry for the line, which paintBuffer checks
// before it walks the buffer.
TIRCTextBox::LineCache &TIRCTextBox::rowsOf(qsizetype line, LineCache &scratch)
{
    LineCache &cached = m_wrap[size_t(line)];
    if (!cached.rows.isEmpty() && !cached.stale)
        return cached;
    computeRows(m_buffer.Line(line), scratch);
    // After a width change the breaks are computed again and compared. If they came out equal, the
    // costly shaped rows are still right and move over to scratch; otherwise they are dropped.
    if (cached.stale) {
        cached.stale = false;
        if (cached.rows != scratch.rows)
            cached.shape.reset();
        else if (cached.shape)
            scratch.shape = std::move(cached.shape);
        cached.rows.clear();
    }
    // The cache holds at most WrapCacheRows rows; lines past that are measured at every paint.
    if (m_cachedRows + scratch.rows.size() <= WrapCacheRows) {
        // Reached only if the whole line fits the budget: with 7998 rows cached, a line of 3 rows
        // stays out but a later one of 2 rows still goes in.
        cached.rows = scratch.rows;
        cached.shaped = scratch.shaped;
        cached.shape = std::move(scratch.shape);
        m_cachedRows += int(scratch.rows.size());
        return cached;
    }
    return scratch;
}

void TIRCTextBox::Paint()
{
    // When painting is off or the client area is empty, the back buffer is untouched and no copy
    // is scheduled.
    if (paintBuffer())
        update(ClientRect());
}

// Everything one paint needs while it walks the rows.
struct TIRCTextBox::Painter
{
    TIRCTextBox &box;
    QPainter &p;
    // The style given by the font alone, which each line starts from.
    RunState base;
    int H;
    int clientHeight;
    bool utf8;
    // The selection as it stood before this paint, end exclusive. Highlighting and the selected
    // text use these values, while the pointer tests write newStart and newEnd, so a change made
    // by dragging is highlighted at the next paint.
    int oldStart, oldEnd;
    bool selectionActive;
    bool selecting;
    QPoint press, drag;
    int newStart, newEnd;
    QColor highlight, highlightText;
    QFont fonts[8];
    bool fontMade[8] = {};
    bool startSetOnRow = false;
    // Style key of the font now set on the painter; -1 means unknown and forces the next piece to
    // set its own.
    int currentFont = -1;

    const QFont &fontFor(const RunState &s)
    {
        // The three styles form an index from 0 to 7, so bold with underline is 1 + 4 = 5. Each
        // font is made at its first use in a paint. Kerning and shaping are switched off because
        // widths here are summed glyph by glyph, and the drawn text has to agree with those sums.
        const int k = (s.bold ? 1 : 0) | (s.italic ? 2 : 0) | (s.underline ? 4 : 0);
        if (!fontMade[k]) {
            QFont f = box.m_font;
            f.setBold(s.bold);
            f.setItalic(s.italic);
            f.setUnderline(s.underline);
            f.setKerning(false);
            f.setStyleStrategy(QFont::StyleStrategy(f.styleStrategy() | QFont::PreferNoShaping));
            fonts[k] = f;
            fontMade[k] = true;
        }
        return fonts[k];
    }
    QColor colourOf(int ref) const
    {
        // Zero and above are palette entries. Of the negative values, BaseForeground gives the
        // font colour and the rest give the background colour.
        if (ref >= 0)
            return QColor::fromRgb(PaletteRgb(ref));
        return ref == BaseForeground ? box.m_fontColour : box.m_background;
    }
    // With H 16 and a row at 79 the right side is 5, so points from 72 to 87 match. The initial
    // press and drag points at y -10 match no drawn row: the left side is then at most 0, while a
    // top above -H gives at least 1.
    static bool onRow(int pointY, int top, int H) { return (pointY + H / 2) / H == top / H + 1; }

    // Draws one row at y; offset is the running offset of its first byte.
    void drawSegment(QByteArrayView row, int y, int offset, RunState &state)
    {
        // This list and the direction list grow together, one entry per drawn row, so that an
        // index means the same row in both.
        box.m_displayedRows.append(StripCodes(row));
        box.m_displayedRowsRtl.append(false);
        const bool pressRow = selecting && onRow(press.y(), y, H);
        const bool dragRow = selecting && onRow(drag.y(), y, H);
        int pressX = press.x();
        if (pressRow) {
            // A press to the right of the row's whole text counts as x 0.
            RunState probe = state;
            // Starts at the same left margin of 2 as the drawing below. The measuring walk runs on
            // a copy of the state, because the drawing walk must still begin with the formatting
            // in force at the row's start.
            qreal rowWidth = 2;
            struct Measure
            {
                Painter &pt;
                QByteArrayView row;
                qreal &w;
                void text(qsizetype s, qsizetype n, const RunState &st)
                {
                    w += pt.box.widthsFor(st.bold, st.italic).width(row.sliced(s, n), pt.utf8);
                }
                void smiley(int index, const RunState &) { w += pt.smileyAdvance(index); }
                void tab(const RunState &) {}
            } m{*this, row, rowWidth};
            WalkStyledRuns(row, RunFlavour::TextBox, base, probe, m);
            if (pressX > rowWidth)
                pressX = 0;
        }
        qreal x = 2;
        struct Draw
        {
            Painter &pt;
            QByteArrayView row;
            int y;
            int offset;
            qreal &x;
            bool pressRow, dragRow;
            int pressX;
            void text(qsizetype s, qsizetype n, const RunState &st)
            {
                pt.drawRun(row, s, n, st, y, offset, x, pressRow, dragRow, pressX);
            }
            void smiley(int index, const RunState &) { pt.drawSmiley(index, y, x); }
            // Tabs draw nothing and take no width, in agreement with the measuring walk.
            void tab(const RunState &) {}
        } d{*this, row, y, offset, x, pressRow, dragRow, pressX};
        startSetOnRow = false;
        // Draws the row and leaves in state the formatting that the line's next row starts with.
        WalkStyledRuns(row, RunFlavour::TextBox, base, state, d);
        // A press at the very left edge starts three offsets earlier, taking in the line end
        // before the row.
        if (pressRow && startSetOnRow && press.x() < 7)
            newStart = qMax(0, newStart - 3);
    }

    // Draws one shaped row at y; offset is the running offset of its first byte.
    void drawShapedSegment(QByteArrayView row, const ShapedRow &shaped, bool rtl, int y, int offset)
    {
        box.m_displayedRows.append(StripCodes(row));
        box.m_displayedRowsRtl.append(rtl);
        const QList<QPixmap> *images = box.m_images.get();
        const bool pressRow = selecting && onRow(press.y(), y, H);
        const bool dragRow = selecting && onRow(drag.y(), y, H);
        startSetOnRow = false;
        int bs = 0, be = 0;
        if (pressRow) {
            // A press to the right of the row's whole text counts as x 0. Edges fall between
            // clusters: the start is the first byte of the cluster under the press point.
            int pressX = press.x();
            if (pressX > shaped.width(images) + 2)
                pressX = 0;
            // The cluster's byte bounds are relative to the row, so offset turns them into buffer
            // offsets. The press takes the cluster's start and the drag its end, which keeps the
            // cluster under either point inside the selection.
            if (shaped.clusterAt(pressX + 2, 2, images, bs, be)) {
                newStart = offset + bs;
                startSetOnRow = true;
            }
        }
        if (dragRow && shaped.clusterAt(drag.x() + 2, 2, images, bs, be))
            newEnd = offset + be;
        // The selection bounds become relative to the row and may lie outside it: a selection from
        // 10 to 30 seen from a row at offset 20 is -10 to 10. Without a selection both are 0, an
        // empty range.
        ShapedRow::Paint paint{&p,
                               2,
                               y,
                               H,
                               images,
                               selectionActive ? oldStart - offset : 0,
                               selectionActive ? oldEnd - offset : 0,
                               highlight,
                               highlightText,
                               row,
                               &box.m_selectedText};
        shaped.draw(paint);
        currentFont = -1; // the layouts set their own fonts
        if (pressRow && startSetOnRow && press.x() < 7)
            newStart = qMax(0, newStart - 3);
    }

    // Must agree with drawSmiley, which draws nothing and does not move x for an index without an
    // image; otherwise pointer tests and drawing would drift apart. The extra 1 is the gap after
    // the image.
    qreal smileyAdvance(int index) const
    {
        if (!box.m_images || index < 0 || index >= box.m_images->size())
            return 0;
        return (*box.m_images)[index].deviceIndependentSize().width() + 1;
    }

    void drawSmiley(int index, int y, qreal &x)
    {
        if (!box.m_images || index < 0 || index >= box.m_images->size())
            return;
        const QPixmap &img = (*box.m_images)[index];
        const QSizeF size = img.deviceIndependentSize();
        // Centres the image on the row: with H 20 and a height of 15 it starts at y + 10 - 7,
        // three below the row's top.
        p.drawPixmap(QPointF(x, y + H / 2 - int(size.height()) / 2), img);
        x += size.width() + 1;
    }

    // Draws bytes of one style that are either wholly selected or wholly not, then moves x past
    // them. Selected bytes are appended as they are drawn, so m_selectedText comes out in reading
    // order.
    void drawPiece(QByteArrayView bytes, const RunState &st, int y, qreal &x, bool selected)
    {
        const GlyphWidths &widths = box.widthsFor(st.bold, st.italic);
        const qreal w = widths.width(bytes, utf8);
        if (selected) {
            p.fillRect(QRectF(x, y, w, H), highlight);
            p.setPen(highlightText);
            box.m_selectedText.append(bytes);
        } else {
            // Without an opaque palette background nothing is filled, and the background picture
            // stays visible behind the text.
            if (st.backgroundOpaque && st.background >= 0)
                p.fillRect(QRectF(x, y, w, H), colourOf(st.background));
            p.setPen(colourOf(st.foreground));
        }
        const int fontKey = (st.bold ? 1 : 0) | (st.italic ? 2 : 0) | (st.underline ? 4 : 0);
        if (fontKey != currentFont) {
            p.setFont(fontFor(st));
            currentFont = fontKey;
        }
        p.drawText(QPointF(x, y + widths.ascent()), DecodeDisplayText(bytes, utf8));
        x += w;
    }

    // Tests the pointer first and draws second, because the test needs x at the run's left edge
    // and drawPiece moves it.
    void drawRun(QByteArrayView row, qsizetype s, qsizetype n, const RunState &st, int y, int offset,
                 qreal &x, bool pressRow, bool dragRow, int pressX)
    {
        const int first = offset + int(s);
        if (pressRow || dragRow) {
            // Left edge of every byte, as the growing run measures.
            const GlyphWidths &widths = box.widthsFor(st.bold, st.italic);
            Utf8WidthAccumulator acc(widths);
            qreal w = 0;
            for (qsizetype k = 0; k < n; ++k) {
                const qreal left = x + (utf8 ? acc.width() : w);
                // Later bytes overwrite earlier ones, so the last byte whose left edge is not
                // beyond the point wins, across all runs of the row. With edges at 2, 10 and 18, a
                // press at 9 tests 11 and picks the second byte.
                if (pressRow && pressX + 2 >= left) {
                    newStart = first + int(k);
                    startSetOnRow = true;
                }
                // One is added because the end is exclusive and the byte under the pointer belongs
                // to the selection.
                if (dragRow && drag.x() + 2 >= left)
                    newEnd = first + int(k) + 1;
                const unsigned char c = static_cast<unsigned char>(row[s + k]);
                if (utf8)
                    acc.push(c);
                else
                    w += widths.byteAdvance(c);
            }
        }
        QByteArrayView run = row.sliced(s, n);
        if (!selectionActive || first + n <= oldStart || first >= oldEnd) {
            drawPiece(run, st, y, x, false);
            return;
        }
        // Cuts the run into at most three pieces. For a run at offset 10 with 8 bytes and a
        // selection from 12 to 15, a is 2 and b is 5: two plain bytes, three selected, three
        // plain.
        const qsizetype a = qMax<qsizetype>(0, oldStart - first);
        const qsizetype b = qMin<qsizetype>(n, oldEnd - first);
        if (a > 0)
            drawPiece(run.first(a), st, y, x, false);
        drawPiece(run.sliced(a, b - a), st, y, x, true);
        if (b < n)
            drawPiece(run.sliced(b), st, y, x, false);
    }
};

// Rebuilds the whole back buffer, and with it the displayed rows, the selected text and
// m_maxScroll, so those reflect the last completed paint. Returns false, with all of them
// unchanged, if there is nothing to paint on.
bool TIRCTextBox::paintBuffer()
{
    if (!m_paintingOn)
        return false;
    const QRect client = ClientRect();
    if (client.width() <= 0 || client.height() <= 0)
        return false;
    // Changed lines make the cached rows useless, and a differing count would break the indexing
    // in rowsOf. A change of width alone takes the milder path below, which can keep shaped rows.
    if (m_buffer.Revision() != m_seenRevision || m_wrap.size() != size_t(m_buffer.Count())) {
        discardWrapCache();
        m_wrapWidth = client.width();
    } else if (client.width() != m_wrapWidth) {
        rewrapForWidth();
        m_wrapWidth = client.width();
    }
    const qreal dpr = devicePixelRatioF();
    // The image is sized in device pixels: a client of 400 by 300 at a ratio of 1.5 needs 600 by
    // 450. Setting the ratio on the image lets all drawing below use logical coordinates.
    const QSize want = client.size() * dpr;
    if (m_backBuffer.size() != want) {
        m_backBuffer = QImage(want, QImage::Format_ARGB32_Premultiplied);
    }
    m_backBuffer.setDevicePixelRatio(dpr);

    m_selectedText.clear();
    m_displayedRows.clear();
    m_displayedRowsRtl.clear();
    const int H = m_rowHeight;
    const int Hc = client.height();
    const int Wc = client.width();

    QPainter p(&m_backBuffer);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(client, m_background);
    const QPixmap *picture = m_sharedPicture ? m_sharedPicture.get() : &m_picture;
    if (!picture->isNull()) {
        const QSizeF ps = picture->deviceIndependentSize();
        const int pw = int(ps.width()), ph = int(ps.height());
        switch (PictureOrientation) {
        case 0:
            p.drawPixmap(0, 0, *picture);
            break;
        case 1:
            p.drawPixmap(0, Hc - ph, *picture);
            break;
        case 2:
            p.drawPixmap(Wc - pw, 0, *picture);
            break;
        case 3:
            p.drawPixmap(Wc - pw, Hc - ph, *picture);
            break;
        default:
            break;
        }
    }

    RunState base;
    base.bold = m_font.bold();
    base.italic = m_font.italic();
    base.underline = m_font.underline();
    // The values are matched to Painter's fields by position, so their order must follow the
    // declarations. newStart and newEnd begin as the old selection.
    Painter pt{*this,
               p,
               base,
               H,
               Hc,
               m_useUtf8,
               m_selStart,
               m_selStart + m_selLength,
               m_selLength > 0,
               m_selecting,
               m_press,
               m_drag,
               m_selStart,
               m_selStart + m_selLength,
               palette().color(QPalette::Highlight),
               palette().color(QPalette::HighlightedText)};
    // When dragging upwards, the drag point becomes the start. Only the painter's copies are
    // swapped; (-10, -10) marks a drag that has not begun.
    if (m_selecting && m_drag.y() < m_press.y() && m_drag != QPoint(-10, -10))
        std::swap(pt.press, pt.drag);

    // Top of the buffer's first row, placed so that row m_scrollPos ends 5 above the bottom. With
    // Hc 300, H 16 and position 2, y is 247 and row 2 covers 279 to 295. m_smoothOffset shifts all
    // rows alike.
    int y = Hc + m_smoothOffset - H * (m_scrollPos + 1) - 5;
    int rows = 0;
    int offset = 0;
    LineCache scratch;
    const qsizetype count = m_buffer.Count();
    for (qsizetype n = 0; n < count; ++n) {
        const QByteArray &line = m_buffer.Line(n);
        // Marks lie along the top edge of their line and are drawn before its text, so the text
        // covers them where they meet.
        if (m_buffer.MarkLine == n) {
            p.setPen(MarkColor);
            p.drawLine(0, y, Wc, y);
        }
        if (m_buffer.Mark2Line == n) {
            p.setPen(Mark2Color);
            p.drawLine(0, y, Wc, y);
        }
        LineCache &cache = rowsOf(n, scratch);
        const Breaks &breaks = cache.rows;
        const int lineRows = int(breaks.size());
        if (y + H * lineRows <= -H || y - H >= Hc) {
            // No row of this line is on screen: only the counts move on. Shaped rows are kept
            // for the lines on screen only.
            cache.shape.reset();
            // The walk goes on past the visible lines because selection offsets and the row total
            // depend on every line. The 2 stands for the line end.
            offset += int(line.size()) + 2;
            y += H * lineRows;
            rows += lineRows;
            continue;
        }
        if (cache.shaped) {
            // Missing for a line that was off screen at the last paint, and for one the row cache
            // had no room for, which is shaped again at each paint.
            if (!cache.shape) {
                // Shaped once, when the line first shows; the state carries on across its rows.
                cache.shape = std::make_unique<ShapedLine>();
                // The direction is taken from the whole line without its codes, so all its rows
                // run the same way.
                cache.shape->rtl = DecodeDisplayText(StripCodes(line), true).isRightToLeft();
                RunState state = base;
                qsizetype pos = 0;
                for (int r = 0; r < lineRows; ++r) {
                    cache.shape->rows.push_back(
                        std::make_unique<ShapedRow>(QByteArrayView(line).sliced(pos, breaks[r]), base, state,
                                                    shapedWidths(), cache.shape->rtl, m_fontColour));
                    pos += breaks[r];
                }
            }
            qsizetype pos = 0;
            for (int r = 0; r < lineRows; ++r) {
                const int len = breaks[r];
                // A row is drawn if it ends above the client's bottom edge and is not wholly above
                // the top. One that would be cut off at the bottom is left out.
                if (y + H < Hc && y > -H) {
                    pt.drawShapedSegment(QByteArrayView(line).sliced(pos, len), *cache.shape->rows[size_t(r)],
                                         cache.shape->rtl, y, offset);
                    // The row's end must lie inside the selection to add a line break: for a row
                    // from 0 to 10, a selection of 3 to 10 adds none and 3 to 12 does. This holds
                    // for wrapped rows too, so the selected text breaks where the display does.
                    const int end = offset + len;
                    if (pt.selectionActive && pt.oldStart <= end && end < pt.oldEnd)
                        m_selectedText.append("\r\n");
                }
                offset += len;
                pos += len;
                y += H;
                ++rows;
            }
            offset += 2;
            continue;
        }
        // Formatting starts afresh for each line and carries over only between the rows of one
        // line.
        RunState state = base;
        qsizetype pos = 0;
        for (int r = 0; r < lineRows; ++r) {
            const int len = breaks[r];
            const QByteArrayView row = QByteArrayView(line).sliced(pos, len);
            if (y + H < Hc && y > -H) {
                pt.drawSegment(row, y, offset, state);
                const int end = offset + len;
                if (pt.selectionActive && pt.oldStart <= end && end < pt.oldEnd)
                    m_selectedText.append("\r\n");
            } else {
                // Not drawn, but the formatting state still carries on to the next row.
                struct Skip
                {
                    void text(qsizetype, qsizetype, const RunState &) {}
                    void smiley(int, const RunState &) {}
                    void tab(const RunState &) {}
                } skip;
                WalkStyledRuns(row, RunFlavour::TextBox, base, state, skip);
            }
            offset += len;
            pos += len;
            y += H;
            ++rows;
        }
        offset += 2;
    }
    // The index of the last row, or 0 for an empty buffer. Only a paint sets it here, since the
    // count needs every line wrapped to the current width.
    m_maxScroll = qMax(0, rows - 1);

    // A sunken edge: dark on the left and top, light on the right and bottom.
    p.setPen(palette().color(QPalette::Shadow));
    p.drawLine(0, 0, Wc - 1, 0);
    p.drawLine(0, 0, 0, Hc - 1);
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(Wc - 1, 0, Wc - 1, Hc - 1);
    p.drawLine(0, Hc - 1, Wc - 1, Hc - 1);
    p.end();

    // An edge whose row was not drawn keeps its earlier value, so scrolling during a drag does not
    // lose it. The length may come out as 0 or less, which the next paint treats as no selection.
    if (m_selecting) {
        m_selStart = pt.newStart;
        m_selLength = pt.newEnd - pt.newStart;
    }
    return true;
}

} // namespace kivo
