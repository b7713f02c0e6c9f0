#include "textview/widgets/shapedwidths.h"

#include "textview/core/formatcodes.h"
#include "textview/core/textdecoding.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace kivo {

void MappedText::appendUtf8(QByteArrayView bytes, int base)
{
    const auto *d = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    text.reserve(text.size() + n);
    byteStart.reserve(byteStart.size() + n);
    byteEnd.reserve(byteEnd.size() + n);
    auto cont = [&](qsizetype k) { return k < n && (d[k] & 0xC0) == 0x80; };
    qsizetype i = 0;
    while (i < n) {
        const unsigned char b = d[i];
        char32_t cp = b;
        qsizetype len = 1;
        if (b >= 0xC0 && b <= 0xDF && cont(i + 1)) {
            cp = (char32_t(b & 0x1F) << 6) | (d[i + 1] & 0x3F);
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF && cont(i + 1) && cont(i + 2)) {
            cp = (char32_t(b & 0x0F) << 12) | (char32_t(d[i + 1] & 0x3F) << 6) | (d[i + 2] & 0x3F);
            len = 3;
        } else if (b >= 0xF0 && b <= 0xF7 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
            cp = (char32_t(b & 0x07) << 18) | (char32_t(d[i + 1] & 0x3F) << 12) |
                 (char32_t(d[i + 2] & 0x3F) << 6) | (d[i + 3] & 0x3F);
            if (cp > 0x10FFFF)
                cp = 0x10000 + ((cp - 0x10000) & 0xFFFFF);
            len = 4;
        } else if (b >= 0x80) {
            cp = StrayByteChar(b);
        }
        const int s = base + int(i);
        const int e = base + int(i + len);
        if (cp >= 0x10000) {
            text.append(QChar(QChar::highSurrogate(cp)));
            text.append(QChar(QChar::lowSurrogate(cp)));
            byteStart.append(s);
            byteStart.append(s);
            byteEnd.append(e);
            byteEnd.append(e);
        } else {
            text.append(QChar(char16_t(cp)));
            byteStart.append(s);
            byteEnd.append(e);
        }
        i += len;
    }
}

// The list starts with 0 and ends with the text length, so cluster c spans clusters[c] to
// clusters[c + 1]. Empty text leaves just the 0, which callers read as no clusters.
void MappedText::findClusters()
{
    clusters.clear();
    clusters.append(0);
    const qsizetype n = text.size();
    if (n == 0)
        return;
    // Qt's grapheme boundaries after a run of a complex script (Devanagari, Thai, ...) carry
    // the script's own rules on over the characters that follow it, blanks and emoji
    // included, and cut emoji sequences and even surrogate pairs. So the text is cut into
    // pieces first, at blanks and where such a run gives way to common characters, and each
    // piece is taken on its own.
    auto scriptAt = [&](qsizetype i) {
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
        else if (text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate())
            c = QChar::surrogateToUcs4(text[i - 1], text[i]);
        return QChar::script(c);
    };
    qsizetype start = 0;
    auto flush = [&](qsizetype end) {
        if (end <= start)
            return;
        // The finder sees a copy of the piece, so its boundaries are relative to `start`. It
        // returns -1 past the end, which stops the loop.
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.mid(start, end - start));
        for (qsizetype b = finder.toNextBoundary(); b > 0; b = finder.toNextBoundary())
            if (clusters.last() < start + b)
                clusters.append(int(start + b));
        if (clusters.last() != end)
            clusters.append(int(end));
        start = end;
    };
    QChar::Script previous = scriptAt(0);
    for (qsizetype i = 1; i < n; ++i) {
        // A low surrogate is skipped so that no piece can begin in the middle of a pair.
        if (text[i].isLowSurrogate() && text[i - 1].isHighSurrogate())
            continue;
        const QChar::Script current = scriptAt(i);
        // Cutting both before and after a blank makes each one a cluster of its own: "a b" gives
        // 0, 1, 2, 3. FindShapedWrapPoint() needs this to recognise blanks.
        const bool blank = text[i] == u' ' || text[i - 1] == u' ';
        const bool leavesScript = previous != QChar::Script_Common && previous != QChar::Script_Inherited &&
                                  current == QChar::Script_Common;
        if (blank || leavesScript)
            flush(i);
        // Inherited characters such as combining marks do not replace the script before them, so a
        // Thai letter, a mark and then a common character still count as leaving Thai.
        if (current != QChar::Script_Inherited)
            previous = current;
    }
    flush(n);
}

// Finds the first boundary beyond `unit` and steps back one: with boundaries 0, 2, 3, unit 1 is in
// cluster 0 and unit 2 in cluster 1. `unit` must be below the text length, because the length
// itself would give an index with no cluster behind it.
int MappedText::clusterOf(int unit) const
{
    const auto it = std::upper_bound(clusters.begin(), clusters.end(), unit);
    return int(std::max<qsizetype>(0, (it - clusters.begin()) - 1));
}

namespace {

// Tests one code point against inclusive ranges. The first block returns its answer outright, with
// the exceptions carved out, so the later ranges are consulted just for code points outside it:
// 0x1F600 is true and 0x1F321 false at once.
bool defaultEmojiPresentation(char32_t c)
{
    if (c >= 0x1F300 && c <= 0x1F64F)
        return !(c >= 0x1F321 && c <= 0x1F32C) && !(c >= 0x1F336 && c <= 0x1F336) && c != 0x1F37D &&
               !(c >= 0x1F394 && c <= 0x1F39F) && !(c >= 0x1F3CB && c <= 0x1F3CE) &&
               !(c >= 0x1F3D4 && c <= 0x1F3DF) && !(c >= 0x1F3F1 && c <= 0x1F3F3) &&
               !(c >= 0x1F3F5 && c <= 0x1F3F7) && c != 0x1F43F && c != 0x1F441 &&
               !(c >= 0x1F4FD && c <= 0x1F4FE) && !(c >= 0x1F53E && c <= 0x1F54A) && c != 0x1F54F &&
               !(c >= 0x1F568 && c <= 0x1F579) && !(c >= 0x1F57B && c <= 0x1F594) &&
               !(c >= 0x1F597 && c <= 0x1F5A3) && !(c >= 0x1F5A5 && c <= 0x1F5FA);
    if ((c >= 0x1F680 && c <= 0x1F6C5) || c == 0x1F6CC || (c >= 0x1F6D0 && c <= 0x1F6D2) ||
        (c >= 0x1F6D5 && c <= 0x1F6D7) || (c >= 0x1F6DC && c <= 0x1F6DF) || (c >= 0x1F6EB && c <= 0x1F6EC) ||
        (c >= 0x1F6F4 && c <= 0x1F6FC))
        return true;
    if ((c >= 0x1F7E0 && c <= 0x1F7EB) || c == 0x1F7F0 || (c >= 0x1F90C && c <= 0x1F93A) ||
        (c >= 0x1F93C && c <= 0x1F945) || (c >= 0x1F947 && c <= 0x1F9FF) || (c >= 0x1FA70 && c <= 0x1FAFF))
        return true;
    if (c == 0x1F004 || c == 0x1F0CF || c == 0x1F18E || (c >= 0x1F191 && c <= 0x1F19A) || c == 0x1F201 ||
        c == 0x1F21A || c == 0x1F22F || (c >= 0x1F232 && c <= 0x1F236) || (c >= 0x1F238 && c <= 0x1F23A) ||
        (c >= 0x1F250 && c <= 0x1F251))
        return true;
    static constexpr char32_t bmp[][2] = {
        {0x231A, 0x231B}, {0x23E9, 0x23EC}, {0x23F0, 0x23F0}, {0x23F3, 0x23F3}, {0x25FD, 0x25FE},
        {0x2614, 0x2615}, {0x2648, 0x2653}, {0x267F, 0x267F}, {0x2693, 0x2693}, {0x26A1, 0x26A1},
        {0x26AA, 0x26AB}, {0x26BD, 0x26BE}, {0x26C4, 0x26C5}, {0x26CE, 0x26CE}, {0x26D4, 0x26D4},
        {0x26EA, 0x26EA}, {0x26F2, 0x26F3}, {0x26F5, 0x26F5}, {0x26FA, 0x26FA}, {0x26FD, 0x26FD},
        {0x2705, 0x2705}, {0x270A, 0x270B}, {0x2728, 0x2728}, {0x274C, 0x274C}, {0x274E, 0x274E},
        {0x2753, 0x2755}, {0x2757, 0x2757}, {0x2795, 0x2797}, {0x27B0, 0x27B0}, {0x27BF, 0x27BF},
        {0x2B1B, 0x2B1C}, {0x2B50, 0x2B50}, {0x2B55, 0x2B55}};
    for (const auto &r : bmp)
        if (c >= r[0] && c <= r[1])
            return true;
    return false;
}

// An exact match from the list wins in the list's order, whatever order the system reports its
// fonts in; failing that, the first family with "Emoji" in its name is taken. An empty result
// makes layoutLine() leave emoji in the text.
QString findEmojiFamily()
{
    const QStringList families = QFontDatabase::families();
    static const char *const preferred[] = {"Noto Color Emoji", "Apple Color Emoji", "Segoe UI Emoji",
                                            "Twemoji", "JoyPixels"};
    for (const char *name : preferred) {
        const QString want = QString::fromLatin1(name);
        for (const QString &f : families)
            if (f.compare(want, Qt::CaseInsensitive) == 0)
                return f;
    }
    for (const QString &f : families)
        if (f.contains(QLatin1String("Emoji"), Qt::CaseInsensitive))
            return f;
    return {};
}

} // namespace

// The first code point sets the answer and later ones can only turn it on, except U+FE0E, which
// ends the test with false wherever it stands. A "1" followed by U+FE0F and U+20E3 starts as false
// and becomes true at U+FE0F.
bool IsEmojiCluster(QStringView cluster)
{
    bool first = true;
    bool emoji = false;
    bool zwj = false;
    for (const char32_t c : cluster.toUcs4()) {
        if (c == 0xFE0E)
            return false; // text presentation asked for
        if (first) {
            emoji = defaultEmojiPresentation(c) || (c >= 0x1F1E6 && c <= 0x1F1FF);
            first = false;
            continue;
        }
        if (c == 0xFE0F || c == 0x20E3 || (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F))
            emoji = true;
        else if (c == 0x200D)
            zwj = true;
        else if (zwj && c >= 0x2000)
            emoji = true;
    }
    return emoji;
}

QFont ShapingFont(QFont font)
{
    font.setKerning(false);
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() & ~QFont::PreferNoShaping));
    return font;
}

ShapedWidths::ShapedWidths(const QFont &font) : m_font(ShapingFont(font)), m_emojiFamily(findEmojiFamily())
{
    const QFontMetricsF fm(m_font);
    m_ascent = fm.ascent();
    // Runs the full layout while `m_space` is still 0. That works because a lone blank takes the
    // early exit in layoutLine() and never reaches the spacing that uses `m_space`.
    m_space = width(u" ");
    m_emojiFont = m_font;
    m_emojiFont.setFamilies(QStringList{m_emojiFamily});
}

namespace {

// The width is far beyond any row, so one line takes the whole text. The cache keeps the shaped
// result with the layout, so later drawing and glyph lookups need not shape it again.
void layOutOneLine(QTextLayout &layout)
{
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(1e6);
    layout.endLayout();
}

} // namespace

// Pictures are keyed by the cluster as it came in, before the keycap change below, so that a
// repeated lookup finds them.
std::shared_ptr<const EmojiPicture> ShapedWidths::emojiPicture(const QString &cluster) const
{
    const auto it = m_emojis.constFind(cluster);
    if (it != m_emojis.constEnd())
        return *it;
    QString text = cluster;
    // A keycap: the font matcher puts a variation selector 16 with another face than the
    // keycap's and so splits the sequence; without it the sequence shapes as the one glyph.
    if (text.contains(QChar(0x20E3)))
        text.remove(QChar(0xFE0F));
    QTextLayout layout(text, m_emojiFont);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layOutOneLine(layout);
    auto picture = std::make_shared<EmojiPicture>();
    if (layout.lineCount() > 0) {
        const QTextLine line = layout.lineAt(0);
        picture->advance = line.naturalTextWidth();
        picture->ascent = line.ascent();
        picture->margin = 2;
        const qreal m = picture->margin;
        // Sizes are rounded up so that no fraction is cut off: an advance of 20.3 with a margin of
        // 2 gives 25 pixels.
        picture->image = QImage(int(std::ceil(picture->advance + 2 * m)),
                                int(std::ceil(line.height() + 2 * m)), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, so it has to be cleared before anything is
        // painted on it.
        picture->image.fill(Qt::transparent);
        QPainter p(&picture->image);
        p.setRenderHint(QPainter::TextAntialiasing);
        layout.draw(&p, QPointF(m, m));
    }
    // Clearing drops just the cache's references; laid-out rows share ownership of the pictures
    // they use.
    if (m_emojis.size() > 2048)
        m_emojis.clear();
    m_emojis.insert(cluster, picture);
    return picture;
}

void ShapedWidths::layoutLine(QTextLayout &layout, QList<QTextLayout::FormatRange> formats,
                              const QList<int> &clusters, bool rtl, QList<EmojiAt> *emojis) const
{
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    // Without AlignAbsolute, left would mean right in a right-to-left paragraph, and the text
    // would sit at the far end of the very wide line.
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    // Trailing blanks have to count in the natural width, or a single blank would measure 0 and
    // segments ending in one would be too narrow.
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setFont(m_font);
    layout.setTextOption(option);
    struct Blank
    {
        int format; // index in formats
        int start;
        qreal advance; // of each blank
    };
    QList<Blank> blanks;
    if (!m_emojiFamily.isEmpty()) {
        QString text = layout.text();
        bool changed = false;
        for (qsizetype k = 0; k + 1 < clusters.size(); ++k) {
            const int a = clusters[k], b = clusters[k + 1];
            // Skipping these is exact, not a guess: a single unit has no modifier after it, and no
            // emoji range starts below 0x2000.
            if (b - a == 1 && text[a].unicode() < 0x2000)
                continue; // the common case, quickly
            const QString cluster = text.mid(a, b - a);
            if (!IsEmojiCluster(cluster))
                continue;
            // Blanks, one per unit of the cluster so that positions in the text stay, spaced
            // to be as wide as the emoji together.
            const std::shared_ptr<const EmojiPicture> picture = emojiPicture(cluster);
            for (int j = a; j < b; ++j)
                text[j] = u' ';
            changed = true;
            // Letter spacing is added to each blank's own advance. An emoji 20 wide made of 2
            // units needs 10 per blank; with a base blank of 4 the spacing is 6.
            const qreal each = picture->advance / (b - a);
            QTextCharFormat blank;
            blank.setFontLetterSpacingType(QFont::AbsoluteSpacing);
            blank.setFontLetterSpacing(each - m_space);
            blanks.append(Blank{int(formats.size()), a, each});
            formats.append(QTextLayout::FormatRange{a, b - a, blank});
            if (emojis)
                emojis->append(EmojiAt{a, picture});
        }
        // The text goes in before the formats and keeps its length, so the callers' ranges still
        // fit it.
        if (changed)
            layout.setText(text);
    }
    layout.setFormats(formats);
    layOutOneLine(layout);
    if (blanks.isEmpty())
        return;
    // A blank takes the face of the text around it (a Han run's blank is the CJK face's):
    // where that blank is not as wide as the base font's, the spacing makes up for it.
    bool again = false;
    // Needs the finished first layout, since only that tells which face each blank got. The raw
    // font's advance is free of letter spacing, so it can be compared with `m_space`: if the blank
    // turns out 5 wide rather than 4, a share of 10 needs a spacing of 5.
    for (const Blank &b : blanks) {
        const QList<QGlyphRun> runs = layout.glyphRuns(b.start, 1);
        if (runs.isEmpty() || runs.first().glyphIndexes().isEmpty())
            continue;
        const QList<QPointF> advances = runs.first().rawFont().advancesForGlyphIndexes(
            QList<quint32>{runs.first().glyphIndexes().first()});
        if (advances.isEmpty() || qAbs(advances.first().x() - m_space) < 0.01)
            continue;
        formats[b.format].format.setFontLetterSpacing(b.advance - advances.first().x());
        again = true;
    }
    // New spacing has no effect on a line already laid out, so the line is made again, but only
    // when some blank differed.
    if (again) {
        layout.setFormats(formats);
        layOutOneLine(layout);
    }
}

void ShapedWidths::drawEmojis(QPainter &painter, const QTextLayout &layout, QPointF pos,
                              const QList<EmojiAt> &emojis)
{
    // Each picture is placed from the glyph position of its first blank, so `layout` and `pos`
    // must be the ones the line was drawn with.
    for (const EmojiAt &e : emojis) {
        const QList<QGlyphRun> runs = layout.glyphRuns(e.start, 1);
        if (runs.isEmpty() || runs.first().positions().isEmpty() || e.picture->image.isNull())
            continue;
        // Glyph positions are on the baseline.
        const QPointF pen = pos + runs.first().positions().first();
        const qreal m = e.picture->margin;
        // The picture's baseline lies margin + ascent below its top. With a baseline at 20, an
        // ascent of 15 and a margin of 2, the image starts at 3.
        painter.drawImage(QPointF(pen.x() - m, pen.y() - e.picture->ascent - m), e.picture->image);
    }
}

qreal ShapedWidths::width(QStringView text) const
{
    if (text.isEmpty())
        return 0;
    // Long texts bypass the cache: the wrap search measures many long pieces that are unlikely to
    // come again, and they would crowd out the words.
    const bool cache = text.size() <= 40;
    if (cache) {
        const auto it = m_words.constFind(text.toString());
        if (it != m_words.constEnd())
            return *it;
    }
    MappedText m;
    m.text = text.toString();
    m.findClusters();
    QTextLayout layout(m.text);
    layoutLine(layout, {}, m.clusters, false);
    const qreal w = layout.lineCount() > 0 ? layout.lineAt(0).naturalTextWidth() : 0;
    if (cache) {
        if (m_words.size() > 8192)
            m_words.clear();
        // `m.text` is still the text that was asked for, because layoutLine() puts its blanks into
        // the layout's copy.
        m_words.insert(m.text, w);
    }
    return w;
}

// Control bytes end a run and are dropped, yet the offsets still refer to the full line: in 0x03
// "4,1a" only the "a" is kept, with byte index 4.
MappedText WrapText(QByteArrayView line)
{
    MappedText m;
    const char *d = line.data();
    const qsizetype n = line.size();
    qsizetype runStart = -1;
    bool afterColour = false;
    auto flush = [&](qsizetype end) {
        if (runStart >= 0 && end > runStart)
            m.appendUtf8(line.sliced(runStart, end - runStart), int(runStart));
        runStart = -1;
    };
    for (qsizetype k = 0; k < n; ++k) {
        const unsigned char c = static_cast<unsigned char>(d[k]);
        if (afterColour && (IsDigitByte(char(c)) || c == ',')) {
            flush(k);
            continue;
        }
        afterColour = false;
        if (c >= 0x20) {
            if (runStart < 0)
                runStart = k;
            continue;
        }
        flush(k);
        if (c == static_cast<unsigned char>(IrcCode::Colour))
            afterColour = true;
    }
    flush(n);
    // Clusters are found over the joined runs, so a letter and its combining mark stay together
    // even with a format code between them.
    m.findClusters();
    return m;
}

// The result is a byte count from `from`, above 0 whenever bytes remain, so a caller that moves on
// by it always makes progress. Text that exactly reaches W counts as not fitting.
int FindShapedWrapPoint(const MappedText &p, int lineSize, int from, qreal W, const ShapedWidths &widths)
{
    const int rest = lineSize - from;
    if (rest <= 0)
        return 0;
    const int clusterCount = int(p.clusters.size()) - 1;
    auto startByte = [&](int c) { return p.byteStart[p.clusters[c]]; };
    auto endByte = [&](int c) { return p.byteEnd[p.clusters[c + 1] - 1]; };
    auto isSpace = [&](int c) {
        return p.clusters[c + 1] - p.clusters[c] == 1 && p.text[p.clusters[c]] == u' ';
    };
    auto textOf = [&](int a, int b) {
        return QStringView(p.text).sliced(p.clusters[a], p.clusters[b] - p.clusters[a]);
    };

    // The first cluster of the rest (start bytes grow with the clusters).
    int c = 0;
    {
        // Binary search for the first cluster starting at or after `from`. When only codes remain
        // it ends at `clusterCount`, the main loop is skipped and the rest is returned.
        int lo = 0, hi = clusterCount;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (startByte(mid) < from)
                lo = mid + 1;
            else
                hi = mid;
        }
        c = lo;
    }
    const int first = c;
    // What the row takes when nothing fits: the bytes before the first cluster that does not
    // fit (codes included), or one cluster when that is the first.
    auto lastFit = [&](int overflowing) {
        const int fit = startByte(overflowing) - from;
        return fit > 0 ? fit : endByte(first) - from;
    };
    qreal w = 0;
    int lastSpace = -1;
    while (c < clusterCount) {
        if (isSpace(c)) {
            w += widths.spaceWidth();
            if (w >= W)
                return lastSpace > 0 ? lastSpace : lastFit(c);
            // Kept as a count from `from`, including the blank itself, so it is always above 0
            // once set and -1 can mean that no blank has fitted yet.
            lastSpace = endByte(c) - from;
            ++c;
            continue;
        }
        int end = c + 1;
        while (end < clusterCount && !isSpace(end))
            ++end;
        // Whether the word fits; a long word is measured in growing pieces, so that a word
        // much longer than a row does not cost a measurement of all of it for every row.
        int fitting = c; // clusters c..fitting-1 are known to fit
        int tooLong = -1;
        int probe = std::min(end, c + 64);
        for (;;) {
            // Each probe is measured from the word's start, as shaped widths of separate parts
            // need not add up to the width of the whole.
            const qreal pw = widths.width(textOf(c, probe));
            if (w + pw >= W) {
                tooLong = probe;
                break;
            }
            fitting = probe;
            if (probe == end) {
                w += pw;
                break;
            }
            // The probe length doubles: 64 clusters, then 128, 256 and so on, up to the end of the
            // word.
            probe = std::min(end, c + 2 * (probe - c));
        }
        if (tooLong < 0) {
            c = end;
            continue;
        }
        if (lastSpace > 0)
            return lastSpace;
        // The word must be broken: the most clusters of it that still fit.
        int lo = fitting, hi = tooLong;
        while (hi - lo > 1) {
            const int mid = (lo + hi) / 2;
            if (w + widths.width(textOf(c, mid)) < W)
                lo = mid;
            else
                hi = mid;
        }
        return lastFit(lo);
    }
    // Everything printable fitted, so trailing codes stay on this row as well.
    return rest;
}

} // namespace kivo
