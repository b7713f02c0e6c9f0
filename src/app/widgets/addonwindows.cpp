#include "app/widgets/addonwindows.h"

#include "app/core/tmainform.h"
#include "app/widgets/tmainformview.h"
#include "features/core/experiencedownloader.h"
#include "features/core/scriptstore.h"
#include "features/widgets/texpwin.h"
#include "features/widgets/twinss.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace kivo {
namespace {

// The store browser as a child window: in the window area, and in the window list under
// "Miscellaneous windows" as "Kivo Store Browser". It owns the browser's files; it goes when
// the browser goes.
class StoreBrowserWindow : public QObject, public ChildWindow
{
public:
    StoreBrowserWindow(TMainForm &form, QObject *owner)
        : QObject(owner), m_windows(form.Windows()), m_store(form.Folders().data),
          m_browser(new TWinSS(m_store))
    {
        m_store.OnChanged = [&form](const QString &path) {
            // Kivo.ini (and colors.ini) of the data folder: the running record would write the
            // old values back at its next save.
            if (QFileInfo(path).absolutePath() == QDir(form.Folders().data).absolutePath())
                form.Store().LoadSettings();
        };
        m_browser->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_browser, &QObject::destroyed, this, [this] {
            if (m_windows.contains(this))
                m_windows.remove(this);
            deleteLater();
        });
    }

    TWinSS *Browser() const { return m_browser; }
    Kind WindowKind() const override { return Kind::StoreBrowser; }
    QString Caption() const override { return m_browser ? m_browser->windowTitle() : QString(); }
    QString NodeText() const override { return QStringLiteral("Kivo Store Browser"); }
    void RequestClose() override
    {
        if (m_browser)
            m_browser->close();
    }

private:
    WindowRegistry &m_windows;
    ScriptStore m_store;
    QPointer<TWinSS> m_browser;
};

} // namespace

void openExperienceCenter(TMainForm &form, QWidget *parent)
{
    const AppFolders &folders = form.Folders();
    auto *downloader = new ExperienceDownloader(AddonTargets{folders.data, folders.program}, folders.data);
    downloader->WriteLine = [&form](const QString &line) { form.Console().WriteLine(line); };
    auto *window = new TExpWin(*downloader, parent);
    downloader->setParent(window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->open();
}

void installAddonWindows(TMainFormView &view)
{
    TMainForm &form = view.Form();
    QAction *experience = view.Action(TMainFormView::Command::Experience);
    experience->setEnabled(true);
    QObject::connect(experience, &QAction::triggered, &view,
                     [&view, &form] { openExperienceCenter(form, &view); });

    view.SetViewFactory(ChildWindow::Kind::StoreBrowser, [](ChildWindow *window) -> QWidget * {
        auto *browser = dynamic_cast<StoreBrowserWindow *>(window);
        return browser ? browser->Browser() : nullptr;
    });
    QAction *store = view.Action(TMainFormView::Command::ShowScriptStore);
    store->setEnabled(true);
    QObject::connect(store, &QAction::triggered, &view, [&view, &form] {
        for (ChildWindow *window : form.Windows().windows()) {
            if (auto *open = dynamic_cast<StoreBrowserWindow *>(window); open && open->Browser()) {
                open->Browser()->Reload();
                view.FocusWindow(open);
                return;
            }
        }
        auto *window = new StoreBrowserWindow(form, &form);
        form.Windows().add(window);
        view.FocusWindow(window);
    });
}

} // namespace kivo
