#pragma once

#include <QByteArrayView>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QStringView>

#include <array>

namespace kivo {

// Advance widths of one font, cached per character. Text is measured as the sum of its
// characters' advances (the fonts are used without kerning), so a width grows one character
// at a time and break positions can be found without measuring a string again and again.
// Bytes below 0x20 (formatting codes) measure nothing.
class GlyphWidths
{
public:
    explicit GlyphWidths(const QFont &font = QFont());

    const QFont &font() const { return m_font; }
    qreal height() const { return m_height; }
    qreal ascent() const { return m_ascent; }

    // One byte of system-code-page text.
    qreal byteAdvance(unsigned char b) const { return m_cp1252[b]; }
    // One code point (surrogate pairs measured as their character).
    qreal advance(char32_t cp) const;
    qreal width(QStringView text) const;
    // Byte text as the display shows it: UTF-8 (lenient) or the system code page.
    qreal width(QByteArrayView bytes, bool utf8) const;

private:
    QFont m_font;
    QFontMetricsF m_metrics;
    qreal m_height = 0;
    qreal m_ascent = 0;
    std::array<qreal, 256> m_cp1252{};
    std::array<qreal, 256> m_latin1{};
    mutable QHash<char32_t, qreal> m_other;
};

// Width of a growing UTF-8 byte text, exactly as the lenient decoder would read the text so far:
// an unfinished sequence counts as its bytes' system code page characters until it completes.
class Utf8WidthAccumulator
{
public:
    explicit Utf8WidthAccumulator(const GlyphWidths &widths) : m_widths(widths) {}
    void push(unsigned char b);
    qreal width() const { return m_committed + m_pendingWidth; }

private:
    void commitPendingAsStray();
    const GlyphWidths &m_widths;
    qreal m_committed = 0;
    qreal m_pendingWidth = 0;
    unsigned char m_pending[4] = {};
    int m_pendingCount = 0;
    int m_pendingNeed = 0;
};

// Number of bytes of the first row of `text` in a row `width` pixels wide: the whole text when
// it fits, else the row ends with the last space that still fits (inclusive), else with the
// last byte that fits, else after one byte. Printable width counts bytes of 0x20 and above;
// after 0x03 its digits and commas do not count.
int FindWrapPoint(QByteArrayView text, qreal width, const GlyphWidths &widths, bool utf8);

} // namespace kivo
