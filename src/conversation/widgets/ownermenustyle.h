#pragma once

#include <QProxyStyle>

namespace kivo {

// The look of the channel window's nick menu and text menu: an item is its text width + 32
// pixels wide and its text height + 6 high (separators 8); the item under the pointer gets a
// vertical gradient from the menu colour to the highlight colour from 22 pixels on; the icon
// stands at 3 pixels, the text at 26 (a character after "&" underlined); disabled items are
// drawn embossed. Everything else is the application style's.
class OwnerMenuStyle : public QProxyStyle
{
    Q_OBJECT
public:
    explicit OwnerMenuStyle(QObject *parent = nullptr);

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override;
};

} // namespace kivo
