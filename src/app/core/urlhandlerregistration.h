#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QProcess;

namespace kivo {

// Makes this program the user's handler of irc: links, the freedesktop way and only for the
// user: a desktop entry with MimeType=x-scheme-handler/irc; in the user's applications folder,
// made the default handler with "xdg-mime default". Checked at every start; nothing here ever
// needs root or touches a machine-wide file.
//
// The entry starts the program with the link as its one argument, which the program entry
// hands to a running instance or follows itself, as a link from outside (it asks first when
// the link goes somewhere the user has not been).
//
// Run() writes or corrects the entry at once and then asks xdg-mime, without blocking, which
// handler is the default; Finished is called when everything is done (also when xdg-mime is
// missing). Progress and failures are console lines. User-interface thread only.
class UrlHandlerRegistration : public QObject
{
    Q_OBJECT
public:
    static QString EntryName() { return QStringLiteral("kivo-irc.desktop"); }
    static QString MimeType() { return QStringLiteral("x-scheme-handler/irc"); }

    // `applicationsFolder`: $XDG_DATA_HOME/applications (see DefaultApplicationsFolder);
    // `executable`: absolute path of this program.
    UrlHandlerRegistration(QString applicationsFolder, QString executable, QObject *parent = nullptr);
    ~UrlHandlerRegistration() override;

    // $XDG_DATA_HOME/applications, with ~/.local/share as the default data home.
    static QString DefaultApplicationsFolder();
    // The entry's full text for `executable`.
    static QByteArray EntryText(const QString &executable);
    // One argument of an Exec line, quoted as the desktop entry format asks.
    static QString QuoteExecArgument(const QString &argument);

    QString EntryPath() const;

    std::function<void(const QString &line)> WriteLine;
    std::function<void()> Finished;

    void Run();
    bool Running() const { return m_process != nullptr; }

private:
    void queryFinished(int exitCode, const QByteArray &output);
    void setDefault();
    void finish();
    void line(const QString &text);
    bool writeEntry();
    void runXdgMime(const QStringList &arguments, std::function<void(int, const QByteArray &)> done);

    QString m_folder;
    QString m_executable;
    QString m_xdgMime;
    bool m_entryCorrect = false;
    std::unique_ptr<QProcess> m_process;
};

} // namespace kivo
