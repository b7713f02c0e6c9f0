/*
 * Turns the script files of a folder into a sorted list of names, and a chosen name into console
 * commands.
 */
#include "app/core/customscripts.h"

#include <QDir>

#include <algorithm>

namespace kivo {

QStringList customScriptNames(const QString &scriptsFolder)
{
    const QDir folder(scriptsFolder);
    QStringList names;
    for (const QString &file : folder.entryList(QDir::Files | QDir::Readable, QDir::Name)) {
        if (file.endsWith(QStringLiteral(".ps")))
            names.append(file.chopped(3));
        else if (file.endsWith(QStringLiteral(".cps")))
            names.append(file.chopped(4));
    }
    names.removeAll(QString());
    // std::unique drops only neighbours, so the shortened names need sorting: a.cps, a.d.ps and
    // a.ps become a, a.d, a, with the equal ones apart.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

QStringList customScriptCommands(const QString &scriptsFolder, const QString &name)
{
    const bool readAsPath = name.size() > 1 && name[1] == u':';
    // In folder /s the name " a" becomes "/s/ a", so the blank no longer leads the argument.
    const QString target = readAsPath || name.trimmed() != name ? QDir(scriptsFolder).filePath(name) : name;
    return {QStringLiteral("/COMPILE ") + target, QStringLiteral("/RUN")};
}

} // namespace kivo
