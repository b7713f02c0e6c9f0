#include "app/core/urlhandlerregistration.h"

#include "base/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace kivo {

UrlHandlerRegistration::UrlHandlerRegistration(QString applicationsFolder, QString executable,
                                               QObject *parent)
    : QObject(parent), m_folder(std::move(applicationsFolder)), m_executable(std::move(executable))
{}

UrlHandlerRegistration::~UrlHandlerRegistration()
{
    // Disconnecting first keeps the kill from firing handlers that would call back into an object
    // being destroyed. The wait can hold up shutdown for at most one second.
    if (m_process) {
        m_process->disconnect();
        m_process->kill();
        m_process->waitForFinished(1000);
    }
}

QString UrlHandlerRegistration::DefaultApplicationsFolder()
{
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is treated like an unset one.
    if (home.isEmpty() || QDir::isRelativePath(home))
        home = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(home + QStringLiteral("/applications"));
}

QString UrlHandlerRegistration::QuoteExecArgument(const QString &argument)
{
    // Inside double quotes a backslash escapes '"', '`', '$' and '\'. A literal percent sign
    // is written "%%" (the argument holds no field code). The value is then written as a
    // desktop-entry string, whose own escaping doubles every backslash once more.
    QString quoted;
    quoted += u'"';
    // For example, /opt/a$b/50% comes out as "/opt/a\\$b/50%%", with the outer quotes included.
    for (QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$')
            quoted += QStringLiteral("\\\\") + c; // two backslashes, then the character
        else if (c == u'\\')
            quoted += QStringLiteral("\\\\\\\\"); // four backslashes
        else if (c == u'%')
            quoted += QStringLiteral("%%");
        else
            quoted += c;
    }
    quoted += u'"';
    return quoted;
}

// Run compares the whole file with these bytes, so any change to the text makes existing entries
// count as incorrect and be rewritten.
QByteArray UrlHandlerRegistration::EntryText(const QString &executable)
{
    QString text;
    text += QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Name=VostrelIRC\n");
    text += QStringLiteral("Comment=URL:IRC Protocol\n");
    // The link is one argument together with the command word, as the console runs it.
    // The link is an argument of its own: a field code inside a quoted argument is not expanded
    // the same way by every desktop. The program follows a bare irc:// argument as a link from outside.
    text += u"Exec=" + QuoteExecArgument(executable) + QStringLiteral(" %u\n");
    text += QStringLiteral("Terminal=false\n");
    text += QStringLiteral("NoDisplay=true\n");
    text += QStringLiteral("MimeType=x-scheme-handler/irc;\n");
    return text.toUtf8();
}

QString UrlHandlerRegistration::EntryPath() const
{
    return m_folder + u'/' + EntryName();
}

void UrlHandlerRegistration::Run()
{
    const QString path = EntryPath();
    // Only a missing file is handled here; one with other content is found by the comparison
    // below.
    if (!QFileInfo::exists(path)) {
        line(u"desktop entry " + path + u" does not exist");
        line(u"writing desktop entry " + path + u" (value: URL:IRC Protocol)");
        if (!writeEntry()) {
            line(QStringLiteral("desktop entry could not be created."));
            finish();
            return;
        }
    }
    // An entry just written is read back as well, so m_entryCorrect reflects what is on disk. A
    // file that cannot be opened counts as incorrect.
    QFile file(path);
    m_entryCorrect = file.open(QIODevice::ReadOnly) && file.readAll() == EntryText(m_executable);

    m_xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    // Without the tool the entry is still corrected, but the default handler can be neither
    // queried nor set.
    if (m_xdgMime.isEmpty()) {
        if (!m_entryCorrect) {
            line(QStringLiteral("Desktop entry information for IRC protocol handler is not Kivo.."));
            line(QStringLiteral("correcting problem.."));
            if (!writeEntry())
                line(QStringLiteral("desktop entry could not be edited."));
        }
        line(QStringLiteral("xdg-mime not found: Kivo is not made the default handler of irc: links."));
        finish();
        return;
    }
    runXdgMime({QStringLiteral("query"), QStringLiteral("default"), MimeType()},
               [this](int exitCode, const QByteArray &output) { queryFinished(exitCode, output); });
}

void UrlHandlerRegistration::queryFinished(int exitCode, const QByteArray &output)
{
    // The trim removes the newline after the reported name. A failed query counts as not being the
    // default, so the chain goes on to set it.
    const bool isDefault = exitCode == 0 && output.trimmed() == EntryName().toUtf8();
    if (m_entryCorrect && isDefault) {
        finish();
        return;
    }
    line(QStringLiteral("Desktop entry information for IRC protocol handler is not Kivo.."));
    line(QStringLiteral("correcting problem.."));
    // A correct entry is left alone when only the default is wrong. The entry has to be in place
    // before setDefault, which refers to it by file name.
    if (!m_entryCorrect && !writeEntry()) {
        line(QStringLiteral("desktop entry could not be edited."));
        finish();
        return;
    }
    setDefault();
}

void UrlHandlerRegistration::setDefault()
{
    runXdgMime({QStringLiteral("default"), EntryName(), MimeType()},
               [this](int exitCode, const QByteArray &) {
                   if (exitCode != 0)
                       line(QStringLiteral("desktop entry could not be edited."));
                   finish();
               });
}

void UrlHandlerRegistration::runXdgMime(const QStringList &arguments,
                                        std::function<void(int, const QByteArray &)> done)
{
    // The previous process must have left m_process by now, because this assignment would destroy
    // one that is still held.
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    // With the null device as input the tool reads end of file instead of waiting for someone to
    // type.
    m_process->setStandardInputFile(QProcess::nullDevice());
    QProcess *process = m_process.get();
    connect(process, &QProcess::finished, this,
            [this, process, done](int exitCode, QProcess::ExitStatus status) {
                const QByteArray output = process->readAllStandardOutput();
                // The process object is released after this handler returns.
                m_process.release()->deleteLater();
                // Called last because done may start the next process and fill m_process again, as
                // queryFinished does through setDefault. A crash is passed on as -1, so callers
                // need to test only for zero.
                done(status == QProcess::NormalExit ? exitCode : -1, output);
            });
    connect(process, &QProcess::errorOccurred, this, [this, process, done](QProcess::ProcessError error) {
        // A process that fails to start emits no finished signal, so this handler completes the
        // step. A crash also emits finished, and handling it here too would call done twice.
        if (error != QProcess::FailedToStart)
            return;
        m_process.release()->deleteLater();
        done(-1, QByteArray());
    });
    process->start(m_xdgMime, arguments);
}

void UrlHandlerRegistration::finish()
{
    if (Finished)
        Finished();
}

void UrlHandlerRegistration::line(const QString &text)
{
    if (WriteLine)
        WriteLine(text);
}

bool UrlHandlerRegistration::writeEntry()
{
    // mkpath also succeeds when the folder already exists, so this serves both the first write and
    // a correction.
    if (!QDir().mkpath(m_folder))
        return false;
    return writeFileAtomically(EntryPath(), EntryText(m_executable));
}

} // namespace kivo
