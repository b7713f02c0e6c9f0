/*
 * Paints one line by letting WalkStyledRuns cut it into runs for the Visitor, which decodes each
 * piece and passes it to the draw lambda. The lambda paints at the shared x and then moves it by
 * the piece's width, so pieces follow one another and the last x is the result. The painter's font
 * and colours are read first, as they are both the line's defaults and what is put back.
 */
#include "textview/widgets/drawirctext.h"

#include "textview/core/ircpalette.h"
#include "textview/core/styledruns.h"
#include "textview/core/textdecoding.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>

namespace kivo {

qreal DrawIrcText(QPainter &painter, qreal x, qreal y, QByteArrayView line, bool utf8)
{
    const QColor entryText = painter.pen().color();
    const QColor entryBack = painter.brush().color();
    const QFont entryFont = painter.font();
    QFont fixedFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Qt reports a point size of -1 for a font sized in pixels; 10 is used then.
    fixedFont.setPointSizeF(entryFont.pointSizeF() > 0 ? entryFont.pointSizeF() : 10);

    RunState base;
    base.bold = entryFont.bold();
    base.italic = entryFont.italic();
    base.underline = entryFont.underline();

    auto colourOf = [&](int ref) {
        if (ref >= 0)
            return QColor::fromRgb(PaletteRgb(ref));
        // Negative references stand for the two entry colours, so a run's text may take the brush
        // colour.
        return ref == BaseForeground ? entryText : entryBack;
    };
    auto draw = [&](const QString &text, const RunState &s) {
        QFont f = s.fixedPitch ? fixedFont : entryFont;
        f.setBold(s.bold);
        f.setItalic(s.italic);
        f.setUnderline(s.underline);
        painter.setFont(f);
        const QFontMetricsF fm(f);
        const qreal w = fm.horizontalAdvance(text);
        if (s.backgroundOpaque)
            painter.fillRect(QRectF(x, y, w, fm.height()), colourOf(s.background));
        painter.setPen(colourOf(s.foreground));
        // drawText wants the baseline, so the ascent is added to y, while the fill above starts at
        // the top.
        painter.drawText(QPointF(x, y + fm.ascent()), text);
        x += w;
    };
    struct Visitor
    {
        QByteArrayView line;
        bool utf8;
        decltype(draw) &d;
        void text(qsizetype s, qsizetype n, const RunState &st)
        {
            d(DecodeDisplayText(line.sliced(s, n), utf8), st);
        }
        // Draws nothing and leaves x where it was.
        void smiley(int, const RunState &) {}
        void tab(const RunState &st) { d(QStringLiteral("   "), st); }
    } v{line, utf8, draw};
    RunState state = base;
    WalkStyledRuns(line, RunFlavour::SingleLine, base, state, v);

    QFont restored = entryFont;
    restored.setBold(false);
    restored.setItalic(false);
    restored.setUnderline(false);
    restored.setFixedPitch(false);
    painter.setFont(restored);
    painter.setPen(entryText);
    QBrush brush = painter.brush();
    brush.setColor(entryBack);
    painter.setBrush(brush);
    return x;
}

} // namespace kivo
