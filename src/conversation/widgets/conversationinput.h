#pragma once

#include <QPlainTextEdit>
#include <QPointer>

#include <functional>

namespace kivo {

class ConversationWindow;
struct settings;

// The one-line input of a channel or query window (`CMDInp`): a Unicode editor without word
// wrap that keeps the line breaks of a pasted block. It mirrors its text and caret into the
// window's CMDInp as they change and shows CMDInp again whenever the window changes it. Enter,
// Up, Down and Ctrl+B/K/I/U go to the window; the view decides what Alt+Enter and Tab do and
// what every other key does first.
class ConversationInput : public QPlainTextEdit
{
    Q_OBJECT
public:
    enum class Key { Enter, AltEnter, Tab, Up, Down, Bold, Color, Italic, Underline, None };

    explicit ConversationInput(ConversationWindow &window, QWidget *parent = nullptr);

    // What a key press means (Key::None: ordinary editing). Keypad Enter is Enter; Shift does
    // not change Enter.
    static Key KeyFor(int key, Qt::KeyboardModifiers modifiers);

    // Alt+Enter (unset: as Enter); Tab (unset: a tab character is typed); every key but Tab,
    // before it is handled.
    std::function<void()> OnAltEnter;
    std::function<void()> OnTab;
    std::function<void()> OnOtherKey;

    // The settings font; the height is the text height of "|" plus 4 pixels.
    void ApplyFont(const QFont &font);
    // cEditBack and cEdit.
    void SetColors(const QColor &background, const QColor &text);

    // Shows the window's CMDInp (text and caret).
    void ShowWindowInput();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void mirrorToWindow();

    QPointer<ConversationWindow> m_window;
    bool m_showing = false;
};

} // namespace kivo
