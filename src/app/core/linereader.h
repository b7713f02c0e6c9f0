#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

namespace kivo {

// Reads text lines from a file descriptor (standard input) as they arrive, without a thread:
// one line signal per line (UTF-8, without its CR LF or LF), then `ended` at the end of the
// input. A last line without a line end still counts. The descriptor is not closed.
class LineReader : public QObject
{
    Q_OBJECT
public:
    explicit LineReader(int fd, QObject *parent = nullptr);
    ~LineReader() override;

signals:
    void lineRead(const QString &line);
    void ended();

private:
    void readAvailable();

    int m_fd;
    QSocketNotifier *m_notifier = nullptr;
    QByteArray m_buffer;
};

} // namespace kivo
