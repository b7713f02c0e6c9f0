#pragma once

#include "base/userlistchecks.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QTimer>

#include <functional>

namespace kivo {

class ConsoleSink;

// The conversation log files of the whole application: every server, channel and query view
// hands its logged lines here (ConversationLog).
//
// Lines are gathered per file and handed to the system with one write(2) per file at Flush:
// the server windows flush before each write to their connection and after each chunk they
// received, so a line is in its file (with the system, safe from a crash or a kill of this
// process) before the PONG or anything else the client sends after it leaves. Lines added
// at other times are flushed when the event loop next runs, and a file's lines are flushed
// at once when they reach FlushSize.
//
// Files stay open between flushes (at most MaxOpenFiles of them). Every flush still writes
// to the file the log folder names: a file that was moved away or deleted since is opened
// (and the folder created) anew, as when each line opened its file.
//
// A file that cannot be written loses its lines; the console says so once, and again only
// after the file was written successfully in between. An existing file is only ever appended
// to, never truncated.
//
// User-interface thread only.
class LogFiles : public ConversationLog
{
public:
    static constexpr int MaxOpenFiles = 32;
    static constexpr qsizetype FlushSize = 256 * 1024;

    // `console` (may be null) gets the failure notices.
    explicit LogFiles(ConsoleSink *console = nullptr);
    ~LogFiles() override; // flushes and closes
    LogFiles(const LogFiles &) = delete;
    LogFiles &operator=(const LogFiles &) = delete;

    // Turns a notice into the console's display bytes (unset: UTF-8).
    std::function<QByteArray(const QString &)> EncodeConsole;

    // ConversationLog
    void WriteLogLine(const QString &folder, const QString &fileName, const QByteArray &line) override;
    void Flush() override;

    // The file a line for `fileName` in `folder` goes to.
    static QString PathFor(const QString &folder, const QString &fileName);

    // For tests: files open now, bytes waiting for the next flush.
    int OpenFileCount() const;
    qsizetype PendingBytes() const;

private:
    struct File
    {
        QString folder;
        QString path;
        QByteArray pending;
        int fd = -1;
        bool failing = false;
        quint64 lastUse = 0;
    };

    File &fileFor(const QString &folder, const QString &fileName);
    void flushFile(File &file);
    bool openFile(File &file, QString &error);
    void closeFile(File &file);
    void closeSurplusFiles();
    void reportFailure(File &file, const QString &error);

    ConsoleSink *m_console;
    QHash<QString, File> m_files; // by folder + '\n' + file name as given
    File *m_last = nullptr;       // the file of the previous line (the usual next one)
    QString m_lastFolder;
    QString m_lastName;
    quint64 m_useCounter = 0;
    qsizetype m_pending = 0;
    QTimer m_idleFlush; // single shot, 0 ms: lines added outside a read batch
};

} // namespace kivo
