#include "textview/widgets/glyphwidths.h"

#include "textview/core/formatcodes.h"
#include "textview/core/textdecoding.h"

namespace kivo {

GlyphWidths::GlyphWidths(const QFont &font) : m_font(font), m_metrics(font)
{
    m_font.setKerning(false);
    // Text is placed by the sum of its characters' advances; shaping would only cost time.
    m_font.setStyleStrategy(QFont::StyleStrategy(m_font.styleStrategy() | QFont::PreferNoShaping));
    // The metrics keep the font they were built from, so they are made again after the kerning and
    // style changes.
    m_metrics = QFontMetricsF(m_font);
    m_height = QFontMetrics(m_font).height();
    m_ascent = m_metrics.ascent();
    for (int b = 0; b < 256; ++b) {
        if (b < 0x20) {
            m_cp1252[size_t(b)] = 0;
            m_latin1[size_t(b)] = 0;
            continue;
        }
        // Two tables are needed because a byte read through the system code page and the code
        // point of the same value can be different characters.
        m_cp1252[size_t(b)] = m_metrics.horizontalAdvance(SystemCodePageChar(static_cast<unsigned char>(b)));
        m_latin1[size_t(b)] = m_metrics.horizontalAdvance(QChar(char16_t(b)));
    }
}

// Checks the table, then the surrogate range, then the cache, so a lone surrogate is not stored.
qreal GlyphWidths::advance(char32_t cp) const
{
    if (cp < 256)
        return m_latin1[cp];
    if (cp >= 0xD800 && cp < 0xE000)
        return 0; // a lone surrogate draws nothing
    auto it = m_other.constFind(cp);
    if (it != m_other.constEnd())
        return *it;
    qreal w;
    if (cp >= 0x10000) {
        const char16_t pair[2] = {QChar::highSurrogate(cp), QChar::lowSurrogate(cp)};
        w = m_metrics.horizontalAdvance(QString(reinterpret_cast<const QChar *>(pair), 2));
    } else {
        w = m_metrics.horizontalAdvance(QChar(char16_t(cp)));
    }
    m_other.insert(cp, w);
    return w;
}

qreal GlyphWidths::width(QStringView text) const
{
    qreal w = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            w += advance(QChar::surrogateToUcs4(u, text[i + 1].unicode()));
            ++i;
        } else {
            w += advance(u);
        }
    }
    return w;
}

qreal GlyphWidths::width(QByteArrayView bytes, bool utf8) const
{
    if (!utf8) {
        qreal w = 0;
        for (char c : bytes)
            w += m_cp1252[static_cast<unsigned char>(c)];
        return w;
    }
    Utf8WidthAccumulator acc(*this);
    for (char c : bytes)
        acc.push(static_cast<unsigned char>(c));
    return acc.width();
}

void Utf8WidthAccumulator::commitPendingAsStray()
{
    m_committed += m_pendingWidth;
    m_pendingWidth = 0;
    m_pendingCount = 0;
    m_pendingNeed = 0;
}

void Utf8WidthAccumulator::push(unsigned char b)
{
    if (m_pendingCount > 0) {
        if ((b & 0xC0) == 0x80) {
            m_pending[m_pendingCount++] = b;
            if (m_pendingCount - 1 == m_pendingNeed) {
                // Complete: the sequence is one character, as the decoder reads it.
                char32_t cp;
                if (m_pendingNeed == 1)
                    cp = (char32_t(m_pending[0] & 0x1F) << 6) | (m_pending[1] & 0x3F);
                else if (m_pendingNeed == 2)
                    cp = (char32_t(m_pending[0] & 0x0F) << 12) | (char32_t(m_pending[1] & 0x3F) << 6) |
                         (m_pending[2] & 0x3F);
                else
                    cp = (char32_t(m_pending[0] & 0x07) << 18) | (char32_t(m_pending[1] & 0x3F) << 12) |
                         (char32_t(m_pending[2] & 0x3F) << 6) | (m_pending[3] & 0x3F);
                if (cp > 0x10FFFF)
                    cp = 0x10000 + ((cp - 0x10000) & 0xFFFFF);
                m_pendingWidth = 0;
                m_pendingCount = 0;
                m_pendingNeed = 0;
                m_committed += m_widths.advance(cp);
            } else {
                m_pendingWidth += m_widths.advance(StrayByteChar(b));
            }
            return;
        }
        commitPendingAsStray();
    }
    if (b < 0x80) {
        m_committed += m_widths.advance(b);
        return;
    }
    int need = 0;
    if (b >= 0xC0 && b <= 0xDF)
        need = 1;
    else if (b >= 0xE0 && b <= 0xEF)
        need = 2;
    else if (b >= 0xF0 && b <= 0xF7)
        need = 3;
    if (need == 0) {
        m_committed += m_widths.advance(StrayByteChar(b));
        return;
    }
    m_pending[0] = b;
    m_pendingCount = 1;
    m_pendingNeed = need;
    m_pendingWidth = m_widths.advance(StrayByteChar(b));
}

namespace {

// The walk of the second step, generic over how the printable text's width grows.
template<class Grow> int walkForBreak(QByteArrayView text, qreal W, Grow &&grow, bool mayStopEarly)
{
    const char *d = text.data();
    const qsizetype n = text.size();
    // Both hold row lengths counted from 1, so 0 means that none was found yet.
    qsizetype lastSpace = 0;
    qsizetype lastFit = 0;
    qreal w = 0;
    bool afterColour = false;
    for (qsizetype k = 0; k < n; ++k) {
        const qsizetype i = k + 1; // 1-based, as the row length it would give
        const unsigned char c = static_cast<unsigned char>(d[k]);
        // After 0x03 the bytes of "4,1" leave w as it is, though they can still move lastFit
        // forward. The first other byte ends the skipping and is measured normally.
        if (afterColour && (IsDigitByte(char(c)) || c == ',')) {
            // skipped: P unchanged
        } else {
            afterColour = false;
            if (c >= 0x20)
                w = grow(c);
            else if (c == static_cast<unsigned char>(IrcCode::Colour))
                afterColour = true;
        }
        // A space that reaches W itself does not count as fitting. With 10 pixels per character
        // and W = 50, "aaa bb" has its space at 40, the b brings w to 50, and the row is the 4
        // bytes "aaa ".
        if (c == ' ' && !afterColour) {
            if (w >= W)
                return int(lastSpace > 0 ? lastSpace : lastFit > 0 ? lastFit : 1);
            lastSpace = i;
        }
        if (w < W)
            lastFit = i;
        else if (mayStopEarly)
            return int(lastSpace > 0 ? lastSpace : lastFit > 0 ? lastFit : 1);
    }
    if (w >= W)
        return int(lastSpace > 0 ? lastSpace : lastFit > 0 ? lastFit : 1);
    // Reached when skipped colour digits made up the excess: the measure of the whole text counts
    // them, this walk does not.
    return int(n);
}

} // namespace

int FindWrapPoint(QByteArrayView text, qreal W, const GlyphWidths &widths, bool utf8)
{
    if (text.isEmpty())
        return 0;
    if (widths.width(text, utf8) < W)
        return int(text.size());
    if (!utf8) {
        // Widths only grow here, so once the text no longer fits the answer is known.
        qreal w = 0;
        return walkForBreak(
            text, W, [&](unsigned char c) { return w += widths.byteAdvance(c); }, true);
    }
    Utf8WidthAccumulator acc(widths);
    // The callback returns the total so far, not the step, because one byte can replace widths
    // counted earlier.
    return walkForBreak(
        text, W,
        [&](unsigned char c) {
            acc.push(c);
            return acc.width();
        },
        false);
}

} // namespace kivo
