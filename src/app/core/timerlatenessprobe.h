#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

namespace kivo {

// Measures how responsive the event loop stays: a 10 ms timer notes how late each of its
// ticks comes, and the worst lateness so far (in milliseconds) is written to a file whenever
// it grows, so a benchmark can read it while the program runs or after it was killed. Started
// by the program when KIVO_TIMER_PROBE names that file.
class TimerLatenessProbe : public QObject
{
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 10;

    explicit TimerLatenessProbe(QString file, QObject *parent = nullptr);
    qint64 WorstLatenessMs() const { return m_worst; }

private:
    void tick();

    QString m_file;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_worst = -1;
};

} // namespace kivo
