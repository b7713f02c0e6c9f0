/*
 * Overrides two tooltip times by separate routes. The delay is a number in the proxy style, read
 * whenever Qt asks for that style hint, so later changes only replace the number. The display time
 * works through the event filter, which shows the text itself. Both setters turn negative input
 * into 0.
 */
#include "script/widgets/hinttiming.h"

#include <QApplication>
#include <QHelpEvent>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QToolTip>
#include <QWidget>

#include <algorithm>

namespace kivo::script {

// The application's style with the hint delay scripts set.
class HintStyle : public QProxyStyle
{
public:
    explicit HintStyle(QStyle *base) : QProxyStyle(base) {}

    int WakeUpMs = 700;

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_ToolTip_WakeUpDelay)
            return WakeUpMs;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

HintTiming::HintTiming(QObject *parent) : QObject(parent) {}

HintTiming::~HintTiming()
{
    if (m_filtering)
        qApp->removeEventFilter(this);
}

void HintTiming::SetWaitMs(int msec)
{
    if (!m_style) {
        // A style installed earlier through another instance is shared, not wrapped a second time.
        auto *current = dynamic_cast<HintStyle *>(QApplication::style());
        if (!current) {
            // The proxy takes the style the application uses now as its base.
            current = new HintStyle(QStyleFactory::create(QApplication::style()->name()));
            QApplication::setStyle(current);
        }
        m_style = current;
    }
    m_style->WakeUpMs = std::max(msec, 0);
}

void HintTiming::SetHideWaitMs(int msec)
{
    m_hideMs = std::max(msec, 0);
    if (!m_filtering) {
        qApp->installEventFilter(this);
        m_filtering = true;
    }
}

bool HintTiming::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ToolTip || m_hideMs < 0)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // Without a tooltip text the event goes on to its receiver, which may answer it in its own
    // way, as item views do for their items.
    if (!widget || widget->toolTip().isEmpty())
        return false;
    const auto *help = static_cast<QHelpEvent *>(event);
    QToolTip::showText(help->globalPos(), widget->toolTip(), widget, QRect(), m_hideMs);
    // Ends the event here; passed on, the widget would show the hint again with the default time.
    return true;
}

} // namespace kivo::script
