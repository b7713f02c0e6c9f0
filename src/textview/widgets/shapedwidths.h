#pragma once

#include <QByteArrayView>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringView>
#include <QTextLayout>

#include <memory>

class QPainter;

namespace kivo {

// Display text decoded from UTF-8 bytes (leniently, as Utf8ToWide reads them) together with
// the bytes every UTF-16 unit comes from, so that positions in the shaped text lead back to
// byte offsets. Both units of a surrogate pair point at the same bytes.
struct MappedText
{
    QString text;
    QList<int> byteStart; // per UTF-16 unit: index of the first byte of its character
    QList<int> byteEnd;   // per UTF-16 unit: index after the last byte of its character
    // Grapheme cluster boundaries in UTF-16 units, from 0 to text.size() inclusive.
    QList<int> clusters;

    // Appends the decoded bytes; `base` is the index of bytes[0] in the caller's numbering.
    void appendUtf8(QByteArrayView bytes, int base);
    // Fills `clusters` from `text` (call once all text is appended).
    void findClusters();
    // Index into `clusters` of the cluster that holds UTF-16 unit `unit`.
    int clusterOf(int unit) const;
};

// True when a grapheme cluster is shown as an emoji picture: emoji presentation by default,
// a variation selector 16, a skin tone modifier, a zero width joiner sequence, a flag or a
// keycap. Such clusters are drawn with the colour emoji face as one glyph.
bool IsEmojiCluster(QStringView cluster);

// Shaped measuring and layout of display text in one base font: HarfBuzz shaping through
// QTextLayout with the system's font fallback, grapheme clusters, Unicode bidi, and emoji
// clusters forced onto the colour emoji face (the fallback would otherwise take the first face
// that has the base character, often a monochrome one, and split the sequence across faces).
// Widths of short texts (words) are cached.
// An emoji cluster drawn once with the colour emoji face: its advance and its picture.
struct EmojiPicture
{
    qreal advance = 0;
    qreal ascent = 0; // of the emoji face's line
    qreal margin = 0; // around the line box in the picture
    QImage image;     // the line box of the cluster alone, with the margin around it
};

// Where a laid-out line has an emoji cluster: its first UTF-16 unit and its picture.
struct EmojiAt
{
    int start = 0;
    std::shared_ptr<const EmojiPicture> picture;
};

class ShapedWidths
{
public:
    explicit ShapedWidths(const QFont &font);

    // The base font: kerning off, as the unshaped fast path measures, and shaping on.
    const QFont &font() const { return m_font; }
    qreal ascent() const { return m_ascent; }
    qreal spaceWidth() const { return m_space; }
    // The colour emoji face, empty when none is installed.
    const QString &emojiFamily() const { return m_emojiFamily; }

    // Shaped width of `text` in the base font, as one line.
    qreal width(QStringView text) const;
    // Lays `layout` out as one unwrapped line of its text, left aligned, in the paragraph
    // direction `rtl`, with `formats`. `clusters` are the text's grapheme boundaries (see
    // MappedText). Emoji clusters are shaped once each, alone, with the colour emoji face (the
    // face keeps its glyphs as compressed bitmaps that Qt unpacks at every shaping and
    // drawing); in the line each stands as a blank as wide as the emoji, and `emojis` (when
    // given) receives where they are, to be drawn over the line with drawEmojis().
    void layoutLine(QTextLayout &layout, QList<QTextLayout::FormatRange> formats, const QList<int> &clusters,
                    bool rtl, QList<EmojiAt> *emojis = nullptr) const;
    // Draws the emoji pictures of a line laid out by layoutLine() and drawn at `pos`.
    static void drawEmojis(QPainter &painter, const QTextLayout &layout, QPointF pos,
                           const QList<EmojiAt> &emojis);

private:
    std::shared_ptr<const EmojiPicture> emojiPicture(const QString &cluster) const;

    QFont m_font;
    QFont m_emojiFont;
    qreal m_ascent = 0;
    qreal m_space = 0;
    QString m_emojiFamily;
    mutable QHash<QString, qreal> m_words;
    mutable QHash<QString, std::shared_ptr<const EmojiPicture>> m_emojis;
};

// A font made for shaping: `font` with kerning off and shaping on.
QFont ShapingFont(QFont font);

// Number of bytes of the first row of the UTF-8 line text `line` from byte `from`, in a row
// `width` pixels wide, with the rows cut at grapheme clusters: the whole rest when its
// printable text fits, else the row ends with the last blank that still fits (inclusive), else
// before the first cluster that does not fit (codes before it stay on the row), else after
// one cluster. `printable` is the line's printable text (MappedText::appendUtf8 of every
// text run, with line byte indices; clusters found).
int FindShapedWrapPoint(const MappedText &printable, int lineSize, int from, qreal width,
                        const ShapedWidths &widths);

// The printable text the wrap measures: bytes of 0x20 and above, without the digits and commas
// that follow 0x03.
MappedText WrapText(QByteArrayView line);

} // namespace kivo
