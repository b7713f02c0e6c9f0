#include "textview/widgets/tirctextbox.h"

#include "textview/core/formatcodes.h"

#include <QFontInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QThread>
#include <QWheelEvent>

namespace kivo {

TIRCTextBox::TIRCTextBox(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
    setMouseTracking(true);
    m_background = palette().color(QPalette::Base);
    m_scrollBar = new QScrollBar(Qt::Vertical, this);
    m_scrollBar->setRange(0, 0);
    m_scrollBar->setSingleStep(1);
    connect(m_scrollBar, &QScrollBar::actionTriggered, this, &TIRCTextBox::onScrollAction);
    connect(m_scrollBar, &QScrollBar::valueChanged, this, &TIRCTextBox::onScrollValue);
    m_scrollBar->show();
    fontChanged();
    UpdateScrollBar();
}

TIRCTextBox::~TIRCTextBox() = default;

QRect TIRCTextBox::ClientRect() const
{
    const int bar = m_scrollBar->sizeHint().width();
    return QRect(0, 0, qMax(0, width() - bar), height());
}

void TIRCTextBox::resizeEvent(QResizeEvent *)
{
    const int bar = m_scrollBar->sizeHint().width();
    m_scrollBar->setGeometry(width() - bar, 0, bar, height());
    // The wrap cache follows the width (checked at every paint); the back buffer the size.
    UpdateScrollBar();
}

void TIRCTextBox::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !m_backBuffer.isNull())
        update();
}

const GlyphWidths &TIRCTextBox::widthsFor(bool bold, bool italic)
{
    auto &slot = m_widths[(bold ? 1 : 0) | (italic ? 2 : 0)];
    if (!slot) {
        QFont f = m_font;
        f.setBold(bold);
        f.setItalic(italic);
        f.setUnderline(false);
        slot = std::make_unique<GlyphWidths>(f);
    }
    return *slot;
}

void TIRCTextBox::fontChanged()
{
    for (auto &w : m_widths)
        w.reset();
    m_shapedWidths.reset();
    m_font.setKerning(false);
    // Text is placed by the sum of its characters' advances; shaping would only cost time.
    m_font.setStyleStrategy(QFont::StyleStrategy(m_font.styleStrategy() | QFont::PreferNoShaping));
    // Rows are as high as the text "|" in the base font.
    m_rowHeight = qMax(1, QFontMetrics(m_font).height());
    // The font height that page steps are counted in.
    m_fontPixelSize = qMax(1, QFontInfo(m_font).pixelSize());
    m_barHeight = -1; // the page step changes with the font
    discardWrapCache();
}

const ShapedWidths &TIRCTextBox::shapedWidths()
{
    if (!m_shapedWidths)
        m_shapedWidths = std::make_unique<ShapedWidths>(m_font);
    return *m_shapedWidths;
}

void TIRCTextBox::dropShapes()
{
    for (LineCache &c : m_wrap)
        c.shape.reset();
}

void TIRCTextBox::SetFontColor(const QColor &colour)
{
    if (colour == m_fontColour)
        return;
    m_fontColour = colour;
    dropShapes(); // shaped rows carry their colours
}

void TIRCTextBox::SetFont(const QFont &font)
{
    m_font = font;
    fontChanged();
    Paint();
    UpdateScrollBar();
}

void TIRCTextBox::SetUseUTF8(bool on)
{
    if (m_useUtf8 == on)
        return;
    m_useUtf8 = on;
    discardWrapCache();
    Paint();
    UpdateScrollBar();
}

void TIRCTextBox::SetPicture(const QPixmap &picture)
{
    m_picture = picture;
}

void TIRCTextBox::SetSharedPicture(std::shared_ptr<const QPixmap> picture)
{
    m_sharedPicture = std::move(picture);
}

void TIRCTextBox::SetImages(std::shared_ptr<const QList<QPixmap>> images)
{
    m_images = std::move(images);
}

void TIRCTextBox::discardWrapCache()
{
    m_wrap.clear();
    m_wrap.resize(size_t(m_buffer.Count()));
    m_cachedRows = 0;
    m_seenRevision = m_buffer.Revision();
}

void TIRCTextBox::rewrapForWidth()
{
    // Every line wraps again; a line whose rows come out the same keeps its shaped rows.
    for (LineCache &c : m_wrap)
        c.stale = !c.rows.isEmpty();
    m_cachedRows = 0;
}

void TIRCTextBox::SetLines(const QList<QByteArray> &lines)
{
    m_buffer.SetLines(lines);
    discardWrapCache();
    Paint();
    UpdateScrollBar();
}

void TIRCTextBox::ClearLines()
{
    m_buffer.Clear();
    discardWrapCache();
    Paint();
    UpdateScrollBar();
}

void TIRCTextBox::addLine(const QByteArray &line)
{
    if (m_buffer.Revision() != m_seenRevision || m_wrap.size() != size_t(m_buffer.Count()))
        discardWrapCache();
    const bool dropped = m_buffer.Append(line);
    m_wrap.emplace_back();
    if (dropped) {
        if (!m_wrap.front().stale)
            m_cachedRows -= int(m_wrap.front().rows.size());
        m_wrap.pop_front();
    }
}

void TIRCTextBox::AppendLine(const QByteArray &line)
{
    if (IsAtBottom())
        AppendAndScroll(line);
    else
        AppendNoScroll(line);
}

void TIRCTextBox::AppendAndScroll(const QByteArray &line)
{
    if (m_paintingOn && UseSmoothScrolling) {
        for (int k = 0; k < m_rowHeight; ++k) {
            m_smoothOffset = -k;
            Paint();
            repaint();
            pause5ms();
        }
        m_smoothOffset = 0;
    }
    addLine(line);
    ScrollToBottom();
    UpdateScrollBar();
}

void TIRCTextBox::AppendNoScroll(const QByteArray &line)
{
    addLine(line);
    UpdateScrollBar();
}

void TIRCTextBox::ScrollToBottom()
{
    const int before = m_maxScroll;
    SetScrollPos(m_maxScroll);
    if (m_maxScroll != before)
        SetScrollPos(m_maxScroll);
}

void TIRCTextBox::SetScrollPos(int pos)
{
    m_scrollPos = qBound(0, pos, qMax(0, m_maxScroll));
    Paint();
    UpdateScrollBar();
}

void TIRCTextBox::UpdateScrollBar()
{
    if (m_scrollBar->maximum() == qMax(0, m_maxScroll) && m_scrollBar->value() == m_scrollPos &&
        m_scrollBar->minimum() == 0 && m_barHeight == height())
        return;
    m_barHeight = height();
    m_updatingBar = true;
    m_scrollBar->setRange(0, qMax(0, m_maxScroll));
    m_scrollBar->setValue(m_scrollPos);
    const int fontHeight = m_fontPixelSize;
    m_scrollBar->setPageStep(qMax(1, ClientRect().height() / fontHeight));
    m_updatingBar = false;
}

void TIRCTextBox::SetSelection(int start, int length)
{
    m_selStart = start;
    m_selLength = length;
}

void TIRCTextBox::pause5ms()
{
    // Smooth scrolling blocks the user-interface thread for its animation, 5 ms per step.
    QThread::msleep(5);
}

void TIRCTextBox::smoothStep(int direction)
{
    for (int k = 0; k < m_rowHeight; ++k) {
        m_smoothOffset = direction * k;
        Paint();
        repaint();
        pause5ms();
    }
    m_smoothOffset = 0;
}

void TIRCTextBox::Scroll(ScrollRequest request, int thumbPosition)
{
    const int fontHeight = m_fontPixelSize;
    const int page = ClientRect().height() / fontHeight;
    switch (request) {
    case LineUp:
        if (UseSmoothScrolling)
            smoothStep(1);
        m_scrollPos = qBound(0, m_scrollPos - 1, qMax(0, m_maxScroll));
        break;
    case LineDown:
        if (UseSmoothScrolling)
            smoothStep(-1);
        m_scrollPos = qBound(0, m_scrollPos + 1, qMax(0, m_maxScroll));
        break;
    case PageUp:
    case PageDown: {
        const int sign = request == PageUp ? -1 : 1;
        if (UseSmoothScrolling) {
            const int start = m_scrollPos;
            for (int k = 0; k <= page / 2; ++k) {
                SetScrollPos(start + sign * 2 * k);
                repaint();
                pause5ms();
            }
        } else {
            m_scrollPos = qBound(0, m_scrollPos + sign * page, qMax(0, m_maxScroll));
        }
        break;
    }
    case ThumbPosition:
        m_scrollPos = qBound(0, thumbPosition, qMax(0, m_maxScroll));
        break;
    case Top:
    case Bottom:
    case EndScroll:
        break;
    }
    setFocus();
    Paint();
    UpdateScrollBar();
}

void TIRCTextBox::onScrollAction(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        Scroll(LineUp);
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        Scroll(LineDown);
        break;
    case QAbstractSlider::SliderPageStepSub:
        Scroll(PageUp);
        break;
    case QAbstractSlider::SliderPageStepAdd:
        Scroll(PageDown);
        break;
    case QAbstractSlider::SliderMove:
        Scroll(ThumbPosition, m_scrollBar->sliderPosition());
        break;
    case QAbstractSlider::SliderToMinimum:
        Scroll(Top);
        break;
    case QAbstractSlider::SliderToMaximum:
        Scroll(Bottom);
        break;
    default:
        return;
    }
    // The bar shows where the text box went, not where the bar's own step would have gone.
    m_scrollBar->setSliderPosition(m_scrollPos);
}

void TIRCTextBox::onScrollValue(int value)
{
    if (m_updatingBar || value == m_scrollPos)
        return;
    Scroll(ThumbPosition, value);
}

void TIRCTextBox::wheelEvent(QWheelEvent *event)
{
    // One row per notch of 120. High-resolution wheels and touchpads send smaller steps: they
    // are summed until they make whole rows. What is left of one direction is dropped when the
    // wheel turns the other way, so turning back answers at once.
    const int delta = event->angleDelta().y();
    if ((delta > 0 && m_wheelRemainder < 0) || (delta < 0 && m_wheelRemainder > 0))
        m_wheelRemainder = 0;
    m_wheelRemainder += delta;
    const int rows = m_wheelRemainder / 120;
    m_wheelRemainder -= rows * 120;
    event->accept();
    if (rows == 0)
        return;
    m_scrollPos = qBound(0, m_scrollPos - rows, qMax(0, m_maxScroll));
    UpdateScrollBar();
    Paint();
}

void TIRCTextBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_selecting = true;
        setFocus();
        m_press = event->position().toPoint();
        m_drag = QPoint(-10, -10);
    }
    m_pointer = event->position().toPoint();
    emit mousePressed(event);
}

void TIRCTextBox::mouseMoveEvent(QMouseEvent *event)
{
    if (m_selecting) {
        m_drag = event->position().toPoint();
        m_pointer = m_drag;
        Paint();
    }
    m_pointer = event->position().toPoint();
    emit mouseMoved(event);
}

void TIRCTextBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_selecting = false;
        if (m_drag == QPoint(-10, -10)) {
            m_selStart = 0;
            m_selLength = 0;
            m_press = QPoint(-10, -10);
        }
        Paint();
    }
    m_pointer = event->position().toPoint();
    emit mouseReleased(event);
}

int TIRCTextBox::RowUnderPointer() const
{
    const int H = m_rowHeight;
    return (m_pointer.y() + H / 4 - ClientRect().height()) / H + int(m_displayedRows.size()) - 1;
}

int TIRCTextBox::CharUnderPointer() const
{
    const int row = RowUnderPointer();
    if (row < 0 || row >= m_displayedRows.size())
        return 0;
    const QByteArray &text = m_displayedRows[row];
    if (needsShaping(text)) {
        // The character under the pointer as the row is shaped: the first byte of its cluster.
        MappedText m;
        m.appendUtf8(text, 0);
        m.findClusters();
        QTextLayout layout(m.text);
        const bool rtl = row < m_displayedRowsRtl.size() && m_displayedRowsRtl[row];
        const_cast<TIRCTextBox *>(this)->shapedWidths().layoutLine(layout, {}, m.clusters, rtl);
        const qreal x = m_pointer.x() - 2;
        if (m.text.isEmpty() || layout.lineCount() == 0 || x >= layout.lineAt(0).naturalTextWidth())
            return int(text.size());
        const int unit = layout.lineAt(0).xToCursor(qMax<qreal>(0, x), QTextLine::CursorOnCharacter);
        const int c = m.clusterOf(qBound(0, unit, int(m.text.size()) - 1));
        return m.byteStart[m.clusters[c]] + 1;
    }
    // Measured in the base font as system-code-page text.
    const GlyphWidths &widths = const_cast<TIRCTextBox *>(this)->widthsFor(m_font.bold(), m_font.italic());
    qreal w = 0;
    for (qsizetype k = 0; k < text.size(); ++k) {
        w += widths.byteAdvance(static_cast<unsigned char>(text[k]));
        if (w + 2 > m_pointer.x())
            return int(k + 1);
    }
    return int(text.size());
}

QByteArray TIRCTextBox::WordUnderPointer() const
{
    const int row = RowUnderPointer();
    if (row < 0 || row >= m_displayedRows.size())
        return {};
    const int pos = CharUnderPointer();
    const QByteArray &text = m_displayedRows[row];
    if (pos <= 0 || pos > text.size() || text[pos - 1] == ' ')
        return {};
    qsizetype start = pos - 1;
    while (start > 0 && text[start - 1] != ' ')
        --start;
    qsizetype end = pos - 1;
    while (end + 1 < text.size() && text[end + 1] != ' ')
        ++end;
    return text.mid(start, end - start + 1);
}

void TIRCTextBox::paintEvent(QPaintEvent *)
{
    const QRect client = ClientRect();
    const qreal dpr = devicePixelRatioF();
    const QSize want = client.size() * dpr;
    if (m_paintingOn && (m_backBuffer.size() != want))
        paintBuffer();
    QPainter p(this);
    if (m_backBuffer.isNull())
        p.fillRect(client, m_background);
    else
        p.drawImage(QPointF(0, 0), m_backBuffer);
}

} // namespace kivo
