/*
 * Draws the toolbar's pictures as vector shapes through a QIconEngine, so that each request is
 * painted at its own size. toolbarIcon wraps a new engine in a QIcon. pixmap goes through
 * scaledPixmap, and that ends in paint, which fits the 24-unit box to the target, records whether
 * the icon is disabled and calls draw. draw takes its colours through colour and pen, so paint
 * must set m_disabled first.
 */
#include "app/widgets/toolbaricons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>

namespace kivo {
namespace {

// Draws one picture in a 24 x 24 box; disabled pictures in grey.
class ShapeIconEngine : public QIconEngine
{
public:
    explicit ShapeIconEngine(ToolbarIcon which) : m_which(which) {}

    // Copying m_which is enough, because m_disabled is set afresh by every paint.
    QIconEngine *clone() const override { return new ShapeIconEngine(m_which); }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        // The save and restore pair keeps the caller's transform, pen, brush and render hints as
        // they were.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The translation must come before the scaling, or the offset would be scaled too. For a
        // 48-pixel-wide rect at x = 10, box coordinate 12 lands at 10 + 12 * 2 = 34. Width and
        // height scale separately, so a rect that is not square stretches the picture.
        painter->translate(rect.topLeft());
        painter->scale(rect.width() / 24.0, rect.height() / 24.0);
        m_disabled = mode == QIcon::Disabled;
        draw(*painter);
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // The pixmap holds size * scale pixels, and its device pixel ratio lets the painter keep
        // working in units of size. With size 24 x 24 and scale 2.0 it has 48 x 48 pixels, yet
        // paint still gets a 24 x 24 rect.
        QPixmap pixmap(size * scale);
        pixmap.setDevicePixelRatio(scale);
        // A new QPixmap has undefined content, so it is cleared before the painter opens on it;
        // otherwise garbage would show around the shapes.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

private:
    // The literals carry no alpha byte; QColor(QRgb) ignores it and gives an opaque colour. A
    // disabled picture squeezes brightness into 110..237: black gives 110, white 255 / 2 + 110 =
    // 237. Light and dark parts therefore stay distinguishable, only fainter.
    QColor colour(QRgb rgb) const
    {
        if (!m_disabled)
            return QColor(rgb);
        const int grey = qGray(rgb) / 2 + 110;
        return QColor(grey, grey, grey);
    }
    // The width is in box units and grows with the icon: 1.6 becomes 3.2 pixels at 48 x 48.
    QPen pen(QRgb rgb, qreal width = 1.6) const
    {
        return QPen(colour(rgb), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    }
    // Places ten corners 36 degrees apart, with even ones on the outer radius and odd ones on the
    // inner. The start at -90 degrees points up because y grows downwards: centre (12, 12.5) with
    // outer radius 10 puts the first corner at (12, 2.5).
    static QPainterPath star(QPointF centre, qreal outer, qreal inner)
    {
        QPainterPath path;
        for (int i = 0; i < 10; ++i) {
            const qreal angle = -M_PI / 2 + i * M_PI / 5;
            const qreal r = i % 2 ? inner : outer;
            const QPointF p(centre.x() + r * qCos(angle), centre.y() + r * qSin(angle));
            if (i == 0)
                path.moveTo(p);
            else
                path.lineTo(p);
        }
        path.closeSubpath();
        return path;
    }

    // Later shapes cover earlier ones, so the order of calls within a case matters. Pen and brush
    // stay set until changed, and several shapes rely on the ones set before them.
    void draw(QPainter &p) const
    {
        const QRgb ink = 0x37474f;
        switch (m_which) {
        case ToolbarIcon::Serverbook:
            p.setPen(pen(0x1e4f9c));
            p.setBrush(colour(0x5b8fd9));
            p.drawRoundedRect(QRectF(5, 3, 15, 18), 1.5, 1.5);
            p.setPen(pen(0xffffff, 1.4));
            p.drawLine(QPointF(9, 8), QPointF(17, 8));
            p.drawLine(QPointF(9, 12), QPointF(17, 12));
            p.setPen(pen(0x1e4f9c, 2.2));
            p.drawLine(QPointF(5.5, 4), QPointF(5.5, 20));
            break;
        case ToolbarIcon::Options:
            p.setPen(pen(ink));
            // Rows lie at y = 6, 12 and 18. Each line is drawn before its knob so that the filled
            // knob hides the line behind it.
            for (int i = 0; i < 3; ++i) {
                const qreal y = 6 + i * 6;
                p.drawLine(QPointF(3, y), QPointF(21, y));
                p.setBrush(colour(0xf5f5f5));
                p.drawEllipse(QPointF(i == 1 ? 15 : 8, y), 2.4, 2.4);
            }
            break;
        case ToolbarIcon::Colors: {
            const QRgb colours[] = {0xe53935, 0x43a047, 0x1e88e5, 0xfdd835};
            p.setPen(pen(ink, 1.0));
            for (int i = 0; i < 4; ++i) {
                p.setBrush(colour(colours[i]));
                // The remainder picks the column and the integer division the row, so i = 2 sits
                // at (8, 16). Centres are 8 apart but the circles are 9 wide, so neighbours
                // overlap slightly.
                p.drawEllipse(QPointF(8 + (i % 2) * 8, 8 + (i / 2) * 8), 4.5, 4.5);
            }
            break;
        }
        case ToolbarIcon::Font:
            p.setPen(pen(ink, 2.4));
            p.drawLine(QPointF(5, 21), QPointF(12, 3));
            p.drawLine(QPointF(12, 3), QPointF(19, 21));
            p.drawLine(QPointF(8, 14), QPointF(16, 14));
            break;
        case ToolbarIcon::RunScript: {
            QPainterPath play;
            play.moveTo(7, 4);
            play.lineTo(20, 12);
            play.lineTo(7, 20);
            play.closeSubpath();
            p.setPen(pen(0x2e7d32));
            p.setBrush(colour(0x4caf50));
            p.drawPath(play);
            break;
        }
        case ToolbarIcon::Tracer:
            p.setPen(pen(ink, 2.0));
            p.setBrush(colour(0xe3f2fd));
            p.drawEllipse(QPointF(10, 10), 6, 6);
            p.setPen(pen(ink, 3.0));
            // The rim crosses the diagonal at about 10 + 6 * 0.707 = 14.24, so a handle starting
            // at 14.5 joins it without a gap.
            p.drawLine(QPointF(14.5, 14.5), QPointF(20.5, 20.5));
            break;
        case ToolbarIcon::Editor:
            p.setPen(pen(ink, 1.2));
            p.setBrush(colour(0xffffff));
            p.drawRect(QRectF(4, 3, 13, 18));
            p.drawLine(QPointF(7, 8), QPointF(14, 8));
            p.drawLine(QPointF(7, 11), QPointF(14, 11));
            p.drawLine(QPointF(7, 14), QPointF(11, 14));
            p.setPen(pen(0xef6c00, 3.0));
            p.drawLine(QPointF(12, 19), QPointF(20, 8));
            break;
        case ToolbarIcon::Profiler:
            // Without an outline the bars keep their exact widths. Top plus height is 21 for all
            // three, which gives them a common base line.
            p.setPen(Qt::NoPen);
            p.setBrush(colour(0x8e24aa));
            p.drawRect(QRectF(4, 13, 4, 8));
            p.drawRect(QRectF(10, 8, 4, 13));
            p.drawRect(QRectF(16, 4, 4, 17));
            break;
        case ToolbarIcon::NewFavorite:
            p.setPen(pen(0xc79100, 1.2));
            p.setBrush(colour(0xffca28));
            // This star is smaller than the one for Favorites and sits up and to the left, leaving
            // the lower right corner for the plus sign.
            p.drawPath(star(QPointF(10, 11), 8.5, 3.6));
            p.setPen(pen(0x2e7d32, 2.2));
            p.drawLine(QPointF(19, 14), QPointF(19, 22));
            p.drawLine(QPointF(15, 18), QPointF(23, 18));
            break;
        case ToolbarIcon::Favorites:
            p.setPen(pen(0xc79100, 1.2));
            p.setBrush(colour(0xffca28));
            p.drawPath(star(QPointF(12, 12.5), 10, 4.2));
            break;
        case ToolbarIcon::Background: {
            p.setPen(pen(ink, 1.2));
            p.setBrush(colour(0xbbdefb));
            p.drawRect(QRectF(3, 5, 18, 14));
            QPainterPath hill;
            // The hill's base corners are inset by 0.6, half the frame's pen width, so the fill
            // ends at the inner edge of the frame's stroke.
            hill.moveTo(3.6, 18.4);
            hill.lineTo(10, 11);
            hill.lineTo(14, 15);
            hill.lineTo(16.5, 12.5);
            hill.lineTo(20.4, 18.4);
            hill.closeSubpath();
            p.setPen(Qt::NoPen);
            p.setBrush(colour(0x43a047));
            p.drawPath(hill);
            p.setBrush(colour(0xfdd835));
            p.drawEllipse(QPointF(16.5, 8.5), 1.8, 1.8);
            break;
        }
        case ToolbarIcon::Urls:
            p.setPen(pen(0x1e88e5, 1.4));
            p.setBrush(colour(0xe3f2fd));
            p.drawEllipse(QPointF(12, 12), 9, 9);
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(12, 12), 4, 9);
            p.drawLine(QPointF(3, 12), QPointF(21, 12));
            // At 4.5 units from the centre the circle is about 7.8 wide on either side, so lines
            // reaching 7 units out stay inside the rim.
            p.drawLine(QPointF(5, 7.5), QPointF(19, 7.5));
            p.drawLine(QPointF(5, 16.5), QPointF(19, 16.5));
            break;
        }
    }

    ToolbarIcon m_which;
    // Valid only for the paint in progress: written by paint, read by colour.
    mutable bool m_disabled = false;
};

} // namespace

// The returned QIcon takes ownership of the engine.
QIcon toolbarIcon(ToolbarIcon which)
{
    return QIcon(new ShapeIconEngine(which));
}

} // namespace kivo
