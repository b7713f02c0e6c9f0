#include "app/widgets/scriptdialogs.h"

#include "app/core/scriptruntime.h"
#include "app/core/serverconnections.h"
#include "app/core/tmainform.h"
#include "app/widgets/runcustomscriptdialog.h"
#include "app/widgets/tmainformview.h"
#include "conversation/core/tchatwin.h" // complete for the connections' channel links
#include "script/widgets/prescriptview.h"

#include <QAction>

namespace kivo {

void installScriptDialogs(TMainFormView &view, ServerConnections &sessions)
{
    TMainForm &form = view.Form();
    form.Prompts.ChooseCustomScript = [&view](const QStringList &names) -> std::optional<QString> {
        RunCustomScriptDialog dialog(names, &view);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.Selected();
    };
    QAction *run = view.Action(TMainFormView::Command::RunCustomScript);
    run->setEnabled(true);
    QObject::connect(run, &QAction::triggered, &view, [&form] { form.RunCustomScript(); });

    // Owned by the main window, shown by the script host.
    auto *preScript = new script::PreScriptView(sessions.scripts().Host().PreScript(), &view);
    preScript->setObjectName(QStringLiteral("PreScriptView"));
}

} // namespace kivo
