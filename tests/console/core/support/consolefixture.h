#pragma once

#include "base/scriptcalls.h"
#include "console/core/consoleinterpreter.h"
#include "console/core/tcon.h"
#include "settings/settingsstore.h"

#include "support/tempdatadir.h"

#include <QDir>
#include <QSet>
#include <QString>
#include <QStringList>

namespace kivo::test {

// A loaded script as the console sees it: records every call as NAME(argument, ...) and
// accepts only the functions it was told it has.
class FakeScriptCalls : public ScriptCalls
{
public:
    QSet<QString> functions;
    QStringList calls;

    bool CallScript(const QString &name, const QStringList &arguments, bool) override
    {
        calls.append(name + u'(' + arguments.join(QStringLiteral(", ")) + u')');
        return functions.contains(name);
    }
    // LoadScript succeeds for the names in `scripts` only.
    QSet<QString> scripts;
    bool LoadScript(const QString &name) override
    {
        calls.append(QStringLiteral("LoadScript(") + name + u')');
        return scripts.contains(name);
    }
    bool RunUserInit() override
    {
        calls.append(QStringLiteral("RunUserInit()"));
        return true;
    }
};

// The console with its interpreter over a settings store in a temporary data folder.
struct ConsoleFixture
{
    TempDataDir dataDir;
    AppFolders folders = [this] {
        AppFolders f;
        f.data = dataDir.dataFolder();
        f.program = dataDir.path() + QStringLiteral("/program");
        f.scripts = f.data + QStringLiteral("/scripts");
        return f;
    }();
    SettingsStore store{folders};
    FakeScriptCalls script;
    TCon console{store.record()};
    ConsoleInterpreter interpreter{console, store, &script};

    ConsoleFixture()
    {
        store.setPolicyFile(dataDir.path() + QStringLiteral("/no-policy.ini"));
        store.LoadSettings();
        console.CommandHandler = [this](const QString &line) { interpreter.ExecuteConsoleCommand(line); };
    }

    // The console lines written after the version banner.
    QStringList linesAfterBanner() const { return console.Lines().mid(TCon::VersionBanner().size()); }
};

} // namespace kivo::test
