#pragma once

#include "base/childwindow.h"
#include "conversation/core/inputhistory.h"
#include "conversation/core/inputline.h"
#include "textview/core/tircrtfview.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

namespace kivo {

class LineBuffer;
class ServerLink;
class WindowServices;
struct settings;

namespace irc {
class TIdIRC;
}

// What channel and query windows share: the link to their server window, the conversation
// view and its text box, the input line with its history, the lines of a pasted block waiting
// to be sent, and the two timers. Behaviour only; a view draws it and forwards keys.
//
// Text: lines are bytes, UTF-8 when parseutf8 is on, else Windows-1252 (the system code
// page); the input is Unicode and is encoded on the way out.
class ConversationWindow : public QObject, public ChildWindow
{
    Q_OBJECT
public:
    ConversationWindow(ServerLink &server, QObject *parent = nullptr);
    ~ConversationWindow() override;

    // ChildWindow
    QString Caption() const override { return m_caption; }
    QString NodeText() const override;
    ChildWindow *OwnerWindow() const override;

    // The window-list node's text; empty: the caption. The server window sets "* " + name
    // for unread activity; activation sets it back.
    void setNodeText(const QString &text);

    ServerLink &ServerWindow() const { return m_server; }
    // The application's services, as the server window has them (ServerLink::Services()).
    WindowServices &services() const;
    irc::TIdIRC &IRC() const;

    // The conversation view (`IRCchat` / `IRCChat`); the window's widget hands its text box
    // over to it (View().AttachTextBox) and back.
    Tircrtfview &View() { return m_view; }
    LineBuffer &Lines() { return m_view.Lines(); }
    const LineBuffer &Lines() const { return m_view.Lines(); }
    void AddLine(const QByteArray &line) { m_view.AddLine(line); }

    // The input line and what was sent from it.
    InputLine CMDInp;
    InputHistory History;
    // Lines of a pasted block waiting to be sent, one per MultiLine tick.
    QByteArrayList PendingLines;

    // Keys of the input line; each returns with CMDInp updated (inputChanged() was emitted).
    virtual void enterPressed() = 0;
    void upPressed();
    void downPressed();
    // Ctrl+B, Ctrl+K, Ctrl+I, Ctrl+U and the format buttons: 0x02, 0x03, 0x16, 0x1F at the caret.
    void insertCode(char code);
    // Any text at the caret (a smiley's caption, a colour code).
    void insertText(const QString &text);

    // Timers: `MultiLine` (1000 ms) sends one pending line per tick; `rndropti` (300 ms) ends
    // the view's bursts. Both run from creation; tests stop them and call the handlers.
    QTimer *MultiLine = nullptr;
    QTimer *rndropti = nullptr;
    virtual void multiLineTimer() = 0;
    void rndroptiTimer() { m_view.rndroptiTimer(); }

    // Activation: the node text goes back to the name; the input takes the focus.
    void Activate() override;
    // The settings or the colour scheme changed: the view takes the display settings again
    // (time stamps, logging, smileys) and the window redraws what depends on them.
    void SettingsChanged() override;

    // The conversation text as the settings say (parseutf8: UTF-8, else the system code page).
    bool parseUtf8() const;
    QByteArray encodeText(const QString &text) const;
    QString decodeText(QByteArrayView bytes) const;

    // A caption of the program's own (a script); the next own update replaces it.
    void SetCaption(const QString &caption) override;

signals:
    void captionChanged();
    void nodeTextChanged();
    // CMDInp changed from the behaviour side: the view shows it.
    void inputChanged();
    void inputFocusRequested();

protected:
    const settings &Settings() const;
    // "\003" nick colour + _nickform + "\003" message colour + " " + text.
    QByteArray MessageLineFor(const QByteArray &nick, const QByteArray &text, bool own) const;
    // "\003" cAction + _actform + " " + text.
    QByteArray ActionLineFor(const QByteArray &nick, const QByteArray &text) const;
    // A template of the settings (Unicode) as conversation bytes.
    QByteArray FormBytes(const QString &text) const;
    void RememberInput();
    void ClearInput();

private:
    ServerLink &m_server;
    Tircrtfview m_view;
    QString m_caption;
    QString m_nodeText;
};

} // namespace kivo
