#pragma once

#include <QFont>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace kivo {

class ConversationInput;
class ConversationWindow;
class ConversationFrame;
struct settings;

// What the views of channel and query windows share: the conversation frame whose text box the
// window's conversation view writes into while this view lives (instead of its headless one), the
// input line, the caption, the clipboard copy of a selection, and the fonts and colours of the
// settings. The derived view lays the parts out.
//
// The window must outlive the view; should it go first anyway, the view stops taking input.
class ConversationPane : public QWidget
{
    Q_OBJECT
public:
    ConversationPane(ConversationWindow &window, QWidget *parent = nullptr);
    // Hands the text box back to the window (its lines stay with the window).
    ~ConversationPane() override;

    ConversationWindow *Conversation() const { return m_window; }
    ConversationFrame *Frame() const { return m_chat; }
    ConversationInput *Input() const { return m_input; }

    // The settings or the colour scheme changed: the text box, the input (and the derived
    // view's parts) take the fonts and colours again; the lines stay.
    virtual void ApplySettings();
    // The main window's smiley images, drawn for code 0x07 n.
    void SetSmileyImages(std::shared_ptr<const QList<QPixmap>> images);

    // The settings font (face, size, bold, italic, underline).
    static QFont SettingsFont(const settings &config);

protected:
    // The pointer over the text; the left button came up: the selection goes to the clipboard.
    virtual void textPointerMoved(QMouseEvent *event);
    virtual void textPointerPressed(QMouseEvent *event);
    virtual void textPointerReleased(QMouseEvent *event);

    QPointer<ConversationWindow> m_window;
    ConversationFrame *m_chat = nullptr;
    ConversationInput *m_input = nullptr;
    std::shared_ptr<const QList<QPixmap>> m_smileyImages;
};

} // namespace kivo
