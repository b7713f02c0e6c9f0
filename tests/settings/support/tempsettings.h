#pragma once

#include "settings/settingsstore.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace kivo::test {

// The folders of a settings store in a fresh temporary folder: the program folder
// <tmp>/program and the data folder <tmp>/data (both made), scripts in <tmp>/data/scripts.
// Stores made here name a policy file that does not exist, so the machine's administrator
// policy never reaches a test. For tests that link the settings library.
class TempSettingsFolders
{
public:
    TempSettingsFolders()
    {
        folders.program = dir.filePath(QStringLiteral("program"));
        folders.data = dir.filePath(QStringLiteral("data"));
        folders.scripts = folders.data + QStringLiteral("/scripts");
        QDir().mkpath(folders.program);
        QDir().mkpath(folders.data);
    }

    // <tmp>/no-policy.ini: never written.
    QString noPolicyFile() const { return dir.filePath(QStringLiteral("no-policy.ini")); }
    // A store over these folders, not loaded yet (hooks can be set first).
    std::unique_ptr<SettingsStore> newStore() const
    {
        auto store = std::make_unique<SettingsStore>(folders);
        store->setPolicyFile(noPolicyFile());
        return store;
    }
    // A store over these folders with the settings loaded: what a restart reads.
    std::unique_ptr<SettingsStore> loadedStore() const
    {
        auto store = newStore();
        store->LoadSettings();
        return store;
    }

    QTemporaryDir dir;
    AppFolders folders;
};

// A loaded settings store in temporary folders of its own.
class TempSettings : public TempSettingsFolders
{
public:
    TempSettings()
    {
        store.setPolicyFile(noPolicyFile());
        store.LoadSettings();
    }

    SettingsStore store{folders};
};

} // namespace kivo::test
