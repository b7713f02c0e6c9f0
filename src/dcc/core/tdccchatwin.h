#pragma once

#include "base/childwindow.h"
#include "base/colorroles.h"
#include "textview/core/displaysettings.h"
#include "textview/core/tircrtfview.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class QTcpSocket;

namespace kivo {
class ConsoleSink;
struct settings;
} // namespace kivo

namespace kivo::dcc {

// What a DCC chat window takes from the application. Every member may be left empty.
struct TDCCChatWinEnvironment
{
    // parseutf8 (the encoding of typed lines) and LOGGING/DCCChats (the chat is logged).
    const settings *Settings = nullptr;
    ConsoleSink *Console = nullptr;
    // The display settings of a new view, and the colour roles of the current scheme.
    std::function<DisplaySettings()> Display;
    std::function<ColorRoles()> Colors;
    int ConnectTimeoutMs = 5000;
};

// A DCC chat: a private conversation line by line over a direct TCP connection, either to the
// peer's chat offer (ConnectTo) or from a peer that connected for this client's offer through
// the DCC server (Attach). Behaviour only: it owns its conversation view (`IRCChat`), the input
// line (`CMDInp`) and the connection; a view draws it and forwards keys.
//
// Lines on the wire are bytes ended by CR LF when sent; a received line ends at LF and a CR
// right before it is dropped. A received line is kept to MaxLineBytes: the rest of a longer
// one is dropped up to its LF and the session goes on. A partial line is shown when the
// connection ends. Lines keep their bytes; the view decodes each (UTF-8 with parseutf8 on,
// else Windows-1252), as the conversation windows do.
//
// The connection is a non-blocking socket of the user-interface thread: a chat moves a few
// lines, so there is no reader thread; a read notification takes the lines as they arrive,
// and the connect time-out is a timer. User-interface thread only.
class TDCCChatWin : public QObject, public ChildWindow
{
    Q_OBJECT
public:
    static constexpr int MaxLineBytes = 16384;
    using Environment = TDCCChatWinEnvironment;

    explicit TDCCChatWin(Environment env, QObject *parent = nullptr);
    ~TDCCChatWin() override;

    // ChildWindow
    Kind WindowKind() const override { return Kind::DccChat; }
    QString Caption() const override { return m_caption; }
    void SetCaption(const QString &caption) override;
    // "DCC Chat: " + the peer's nick.
    QString NodeText() const override;
    void Activate() override { emit inputFocusRequested(); }
    // Closing the window: the connection is closed if it is still open, then OnClose.
    void RequestClose() override;
    void SettingsChanged() override;

    QByteArray OwnNick;
    QByteArray PeerNick;

    // Outgoing chat (an accepted offer): connects within ConnectTimeoutMs; on failure the
    // console line "[DCC Chat]: cannot initiate DCC chat session" and the window closes.
    void ConnectTo(const QByteArray &peerNick, const QString &host, quint16 port);
    // Incoming chat: the DCC server's connection for this client's offer (the window takes the
    // descriptor over). False when the descriptor is not a usable connection.
    bool Attach(const QByteArray &peerNick, int fd);
    // One chat line into the view, in the own or the other nick's colours.
    void ShowChatLine(const QByteArray &nick, const QByteArray &text);
    // The connection ended (the peer closed it, or it broke).
    void dccDisconnected();
    bool Connected() const;

    // Enter in CMDInp: the text is taken and the input cleared; the text is shown as the own
    // line and sent when connected (each line of a pasted block alone); an empty input sends
    // nothing.
    void enterPressed();
    // The input line's text; the view copies the editor's text in before it reports Enter and
    // shows it again after inputChanged().
    QString CMDInp;

    Tircrtfview &View() { return m_view; }
    LineBuffer &Lines() { return m_view.Lines(); }
    const LineBuffer &Lines() const { return m_view.Lines(); }
    void AddLine(const QByteArray &line) { m_view.AddLine(line); }
    // The 300 ms burst timer of the view (tests stop it and call the handler).
    QTimer *rndropti = nullptr;
    void rndroptiTimer() { m_view.rndroptiTimer(); }
    // The conversation text as the settings say it (for the view's clipboard copy).
    QString decodeText(QByteArrayView bytes) const;
    const Environment &Env() const { return m_env; }

    // The owner's part: the window is to go (failed connect or closed by the user; the owner
    // takes it out of the registry and deletes it later), and the session ended (once per
    // connection, also when the window closes it).
    std::function<void()> OnClose;
    std::function<void()> OnSessionEnded;

signals:
    void captionChanged();
    // CMDInp changed from the behaviour side: the view shows it.
    void inputChanged();
    void inputFocusRequested();
    // The settings or the colour scheme changed: the view takes fonts and colours again.
    void settingsChanged();

private:
    void bindPeer(const QByteArray &peerNick);
    void bindSocket();
    void readAvailable();
    void takeLine(QByteArray line);
    void connectFailed();
    void endSession();
    void applySettings();
    bool parseUtf8() const;

    Environment m_env;
    Tircrtfview m_view;
    QString m_caption = QStringLiteral("DCC Chat");
    QPointer<QTcpSocket> m_socket;
    QTimer m_connectTimer;
    QByteArray m_partial;
    bool m_dropping = false; // the rest of an over-long line is dropped up to its LF
    bool m_ended = false;
};

} // namespace kivo::dcc
