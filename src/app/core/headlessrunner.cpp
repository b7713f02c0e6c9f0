#include "app/core/headlessrunner.h"

#include "app/core/tmainform.h"

namespace kivo {
namespace {

QString oneLine(QString text)
{
    // Drops the carriage return of each CRLF pair; the line feeds stay in the text.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

} // namespace

HeadlessRunner::HeadlessRunner(TMainForm &form, std::function<void(const QString &)> writeLine,
                               std::function<void(const QString &)> writeMessage, QObject *parent)
    : QObject(parent), m_form(form), m_writeLine(std::move(writeLine)),
      m_writeMessage(std::move(writeMessage))
{
    m_form.Prompts.ShowMessage = [this](const QString &title, const QString &text, MessageIcon) {
        m_writeMessage(title + QStringLiteral(": ") + oneLine(text));
    };
    m_form.Prompts.ShowErrorReport = [this](const QStringList &messages) {
        m_writeMessage(QStringLiteral("Kivo Core Component Faulty **System Failure** Bug-report:"));
        for (const QString &message : messages)
            m_writeMessage(message);
    };
    connect(&m_form, &TMainForm::exitRequested, this, [this](int code) { finish(code); });
}

bool HeadlessRunner::Start()
{
    TCon &console = m_form.Console();
    // Lines already held are written before the handler is set, so none comes out twice; setting
    // it before Create lets the lines added during creation through.
    for (const QString &line : console.Lines())
        m_writeLine(line);
    console.OnLineAdded = [this](const QString &line) { m_writeLine(line); };
    if (!m_form.Create()) {
        m_finished = true;
        m_exitCode = 1;
        return false;
    }
    m_form.FirstShown();
    return true;
}

void HeadlessRunner::Input(const QString &line)
{
    if (m_finished)
        return;
    m_form.ExecuteConsoleCommand(line);
}

void HeadlessRunner::EndOfInput()
{
    finish(0);
}

void HeadlessRunner::finish(int code)
{
    if (m_finished)
        return;
    // Set before Shutdown, so that an exit request raised during it returns at the check above and
    // the first code stands.
    m_finished = true;
    m_exitCode = code;
    m_form.Shutdown();
    emit finished(code);
}

} // namespace kivo
