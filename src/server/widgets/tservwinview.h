#pragma once

#include <QList>
#include <QPixmap>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QMouseEvent;
class QToolBar;

namespace kivo {
class ConversationFrame;
}

namespace kivo::server {

class ServerInput;
class TservWin;

// The view of a server window: the toolbar ("&Connect", "&Disconnect", "Channel List",
// "SSL Certificate", "Server Params"), the conversation text filling the window and the input
// line below it. While the view lives, the window's MainIRC writes into its text box (the lines
// so far move over, and move back to MainIRC's headless box when the view goes); the toolbar
// follows ConnectEnabled and DisconnectEnabled and the title follows the caption whenever the
// window reports a change.
// Releasing the left button over the text copies the selection.
//
// The view takes the window's OnStateChanged and calls the handler that was there before
// after its own refresh, so a handler set earlier keeps working; it puts that handler back
// when it detaches. The window must outlive the view, or Detach() must be called first.
class TservWinView : public QWidget
{
    Q_OBJECT
public:
    enum Tool {
        ConnectTool,
        DisconnectTool,
        ChannelListTool,
        SslCertificateTool,
        ServerParamsTool,
        ToolCount
    };

    explicit TservWinView(TservWin &window, QWidget *parent = nullptr);
    ~TservWinView() override;

    // Null once detached.
    TservWin *Window() const { return m_window; }
    ConversationFrame *Frame() const { return m_chat; }
    ServerInput *Input() const { return m_input; }
    QToolBar *ToolBar() const { return m_toolBar; }
    QAction *ToolAction(Tool tool) const { return m_tools[tool]; }

    // Caption and toolbar from the window.
    void Refresh();
    // The settings or the colour scheme changed (after TservWin::SettingsChanged): the text box
    // and the input take the fonts and colours again; the lines stay.
    void ApplySettings();
    // The main window's smiley images, drawn for code 0x07 n.
    void SetSmileyImages(std::shared_ptr<const QList<QPixmap>> images);
    // Hands the text back to the window and stops forwarding (the window is about to go).
    void Detach();

private:
    void textPointerReleased(QMouseEvent *event);

    TservWin *m_window;
    ConversationFrame *m_chat = nullptr;
    ServerInput *m_input = nullptr;
    QToolBar *m_toolBar = nullptr;
    std::array<QAction *, ToolCount> m_tools{};
    std::function<void()> m_previousOnStateChanged;
};

} // namespace kivo::server
