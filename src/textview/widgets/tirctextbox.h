#pragma once

#include "textview/core/linebuffer.h"
#include "textview/core/textboxport.h"
#include "textview/widgets/glyphwidths.h"
#include "textview/widgets/shapedrow.h"
#include "textview/widgets/shapedwidths.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QVarLengthArray>
#include <QWidget>

#include <deque>
#include <memory>

class QScrollBar;

namespace kivo {

// The control that shows a conversation: a bounded list of IRC-formatted lines drawn
// bottom-aligned and word-wrapped to the width, with a vertical scroll bar, optional smooth
// scrolling, a background picture, smiley images, two line marks and a mouse selection that
// yields plain text. Everything is drawn into a back buffer at the screen's pixel ratio and
// reaches the screen in one copy.
//
// Rows are counted over the whole buffer; `ScrollPos` is the row shown on the bottom line.
// Selection offsets count every byte of every line (codes included) and two per line end.
class TIRCTextBox : public QWidget, public TextBoxPort
{
    Q_OBJECT
public:
    static constexpr int WrapCacheRows = 8000;

    explicit TIRCTextBox(QWidget *parent = nullptr);
    ~TIRCTextBox() override;

    // TextBoxPort
    void AppendLine(const QByteArray &line) override;
    bool IsAtBottom() const override { return m_scrollPos == m_maxScroll; }
    bool PaintingEnabled() const override { return m_paintingOn; }
    void SetPaintingEnabled(bool on) override { m_paintingOn = on; }
    void Repaint() override { Paint(); }
    void ScrollToBottom() override;

    void AppendAndScroll(const QByteArray &line);
    void AppendNoScroll(const QByteArray &line);
    void UpdateScrollBar();
    void StopSelecting() { m_selecting = false; }

    // The painting algorithm: draws everything into the back buffer (when the painting switch
    // is on) and schedules the copy to the screen.
    void Paint();

    // Lines: reading, and replacing from outside (shown at the next paint).
    const QList<QByteArray> &Lines() const { return m_buffer.Lines(); }
    void SetLines(const QList<QByteArray> &lines);
    void ClearLines();
    LineBuffer &Buffer() { return m_buffer; }

    int BufferLimit() const { return m_buffer.BufferLimit; }
    void SetBufferLimit(int limit) { m_buffer.BufferLimit = limit; }
    int MarkLine() const { return m_buffer.MarkLine; }
    void SetMarkLine(int line) { m_buffer.MarkLine = line; }
    int Mark2Line() const { return m_buffer.Mark2Line; }
    void SetMark2Line(int line) { m_buffer.Mark2Line = line; }
    QColor MarkColor = QColor(255, 0, 0);
    QColor Mark2Color = QColor(0, 255, 0);

    const QFont &Font() const { return m_font; }
    void SetFont(const QFont &font);
    QColor FontColor() const { return m_fontColour; }
    void SetFontColor(const QColor &colour);
    QColor BackGroundColor() const { return m_background; }
    void SetBackGroundColor(const QColor &colour) { m_background = colour; }
    bool UseUTF8() const { return m_useUtf8; }
    void SetUseUTF8(bool on);
    bool UseSmoothScrolling = false;

    // Placement of the background picture: 0 top-left, 1 bottom-left, 2 top-right,
    // 3 bottom-right; anything else none.
    int PictureOrientation = 0;
    const QPixmap &Picture() const { return m_picture; }
    void SetPicture(const QPixmap &picture);
    // The main window's picture, drawn instead of Picture while set; shared, not copied.
    void SetSharedPicture(std::shared_ptr<const QPixmap> picture);
    // Smiley images: image i for code 0x07 i. Shared by the windows that show smileys.
    void SetImages(std::shared_ptr<const QList<QPixmap>> images);

    int ScrollPos() const { return m_scrollPos; }
    void SetScrollPos(int pos);
    int MaxScroll() const { return m_maxScroll; }
    int RowHeight() const { return m_rowHeight; }
    int SmoothOffset() const { return m_smoothOffset; }

    int SelStart() const { return m_selStart; }
    int SelLength() const { return m_selLength; }
    void SetSelection(int start, int length);
    const QByteArray &SelectedText() const { return m_selectedText; }
    const QList<QByteArray> &DisplayedRows() const { return m_displayedRows; }

    int RowUnderPointer() const;
    int CharUnderPointer() const;
    QByteArray WordUnderPointer() const;

    // Vertical scroll requests, as the scroll bar sends them.
    enum ScrollRequest { LineUp, LineDown, PageUp, PageDown, ThumbPosition, Top, Bottom, EndScroll };
    void Scroll(ScrollRequest request, int thumbPosition = 0);

    // The client area: the control without its scroll bar.
    QRect ClientRect() const;
    const QImage &BackBuffer() const { return m_backBuffer; }
    QScrollBar *ScrollBar() const { return m_scrollBar; }
    // Rows cached for the current width, for tests and measurements.
    int CachedRowCount() const { return m_cachedRows; }

signals:
    void mouseMoved(QMouseEvent *event);
    void mousePressed(QMouseEvent *event);
    void mouseReleased(QMouseEvent *event);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Painter;
    using Breaks = QVarLengthArray<qint32, 3>; // row lengths of one line
    // What is kept per buffer line for the current width: its rows, and once it has been
    // painted, its shaped rows (UTF-8 lines with characters beyond ASCII only).
    struct LineCache
    {
        Breaks rows; // empty = not computed
        bool shaped = false;
        bool stale = false; // rows of an earlier width: the shaped rows stay if the rows do
        std::unique_ptr<ShapedLine> shape;
    };

    void discardWrapCache();
    void rewrapForWidth();
    void addLine(const QByteArray &line);
    LineCache &rowsOf(qsizetype line, LineCache &scratch);
    void computeRows(const QByteArray &line, LineCache &out);
    bool needsShaping(QByteArrayView line) const;
    const ShapedWidths &shapedWidths();
    void dropShapes();
    bool paintBuffer();
    void smoothStep(int direction);
    void pause5ms();
    void onScrollAction(int action);
    void onScrollValue(int value);
    void fontChanged();
    const GlyphWidths &widthsFor(bool bold, bool italic);

    LineBuffer m_buffer;
    quint64 m_seenRevision = 0;
    std::deque<LineCache> m_wrap; // per buffer line
    int m_cachedRows = 0;
    int m_wrapWidth = -1;

    QFont m_font;
    QColor m_fontColour = QColor(0, 0, 0);
    QColor m_background;
    bool m_useUtf8 = false;
    bool m_paintingOn = true;
    std::unique_ptr<GlyphWidths> m_widths[4]; // by bold, italic
    std::unique_ptr<ShapedWidths> m_shapedWidths;
    int m_rowHeight = 1;
    int m_fontPixelSize = 1;
    int m_barHeight = -1;

    QPixmap m_picture;
    std::shared_ptr<const QPixmap> m_sharedPicture;
    std::shared_ptr<const QList<QPixmap>> m_images;

    int m_scrollPos = 0;
    int m_maxScroll = 0;
    int m_smoothOffset = 0;
    int m_wheelRemainder = 0; // wheel angle not yet turned into a row (below one notch of 120)
    bool m_updatingBar = false;
    QScrollBar *m_scrollBar = nullptr;

    bool m_selecting = false;
    QPoint m_press{-10, -10};
    QPoint m_drag{-10, -10};
    QPoint m_pointer{0, 0};
    int m_selStart = 0;
    int m_selLength = 0;
    QByteArray m_selectedText;
    QList<QByteArray> m_displayedRows;
    QList<bool> m_displayedRowsRtl; // per displayed row: its line runs right to left

    QImage m_backBuffer;
};

} // namespace kivo
