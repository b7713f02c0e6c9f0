#pragma once

#include "base/commandhistory.h"

#include "base/childwindow.h"
#include "base/consolesink.h"
#include "console/core/compilermessagemodel.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace kivo {

struct settings;

// The console: the client's own text window. Every subsystem writes its status and error lines
// here (ConsoleSink), the script compiler lists its messages here, and the user types the
// client's commands into its input line. This is the behaviour; TConView draws it.
//
// The console text is kept as decoded lines, at most MaxLines of them (older lines are dropped
// from the top, as the view drops its oldest blocks). User-interface thread only.
class TCon : public ConsoleSink, public ChildWindow
{
public:
    static constexpr int MaxLines = 10000;

    // `config` is the main window's settings record (parseutf8, LOGGING_Enable,
    // LOGGING_Console, LOGGING_Path); it must outlive the console. The version banner is the
    // first text.
    explicit TCon(const settings &config);
    TCon(const TCon &) = delete;
    TCon &operator=(const TCon &) = delete;

    Kind WindowKind() const override { return Kind::Console; }
    QString Caption() const override { return m_caption; }
    void SetCaption(const QString &caption) override { m_caption = caption; }

    // Adds one line of display bytes: UTF-8 when parseutf8 is on, else Windows-1252. With
    // LOGGING Enable and Console on, the bytes and CR LF are appended to console.log in the
    // log folder.
    void WriteLine(const QByteArray &text) override;
    // The same for text the client makes itself: encoded as display bytes first.
    void WriteLine(const QString &text);
    void WriteLines(const QStringList &lines);

    // Empties the console text.
    void Clear();
    // Writes the version banner (three lines).
    void WriteVersion();
    static QStringList VersionBanner();

    const QStringList &Lines() const { return m_lines; }
    // Lines added since the console was last cleared, those dropped from the top included.
    qint64 LinesAdded() const { return m_added; }
    QString Text() const { return m_lines.join(u'\n'); }

    // The file console lines are logged to (LogName in the log folder).
    QString LogFilePath() const;
    const QString LogName = QStringLiteral("console.log");

    // The view follows the text through these.
    std::function<void(const QString &line)> OnLineAdded;
    std::function<void()> OnCleared;

    // The input line. Called with each entered line; the main window binds it to the console
    // command interpreter.
    std::function<void(const QString &text)> CommandHandler;
    CommandHistory History; // entered lines, oldest first, and the position in them
    // Enter: returns true when the line was taken (the view then clears the input); nothing
    // happens without a CommandHandler or for an empty input.
    bool inputEnter(const QString &text);
    // Up: the text the input shows now, or nothing when the input stays as it is.
    std::optional<QString> inputUp();
    // Down: the text the input shows now (empty past the last entry).
    QString inputDown();

    // The compiler-message list. Show empties and shows it; the script host then adds rows.
    CompilerMessageModel &CompilerMessages() { return m_compilerMessages; }
    const CompilerMessageModel &CompilerMessages() const { return m_compilerMessages; }
    void ShowCompilerMessages();
    void HideCompilerMessages();
    bool CompilerMessagesVisible() const { return m_compilerMessagesVisible; }
    std::function<void(bool visible)> OnCompilerMessagesVisibilityChanged;

    // The channel window whose conversation is echoed to the console, or none. The window is
    // only compared, never used, here: a window that was closed (or whose handle changed) never
    // matches again, even if a new window takes its address. Users of LinkedWindow() must check
    // that it is still a child window (WindowRegistry::Contains) before touching it.
    void SetLinkedWindow(const ChildWindow *window);
    const ChildWindow *LinkedWindow() const { return m_linked; }
    // Called by every conversation view for each added line: echoes it when `window` is the
    // linked one.
    void LinkedEcho(const ChildWindow *window, const QByteArray &text);

private:
    void addLine(const QString &line);
    void appendToLog(const QByteArray &text);

    const settings &m_settings;
    QStringList m_lines;
    QString m_caption = QStringLiteral("Console");
    CompilerMessageModel m_compilerMessages;
    bool m_compilerMessagesVisible = false;
    const ChildWindow *m_linked = nullptr;
    std::int32_t m_linkedHandle = 0;
    bool m_logFailureReported = false;
    qint64 m_added = 0;
};

} // namespace kivo
