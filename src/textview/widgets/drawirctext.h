#pragma once

#include <QByteArrayView>

class QPainter;

namespace kivo {

// The single-line renderer of list columns: draws one line at (x, y) (top-left of the text)
// with the painter's font, pen colour (the text colour) and brush colour (the background),
// interpreting the formatting codes as single-line text does: TAB as three spaces, 0x11 fixed
// pitch, 0x12 reverse, other control bytes as text. On return the painter has its entry pen
// and brush colours again, its font with no bold, italic or underline, and default pitch.
// Returns the x after the text.
qreal DrawIrcText(QPainter &painter, qreal x, qreal y, QByteArrayView line, bool utf8 = false);

} // namespace kivo
