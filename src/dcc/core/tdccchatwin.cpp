#include "dcc/core/tdccchatwin.h"

#include "base/consolesink.h"
#include "settings/settings.h"
#include "textview/core/linebuffer.h"
#include "textview/core/textdecoding.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpSocket>

namespace kivo::dcc {
namespace {

const QByteArray kCannotInitiate = QByteArrayLiteral("[DCC Chat]: cannot initiate DCC chat session");

// The first `limit` bytes of a line, moved back to the start of a UTF-8 sequence the cut
// would split (at most three bytes; text in a single-byte code page loses at most those).
QByteArray cutLine(const QByteArray &line, int limit)
{
    if (line.size() <= limit)
        return line;
    int end = limit;
    while (end > limit - 3 && end > 0 && (uchar(line.at(end)) & 0xC0) == 0x80)
        --end;
    return line.left(end);
}

} // namespace

TDCCChatWin::TDCCChatWin(Environment env, QObject *parent) : QObject(parent), m_env(std::move(env))
{
    m_view.ViewKind = Tircrtfview::KindConversation;
    applySettings();
    m_view.Lines().Clear();
    m_view.Lines().Append(QByteArray());
    m_view.textBox().ScrollToBottom();

    rndropti = new QTimer(this);
    rndropti->setInterval(300);
    connect(rndropti, &QTimer::timeout, this, [this] { rndroptiTimer(); });
    rndropti->start();

    m_connectTimer.setSingleShot(true);
    connect(&m_connectTimer, &QTimer::timeout, this, [this] { connectFailed(); });
}

TDCCChatWin::~TDCCChatWin()
{
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

void TDCCChatWin::SetCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    emit captionChanged();
}

QString TDCCChatWin::NodeText() const
{
    return QStringLiteral("DCC Chat: ") + decodeText(PeerNick);
}

bool TDCCChatWin::parseUtf8() const
{
    return m_env.Settings && m_env.Settings->parseutf8;
}

QString TDCCChatWin::decodeText(QByteArrayView bytes) const
{
    return DecodeDisplayText(bytes, parseUtf8());
}

void TDCCChatWin::applySettings()
{
    ConversationSettings conversation = m_env.Display ? m_env.Display().conversation : ConversationSettings();
    // A chat is logged as a conversation when DCC chats are to be logged, to a file of its
    // own beside the query window's.
    conversation.loggingChannel = m_env.Settings && m_env.Settings->LOGGING_DCCChats;
    m_view.setSettings(std::move(conversation));
}

void TDCCChatWin::SettingsChanged()
{
    applySettings();
    emit settingsChanged();
}

bool TDCCChatWin::Connected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void TDCCChatWin::bindSocket()
{
    connect(m_socket, &QTcpSocket::readyRead, this, [this] { readAvailable(); });
    connect(m_socket, &QTcpSocket::disconnected, this, [this] { dccDisconnected(); });
    // A connection that breaks while connected ends the session as a close does.
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this] {
        if (!m_connectTimer.isActive() && m_socket && m_socket->state() != QAbstractSocket::ConnectedState)
            dccDisconnected();
    });
}

void TDCCChatWin::bindPeer(const QByteArray &peerNick)
{
    PeerNick = peerNick;
    // Beside the query window's log of the same nick.
    m_view.LogFileName = "dccchat-" + peerNick + ".log";
    SetCaption(QStringLiteral("DCC Chat with ") + decodeText(peerNick));
    AddLine("Chatting with " + peerNick);
    AddLine("-");
}

void TDCCChatWin::ConnectTo(const QByteArray &peerNick, const QString &host, quint16 port)
{
    bindPeer(peerNick);
    AddLine("Connecting to " + host.toUtf8());

    m_socket = new QTcpSocket(this);
    connect(m_socket, &QTcpSocket::connected, this, [this] {
        m_connectTimer.stop();
        bindSocket();
        AddLine("Connected.. DCC chat session started.");
        AddLine("-");
        readAvailable();
    });
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this] {
        if (m_connectTimer.isActive())
            connectFailed();
    });
    m_connectTimer.start(m_env.ConnectTimeoutMs);
    m_socket->connectToHost(QHostAddress(host), port);
}

bool TDCCChatWin::Attach(const QByteArray &peerNick, int fd)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(fd)) {
        delete socket;
        return false;
    }
    m_socket = socket;
    bindSocket();
    bindPeer(peerNick);
    // Lines the peer sent before the window took the connection are waiting already.
    QTimer::singleShot(0, this, [this] { readAvailable(); });
    return true;
}

void TDCCChatWin::connectFailed()
{
    m_connectTimer.stop();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
    }
    m_ended = true;
    if (m_env.Console)
        m_env.Console->WriteLine(kCannotInitiate);
    if (OnClose)
        OnClose();
}

void TDCCChatWin::readAvailable()
{
    if (!m_socket)
        return;
    while (m_socket->bytesAvailable() > 0) {
        const QByteArray data = m_socket->read(64 * 1024);
        if (data.isEmpty())
            break;
        qsizetype start = 0;
        for (qsizetype lf = data.indexOf('\n'); lf >= 0; lf = data.indexOf('\n', start)) {
            if (!m_dropping) {
                m_partial.append(data.constData() + start, lf - start);
                if (m_partial.size() > MaxLineBytes)
                    m_partial = cutLine(m_partial, MaxLineBytes);
                takeLine(std::exchange(m_partial, {}));
            }
            m_dropping = false;
            start = lf + 1;
        }
        if (m_dropping || start >= data.size())
            continue;
        m_partial.append(data.constData() + start, data.size() - start);
        if (m_partial.size() >= MaxLineBytes) {
            // An over-long line: its first part is shown now, the rest dropped up to its LF.
            takeLine(cutLine(m_partial, MaxLineBytes));
            m_partial.clear();
            m_dropping = true;
        }
    }
}

void TDCCChatWin::takeLine(QByteArray line)
{
    if (line.endsWith('\r'))
        line.chop(1);
    ShowChatLine(PeerNick, line);
}

void TDCCChatWin::ShowChatLine(const QByteArray &nick, const QByteArray &text)
{
    const ColorRoles roles = m_env.Colors ? m_env.Colors() : defaultColorRoles();
    const bool own = nick == OwnNick;
    const int nickColour = roles[own ? cOwnNick : cOthNick];
    const int textColour = roles[own ? cOwnMsg : cMsg];
    AddLine('\003' + QByteArray::number(nickColour) + '<' + nick + ">\003" + QByteArray::number(textColour) +
            ' ' + text);
}

void TDCCChatWin::dccDisconnected()
{
    if (m_ended)
        return;
    if (m_socket)
        readAvailable();
    if (!m_partial.isEmpty() && !m_dropping)
        takeLine(std::exchange(m_partial, {}));
    m_partial.clear();
    m_dropping = false;
    AddLine("DCC Chat session ended.. remote side disconnected.");
    endSession();
}

void TDCCChatWin::endSession()
{
    if (m_ended)
        return;
    m_ended = true;
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    if (OnSessionEnded)
        OnSessionEnded();
}

void TDCCChatWin::enterPressed()
{
    const QString input = std::exchange(CMDInp, {});
    emit inputChanged();
    if (input.isEmpty())
        return;
    const QStringList lines = input.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString &line : lines) {
        if (line.isEmpty() && lines.size() > 1)
            continue;
        const QByteArray text = EncodeDisplayText(line, parseUtf8());
        ShowChatLine(OwnNick, text);
        if (Connected())
            m_socket->write(text + "\r\n");
    }
}

void TDCCChatWin::RequestClose()
{
    m_connectTimer.stop();
    if (m_socket) {
        m_socket->disconnect(this);
        // What was typed last still goes out; the peer then sees the connection end.
        m_socket->flush();
        m_socket->disconnectFromHost();
        if (m_socket->state() != QAbstractSocket::UnconnectedState)
            m_socket->abort();
    }
    endSession();
    if (OnClose)
        OnClose();
}

} // namespace kivo::dcc
