#include "settings/appfolders.h"

#include "base/privatefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kivo {
namespace {

QString cleanFolder(const QString &path)
{
    QString out = QDir::cleanPath(path);
    while (out.size() > 1 && out.endsWith(u'/'))
        out.chop(1);
    return out;
}

} // namespace

PathVariableContext AppFolders::pathVariables() const
{
    PathVariableContext context;
    context.programFolder = program;
    context.dataFolder = data;
    return context;
}

AppFolders AppFolders::resolve(const QString &programFolder)
{
    AppFolders folders;
    folders.program = cleanFolder(programFolder);
    QString base = qEnvironmentVariable("APPDATA");
    if (base.isEmpty()) {
        base = qEnvironmentVariable("XDG_CONFIG_HOME");
        if (base.isEmpty() || QDir::isRelativePath(base))
            base = QDir::homePath() + u"/.config";
    }
    folders.data = cleanFolder(base + u"/Kivo");
    folders.scripts = folders.data + u"/scripts";
    return folders;
}

MigrationResult prepareDataFolder(const AppFolders &folders)
{
    MigrationResult result;
    result.dataFolderReady = makePrivateFolder(folders.data);
    if (!result.dataFolderReady)
        return result;

    const QDir program(folders.program);
    for (const QString &name :
         {QStringLiteral("Kivo.ini"), QStringLiteral("servers.ini"), QStringLiteral("colors.ini")}) {
        const QString target = folders.dataFile(name);
        const QString source = program.filePath(name);
        if (!QFileInfo::exists(target) && QFileInfo(source).isFile() && QFile::copy(source, target)) {
            QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            result.copied.append(target);
            // The program ships servers.ini as the serverbook every new user starts with: a
            // copy of it is no settings of an older install.
            if (name != u"servers.ini")
                result.migrated = true;
        }
    }

    if (!QFileInfo::exists(folders.scripts)) {
        if (makePrivateFolder(folders.scripts)) {
            for (const QString &pattern : {QStringLiteral("*.ps"), QStringLiteral("*.cps")}) {
                const QStringList files = program.entryList({pattern}, QDir::Files, QDir::Name);
                for (const QString &file : files) {
                    const QString target = folders.scripts + u'/' + file;
                    if (!QFileInfo::exists(target) && QFile::copy(program.filePath(file), target)) {
                        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
                        result.copied.append(target);
                        result.migrated = true;
                    }
                }
            }
        }
    }
    return result;
}

} // namespace kivo
