#include "app/widgets/scriptdebugwindows.h"

#include "app/core/scriptruntime.h"
#include "app/core/serverconnections.h"
#include "app/widgets/tmainformview.h"
#include "conversation/core/tchatwin.h" // complete for the connections' channel links
#include "script/debug/widgets/tesifrm.h"
#include "script/debug/widgets/tfrmprofiler.h"
#include "script/debug/widgets/tvtrace.h"

#include <QAction>

namespace kivo {

void installScriptDebugWindows(TMainFormView &view, ServerConnections &sessions)
{
    script::ScriptHost &host = sessions.scripts().Host();
    auto *tracer = new script::TVTrace(host, &view); // owned by the main window
    QAction *trace = view.Action(TMainFormView::Command::VariableTracer);
    trace->setEnabled(true);
    trace->setShortcut(QKeySequence(QStringLiteral("Ctrl+T")));
    QObject::connect(trace, &QAction::triggered, tracer, [tracer] {
        tracer->show();
        tracer->raise();
    });

    QAction *profile = view.Action(TMainFormView::Command::ProfileScript);
    profile->setEnabled(true);
    profile->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    QObject::connect(profile, &QAction::triggered, &view, [&view, &host] {
        script::ProfilerModel model;
        model.ReadLog = [&host] { return host.ProfileLog(); };
        model.ClearLog = [&host] { host.ClearProfileLog(); };
        script::TfrmProfiler dialog(std::move(model), &view);
        dialog.exec();
    });

    QAction *plugins = view.Action(TMainFormView::Command::EsiPlugins);
    plugins->setEnabled(true);
    ScriptRuntime &scripts = sessions.scripts();
    QObject::connect(plugins, &QAction::triggered, &view, [&view, &host, &scripts] {
        script::TeSIFrm dialog(host.Modules(), &view);
        dialog.SetLibraries(scripts.ChosenLibraries());
        dialog.OnLibrariesChanged = [&scripts](const QStringList &libraries) {
            scripts.SetChosenLibraries(libraries);
        };
        if (dialog.exec() == QDialog::Accepted)
            host.InitModules();
    });
}

} // namespace kivo
