#include "conversation/widgets/formatbuttons.h"

#include "textview/core/ircpalette.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QWidgetAction>

namespace kivo {

namespace {

struct ButtonInfo
{
    const char16_t *hint;
    const char16_t *label;
    bool bold, italic, underline;
};

// The order must follow enum Button, because the constructor casts the row index to Button: row 2
// becomes Bold, both as label and as signal.
const std::array<ButtonInfo, FormatButtons::ButtonCount> kButtons = {{
    {u"Smileys", u":)", false, false, false},
    {u"Special Options", u"\u2026", true, false, false},
    {u"Bold", u"B", true, false, false},
    {u"Italics", u"I", false, true, false},
    {u"Underline", u"U", false, false, true},
    {u"Color", u"C", true, false, false},
}};

// One item of the colour selector: a bar of its palette colour; the item under the pointer
// is framed in the highlight colour.
class PaletteBar : public QWidget
{
public:
    PaletteBar(int n, QAction *action, QWidget *parent) : QWidget(parent), m_n(n), m_action(action)
    {
        setFixedSize(128, 16);
        setMouseTracking(true);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor::fromRgb(PaletteRgb(m_n)));
        if (underMouse()) {
            p.setPen(QPen(palette().color(QPalette::Highlight), 2));
            // The pen is 2 pixels wide and centred on the outline, so insetting by 1 keeps the
            // frame inside the widget: on a 128x16 bar it covers exactly the outermost 2 pixels.
            p.drawRect(rect().adjusted(1, 1, -1, -1));
        }
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The release must still be over the bar, so the user can back out by dragging away before
        // letting go.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_action->trigger();
    }
    void enterEvent(QEnterEvent *) override { update(); }
    void leaveEvent(QEvent *) override { update(); }

private:
    int m_n;
    // Not owned by the bar. The QWidgetAction owns the bar as its default widget and deletes it
    // along with itself.
    QAction *m_action;
};

} // namespace

FormatButtons::FormatButtons(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fSpecButs1"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < ButtonCount; ++i) {
        const ButtonInfo &info = kButtons[std::size_t(i)];
        auto *b = new QToolButton(this);
        b->setObjectName(QStringLiteral("SpecButton") + QString::number(i));
        b->setFixedSize(22, 22);
        b->setAutoRaise(true);
        b->setToolTip(QString::fromUtf16(info.hint));
        b->setText(QString::fromUtf16(info.label));
        QFont f = b->font();
        f.setBold(info.bold);
        f.setItalic(info.italic);
        f.setUnderline(info.underline);
        b->setFont(f);
        b->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(b);
        m_buttons[std::size_t(i)] = b;
        connect(b, &QToolButton::clicked, this, [this, i] { emit clicked(Button(i)); });
    }
    layout->addStretch(1);
    setFixedHeight(22);

    m_colorSelector = new QMenu(this);
    m_colorSelector->setObjectName(QStringLiteral("ColorSelector"));
    for (int n = 0; n < PaletteSize; ++n) {
        auto *action = new QWidgetAction(m_colorSelector);
        action->setText(QString::number(n));
        action->setProperty("languageData", true); // a colour number
        action->setDefaultWidget(new PaletteBar(n, action, m_colorSelector));
        connect(action, &QAction::triggered, this, [this, n] {
            m_colorSelector->close();
            emit colorSelected(n);
        });
        m_colorSelector->addAction(action);
    }
}

} // namespace kivo
