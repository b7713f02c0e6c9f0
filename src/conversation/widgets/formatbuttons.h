#pragma once

#include <QWidget>

#include <array>

class QMenu;
class QToolButton;

namespace kivo {

// The row of format buttons under a channel's text (`fSpecButs1`): six 22x22 buttons with
// the hints "Smileys", "Special Options", "Bold", "Italics", "Underline" and "Color", and the
// colour selector (`ColorSelector`) that "Color" opens: items "0" to "15", each drawn as a
// 128x16 bar of its palette colour.
class FormatButtons : public QWidget
{
    Q_OBJECT
public:
    enum Button { Smileys, Specials, Bold, Italics, Underline, Color, ButtonCount };

    explicit FormatButtons(QWidget *parent = nullptr);

    QToolButton *ButtonAt(Button button) const { return m_buttons[button]; }
    QMenu *ColorSelector() const { return m_colorSelector; }

signals:
    void clicked(kivo::FormatButtons::Button button);
    // An item of the colour selector was chosen.
    void colorSelected(int n);

private:
    std::array<QToolButton *, ButtonCount> m_buttons{};
    QMenu *m_colorSelector = nullptr;
};

} // namespace kivo
