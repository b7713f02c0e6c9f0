// The main window's shutdown and its collection of unhandled errors.
#include "app/core/tmainform.h"

#include "base/inifile.h"

#include <QCoreApplication>
#include <QTime>

namespace kivo {

void TMainForm::Shutdown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    // 1. User lists.
    if (Services.SaveUserLists)
        Services.SaveUserLists();
    // 2. Session.
    if (Services.StoreSession)
        Services.StoreSession();
    // 3. Dock sizes, only those two keys.
    if (Layout.LeftDockWidth && Layout.TransferDockHeight && m_migration.dataFolderReady) {
        Settings().leftdocksize = Layout.LeftDockWidth();
        Settings().dccdocksize = Layout.TransferDockHeight();
        IniFile(m_store->iniPath()).update([&](IniDocument &doc) {
            doc.writeInteger(u"general", u"leftdocksize", Settings().leftdocksize);
            doc.writeInteger(u"general", u"dccdocksize", Settings().dccdocksize);
        });
    }
    // 4. Refresh timer.
    m_refreshTimer.stop();
    // 5. QUIT on every connection, last server window first.
    quitServerWindows();
    // 6. Channel windows.
    const std::vector<ChildWindow *> windows = m_windows.windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (m_windows.contains(*it) && (*it)->WindowKind() == ChildWindow::Kind::Channel)
            (*it)->RequestClose();
    }
    // 7. The error report, unless it already ended the program.
    if (m_errors.Occurred() && !m_reportShown && Prompts.ShowErrorReport)
        Prompts.ShowErrorReport(m_errors.Messages());
}

void TMainForm::quitServerWindows()
{
    const std::vector<ChildWindow *> windows = m_windows.windows();
    try {
        for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
            ChildWindow *window = *it;
            if (!m_windows.contains(window) || window->WindowKind() != ChildWindow::Kind::Server)
                continue;
            if (Services.QuitServer)
                Services.QuitServer(window, QuitReason());
            QCoreApplication::processEvents();
            if (m_windows.contains(window))
                window->RequestClose();
            QCoreApplication::processEvents();
        }
    } catch (...) {
        m_console.WriteLine(QStringLiteral("Exception occurred destroying connection window."));
    }
}

void TMainForm::HandleUnhandledError(const QString &message)
{
    m_console.WriteLine(m_errors.Add(message, QTime::currentTime()));
    if (!m_errors.Full() || m_reportShown)
        return;
    m_reportShown = true;
    if (Prompts.ShowErrorReport)
        Prompts.ShowErrorReport(m_errors.Messages());
    // Too many errors came together: the program ends, and says so by its exit code.
    emit exitRequested(1);
}

} // namespace kivo
