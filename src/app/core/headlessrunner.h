#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace kivo {

class TMainForm;

// Runs the main window's behaviour with no widget at all: console lines go to WriteLine (the
// program: standard output), each input line is a console command, and the end of the input
// shuts down in the usual order. Message boxes and the error report become lines of
// WriteMessage (the program: standard error); no dialog is ever asked for, so the first-time
// wizard does not run and no question is answered. End-to-end tests drive it in-process with
// Input() and EndOfInput(), or run "kivo --headless" with pipes.
class HeadlessRunner : public QObject
{
    Q_OBJECT
public:
    HeadlessRunner(TMainForm &form, std::function<void(const QString &)> writeLine,
                   std::function<void(const QString &)> writeMessage, QObject *parent = nullptr);

    // Creation and first showing. False when the policy forbids running (the program then
    // exits with code 1 without a shutdown).
    bool Start();
    void Input(const QString &line);
    void EndOfInput();
    bool IsFinished() const { return m_finished; }
    int ExitCode() const { return m_exitCode; }

signals:
    // Shutdown has run; the program exits with this code.
    void finished(int exitCode);

private:
    void finish(int code);

    TMainForm &m_form;
    std::function<void(const QString &)> m_writeLine;
    std::function<void(const QString &)> m_writeMessage;
    bool m_finished = false;
    int m_exitCode = 0;
};

} // namespace kivo
