#pragma once

#include "textview/core/headlesstextbox.h"
#include "textview/core/smileytable.h"
#include "textview/core/textboxport.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

namespace kivo {

class ConversationLog;

// The display settings a conversation view (Tircrtfview) reads when it adds a line.
struct ConversationSettings
{
    bool add_time_before_messages = false;
    bool add_time_before_servermessages = false;
    QByteArray _timeform = QByteArrayLiteral("[hh:mm]");
    int cTimeStmp = 15;
    bool loggingEnable = false;  // LOGGING/Enable
    bool loggingChannel = false; // LOGGING/Channel
    bool loggingServer = false;  // LOGGING/Server
    QString loggingPath;         // LOGGING/Path
    // The application's log files, shared by every view; null: the view opens, appends to
    // and closes its file itself for every line.
    ConversationLog *log = nullptr;
    bool smileysEnabled = false; // smileys/enabled
    bool smileyPackLoaded = false;
    // The loaded pack's smiley texts, shared by every view.
    std::shared_ptr<const SmileyTable> smileys;
};

// The conversation view every conversation window owns (`MainIRC` of a server window, `IRCchat`
// of a channel window, `IRCChat` of a query window, `ircviewer1` of a script user window): what
// it does with a line before the text box draws it (smileys, time stamp, log file, console
// link) and the burst throttle that keeps a flood of lines from painting once per line.
//
// The lines live in a text box: the view's own headless one (draws nothing) until the window's
// widget hands over its box with AttachTextBox. The window owns the view and the 300 ms timer
// that calls rndroptiTimer(). User-interface thread only.
class Tircrtfview
{
public:
    enum Kind { KindNone = 0, KindServer = 1, KindConversation = 2 };

    Tircrtfview() = default;
    Tircrtfview(const Tircrtfview &) = delete;
    Tircrtfview &operator=(const Tircrtfview &) = delete;

    ConversationSettings &settings() { return m_settings; }
    const ConversationSettings &Settings() const { return m_settings; }
    void setSettings(ConversationSettings settings) { m_settings = std::move(settings); }

    // Local time for time stamps; tests set a fixed clock.
    std::function<QDateTime()> Clock = [] { return QDateTime::currentDateTime(); };
    // The plain text of every added line, for the console's link to a channel window.
    std::function<void(const QByteArray &)> onConsoleLine;

    int ViewKind = KindNone;
    QByteArray LogFileName; // relative to the log folder; empty: no log
    bool Burst = false;
    bool WasAtBottom = false;

    // The one entry for new text.
    void AddLine(const QByteArray &line);
    // Appends a line to this view's log file (through Settings().log when there is one,
    // which reports a file it cannot write once; without it failures are silent).
    void WriteLogLine(const QByteArray &line);
    // Every 300 ms: ends a burst (paints, follows the newest line when the burst began at it).
    void rndroptiTimer();

    // The text box lines go to from now on, and its lines; null goes back to the headless
    // box. The lines and both marks so far move over (a smaller limit on the new side keeps the
    // newest lines, as appending would), and the new box starts quiet: scrolled to the bottom
    // and painted. A widget hands back before its text box is destroyed.
    void attachTextBox(TextBoxPort *box, LineBuffer *lines);
    TextBoxPort &textBox() { return *m_box; }
    LineBuffer &Lines() { return *m_lines; }
    const LineBuffer &Lines() const { return *m_lines; }
    // The box behind the view while no widget has handed over its own.
    HeadlessTextBox &headlessBox() { return m_ownBox; }

    QByteArray substituteSmileys(const QByteArray &line) const;
    QByteArray timeStampFor(int kind) const;
    // The file WriteLogLine writes to (empty when there is no name): LogFileName made safe
    // (SafeFileName) in the log folder.
    QString logFilePath() const;

private:
    const QString &logName();

    HeadlessTextBox m_ownBox;
    TextBoxPort *m_box = &m_ownBox;
    LineBuffer *m_lines = &m_ownBox.Buffer();
    ConversationSettings m_settings;
    // LogFileName decoded, kept while LogFileName stays the same.
    QByteArray m_logNameSource;
    QString m_logName;
};

} // namespace kivo
