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

void installAddonWindows(TMainFormView &view)
{
    TMainForm &form = view.Form();
    QAction *experience = view.Action(TMainFormView::Command::Experience);
    experience->setEnabled(true);
    QObject::connect(experience, &QAction::triggered, &view, [&view, &form] {
        const AppFolders &folders = form.Folders();
        auto *downloader =
            new ExperienceDownloader(AddonTargets{folders.data, folders.program}, folders.data);
        downloader->WriteLine = [&form](const QString &line) { form.Console().WriteLine(line); };
        auto *window = new TExpWin(*downloader, &view);
        downloader->setParent(window);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->open();
    });

    QAction *store = view.Action(TMainFormView::Command::ShowScriptStore);
    store->setEnabled(true);
    auto browser = std::make_shared<QPointer<TWinSS>>();
    QObject::connect(store, &QAction::triggered, &view, [&view, &form, browser] {
        if (*browser) {
            (*browser)->Reload();
            (*browser)->show();
            (*browser)->raise();
            return;
        }
        auto *files = new ScriptStore(form.Folders().data);
        files->OnChanged = [&form](const QString &path) {
            if (QFileInfo(path).absolutePath() == QDir(form.Folders().data).absolutePath())
                form.Store().LoadSettings();
        };
        auto *window = new TWinSS(*files, &view);
        window->setWindowFlag(Qt::Window);
        window->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(window, &QObject::destroyed, [files] { delete files; });
        *browser = window;
        window->show();
    });
}

} // namespace kivo
