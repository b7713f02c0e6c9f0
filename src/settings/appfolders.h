#pragma once

#include "base/pathvariables.h"

#include <QString>
#include <QStringList>

namespace kivo {

// The program's folders. Paths use "/" and carry no trailing separator.
struct AppFolders
{
    QString program; // folder of the executable: the servers.ini template, smileys, language files
    QString data;    // every user file: Kivo.ini, servers.ini, colors.ini, lists, scripts/, logs
    QString scripts; // data + "/scripts"

    QString dataFile(QStringView name) const
    {
        QString path = data;
        path += u'/';
        path += name;
        return path;
    }
    // For %KIVO% and %USER% in configured paths.
    PathVariableContext pathVariables() const;

    // The data folder: $APPDATA/Kivo when APPDATA is set, else $XDG_CONFIG_HOME/Kivo, else
    // ~/.config/Kivo. `programFolder` is usually QCoreApplication::applicationDirPath().
    static AppFolders resolve(const QString &programFolder);
};

// Result of the first-start preparation of the data folder.
struct MigrationResult
{
    bool dataFolderReady = false; // the data folder exists (created with its parents if needed)
    bool migrated = false;        // Kivo.ini, colors.ini or a script came from the program folder
    QStringList copied;           // data-folder paths of the files copied
};

// Creates the data folder, then copies Kivo.ini, servers.ini and colors.ini, each only when it
// is missing from the data folder and present in the program folder; when the scripts folder
// does not exist, creates it and copies every *.ps and then every *.cps file of the program
// folder into it. Never overwrites a file of the data folder. The shipped servers.ini
// template and an empty new scripts folder are what every first start gets: they alone do
// not count as migrated settings.
MigrationResult prepareDataFolder(const AppFolders &folders);

} // namespace kivo
