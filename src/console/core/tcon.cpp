#include "console/core/tcon.h"

#include "base/privatefiles.h"
#include "base/productversion.h"
#include "settings/settings.h"
#include "textview/core/textdecoding.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace kivo {

// The banner is written before a caller can set OnLineAdded, so a view attached later must read it
// from the stored lines.
TCon::TCon(const settings &config) : m_settings(config)
{
    WriteVersion();
}

QStringList TCon::VersionBanner()
{
    return {QStringLiteral("Kivo x86-32 console"),
            QStringLiteral("System running binary version: " KIVO_VERSION),
            QStringLiteral("Type /HELP for the list of console commands.")};
}

void TCon::WriteVersion()
{
    WriteLines(VersionBanner());
}

void TCon::WriteLine(const QByteArray &text)
{
    addLine(DecodeDisplayText(text, m_settings.parseutf8));
    if (m_settings.LOGGING_Enable && m_settings.LOGGING_Console)
        appendToLog(text);
}

void TCon::WriteLine(const QString &text)
{
    WriteLine(EncodeDisplayText(text, m_settings.parseutf8));
}

void TCon::WriteLines(const QStringList &lines)
{
    for (const QString &line : lines)
        WriteLine(line);
}

void TCon::Clear()
{
    m_lines.clear();
    m_added = 0;
    if (OnCleared)
        OnCleared();
}

void TCon::addLine(const QString &line)
{
    if (m_lines.size() >= MaxLines)
        m_lines.remove(0, m_lines.size() - MaxLines + 1);
    m_lines.append(line);
    ++m_added;
    if (OnLineAdded)
        OnLineAdded(line);
}

QString TCon::LogFilePath() const
{
    return m_settings.LOGGING_Path + u'/' + LogName;
}

void TCon::appendToLog(const QByteArray &text)
{
    // Opened, written and closed per line, so a crash loses nothing; QFile's append mode
    // creates a missing file and never truncates an existing one.
    const QString path = LogFilePath();
    bool written = !m_settings.LOGGING_Path.isEmpty() && makePrivateFolder(m_settings.LOGGING_Path);
    QString error;
    if (written) {
        QFile file(path);
        written = file.open(QIODevice::WriteOnly | QIODevice::Append,
                            QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                  file.write(text) == text.size() && file.write("\r\n", 2) == 2 && file.flush();
        if (!written)
            error = file.errorString();
        file.close();
    } else {
        error = QStringLiteral("the log folder cannot be created");
    }
    if (written) {
        m_logFailureReported = false;
        return;
    }
    // Said once per run of failures: every console line would otherwise repeat it. The notice
    // itself is not logged, so it cannot fail again.
    if (m_logFailureReported)
        return;
    m_logFailureReported = true;
    addLine(u"[console.log]: unable to write " + QDir::toNativeSeparators(path) + u" (" + error +
            u"). Console lines are not logged until it can be written again.");
}

bool TCon::inputEnter(const QString &text)
{
    if (!CommandHandler || text.isEmpty())
        return false;
    // The line enters the history before the handler runs, so it can be recalled whatever the
    // command does.
    History.Enter(text);
    CommandHandler(text);
    return true;
}

std::optional<QString> TCon::inputUp()
{
    return History.Up();
}

QString TCon::inputDown()
{
    return History.Down();
}

void TCon::ShowCompilerMessages()
{
    // Messages of the previous compile go before the list is shown.
    m_compilerMessages.clear();
    m_compilerMessagesVisible = true;
    if (OnCompilerMessagesVisibilityChanged)
        OnCompilerMessagesVisibilityChanged(true);
}

void TCon::HideCompilerMessages()
{
    m_compilerMessagesVisible = false;
    if (OnCompilerMessagesVisibilityChanged)
        OnCompilerMessagesVisibilityChanged(false);
}

void TCon::SetLinkedWindow(const ChildWindow *window)
{
    m_linked = window;
    m_linkedHandle = window ? window->Handle() : 0;
}

void TCon::LinkedEcho(const ChildWindow *window, const QByteArray &text)
{
    // The pointers are compared first, so the stored one is never dereferenced; the handle check
    // rejects a new window that reuses the old address with another handle.
    if (window && window == m_linked && window->Handle() == m_linkedHandle)
        WriteLine(text);
}

} // namespace kivo
